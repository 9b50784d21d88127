/*
 * Loads the notetaker label in a small QML window, steps it through its dispatch states, and
 * compares both the state object behind it and the items drawn. The window's dispatch property is
 * bound to the label, so setting it from C++ moves the label on. At the end, a state object with
 * no window is given the service's own dispatch state directly.
 */
#include "NotetakerActionLabelState.h"
#include "SymbolCatalog.h"

#include "../notes/NoteViewHost.h"

#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The caller supplies the idle content as a component, under a name the test can look for. The
// message is passed in each state, so the test can tell that it becomes a tooltip only after a
// failure.
const QByteArray notetakerLabelHost = R"(
import TuvoCortivane
import TuvoCortivane.Meetings
import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: win
    width: 220
    height: 60
    visible: true
    property string dispatch: "idle"
    NotetakerActionLabel {
        objectName: "label"
        x: 16; y: 16
        dispatch: win.dispatch
        message: "The meeting link is not supported."
        idle: Component { Label { objectName: "callerIdle"; text: "Send notetaker" } }
    }
}
)";

TEST(NotetakerActionLabelTest, eachDispatchStateDrawsItsLabel)
{
    QmlHarness harness;
    QTemporaryDir folder;
    QQuickWindow *window = loadNoteViewHost(harness, folder, notetakerLabelHost);
    ASSERT_NE(window, nullptr);
    QQuickItem *label = harness.findItem(u"label"_s);
    ASSERT_NE(label, nullptr);
    auto *state = qobject_cast<NotetakerActionLabelState *>(label->property("labelState").value<QObject *>());
    ASSERT_NE(state, nullptr);

    // Idle comes both first and last. The second time follows the failure, and shows that the
    // symbol, text, warning tone and tooltip are all cleared again.
    const struct
    {
        const char *dispatch;
        bool idle;
        bool spinner;
        QString symbol;
        QString text;
        int spacing;
        QString tone;
        QString toolTip;
    } cases[] = {
        {"idle", true, false, QString(), QString(), 0, u"secondary"_s, QString()},
        {"dispatching", false, true, QString(), u"Dispatching…"_s, 6, u"secondary"_s, QString()},
        {"sent", false, false, u"checkmark.circle.fill"_s, u"Sent"_s, 5, u"success"_s, QString()},
        {"failed", false, false, u"exclamationmark.triangle.fill"_s, u"Retry"_s, 4, u"warning"_s,
         u"The meeting link is not supported."_s},
        {"idle", true, false, QString(), QString(), 0, u"secondary"_s, QString()},
    };
    for (const auto &c : cases) {
        window->setProperty("dispatch", QString::fromLatin1(c.dispatch));
        // Lets pending events run, so that the items have caught up with the new state before they
        // are searched for.
        QCoreApplication::processEvents();
        EXPECT_EQ(state->showsIdle(), c.idle) << c.dispatch;
        EXPECT_EQ(state->showsSpinner(), c.spinner) << c.dispatch;
        EXPECT_EQ(state->symbol(), c.symbol) << c.dispatch;
        EXPECT_EQ(state->text(), c.text) << c.dispatch;
        EXPECT_EQ(state->spacing(), c.spacing) << c.dispatch;
        EXPECT_EQ(state->tone(), c.tone) << c.dispatch;
        EXPECT_EQ(state->toolTip(), c.toolTip) << c.dispatch;
        if (!c.symbol.isEmpty())
            EXPECT_TRUE(SymbolCatalog::knows(c.symbol));
        QQuickItem *idle = findVisualItem(window, u"callerIdle"_s);
        // The caller's item may be gone or merely hidden in the other states; both count as not
        // shown.
        EXPECT_EQ(idle != nullptr && idle->isVisible(), c.idle) << c.dispatch;
        // The label's own text item is looked up only outside idle, where it is expected to exist;
        // the result is used without a null check.
        if (!c.idle)
            EXPECT_EQ(findVisualItem(window, u"notetakerText"_s)->property("text").toString(), c.text) << c.dispatch;
        // The picture is named after the state, so both idle passes use the same name.
        EXPECT_FALSE(harness.saveGrab(u"notetaker-label-"_s + QString::fromLatin1(c.dispatch)).isEmpty());
    }

    // The failure's sentence is the tooltip; "Sent" stays while the caller keeps passing it.
    UpcomingMeetingService::DispatchState sent;
    sent.kind = UpcomingMeetingService::DispatchState::Kind::sent;
    NotetakerActionLabelState alone;
    alone.setState(sent);
    EXPECT_EQ(alone.text(), u"Sent"_s);
    EXPECT_EQ(alone.dispatch(), u"sent"_s);
}

} // namespace
} // namespace quorvel::test
