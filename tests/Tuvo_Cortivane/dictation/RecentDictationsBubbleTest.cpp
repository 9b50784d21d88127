// The recent-dictations card: ages measured once when it comes on screen, the picked row's feedback in
// place of its age, one lit row whichever order the pointer's exit and entry arrive in, the empty text
// with and without a shortcut, and pictures of it drawn offscreen.
#include "dictation/RecentDictationsBubbleState.h"

#include "EventWait.h"
#include "QmlHarness.h"
#include "SceneAtRest.h"

#include <QtCore/QCoreApplication>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Ages are measured from this fixed UTC moment, so the expected labels depend neither on the day
// of the run nor on the local time zone.
const QDateTime opened(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);

// Makes a record with a fresh id, created the given number of seconds before the opening; 7200
// puts it at 08:00.
DictationRecord recordAt(QString text, qint64 secondsBefore)
{
    DictationRecord record;
    record.id = QUuid::createUuid();
    record.cleanedText = std::move(text);
    record.createdAt = opened.addMSecs(-secondsBefore * 1000);
    return record;
}

// Labels round down to the largest whole unit: 3599 s is still "59m", 86399 s is "23h" and nine
// and a half days are "9d". Less than a minute reads "now", and so does a creation time in the
// future, the -30 case.
TEST(RecentDictationsAgeLabel, CountsWholeMinutesHoursAndDays)
{
    const struct
    {
        // A double, so that a case can sit just below a boundary: 59.9 s becomes a difference in
        // milliseconds that is still short of a minute.
        double secondsBefore;
        const char *label;
    } cases[] = {
        {-30, "now"}, {0, "now"}, {59.9, "now"}, {60, "1m"}, {3599, "59m"}, {3600, "1h"},
        {86399, "23h"}, {86400, "1d"}, {86400 * 9.5, "9d"},
    };
    for (const auto &c : cases) {
        const QDateTime created = opened.addMSecs(-qint64(c.secondsBefore * 1000));
        EXPECT_EQ(RecentDictations::ageLabel(created, opened), QString::fromUtf8(c.label)) << c.secondsBefore;
    }
}

class RecentDictationsBubbleTest : public ::testing::Test
{
protected:
    QDateTime now = opened;
    QString shortcut = u"Meta+Shift+D"_s;
    QList<QUuid> picked;
    QList<bool> cardHover;
    // Declared after the members its callbacks read and fill, so those are ready when it is built
    // and outlive it.
    RecentDictationsBubbleState state{RecentDictationsBubbleState::Setup{
        .now = [this] { return now; },
        .shortcutText = [this] { return shortcut; },
        .onPick = [this](const DictationRecord &record) { picked.append(record.id); },
        .onHoverChange = [this](bool inside) { cardHover.append(inside); },
    }};

    // Reads the rows anew on each call. An index past the end gives an empty map, so a missing row
    // shows up as a failed comparison.
    QVariantMap row(int index) const { return state.rows().value(index).toMap(); }
};

TEST_F(RecentDictationsBubbleTest, AgesStayWhileOpenAndFeedbackReplacesOnlyItsRow)
{
    const QList<DictationRecord> records{recordAt(u"first"_s, 30), recordAt(u"second"_s, 7200)};
    state.setRecords(records);
    EXPECT_EQ(row(0)[u"trailing"_s], u"now"_s);
    EXPECT_EQ(row(1)[u"trailing"_s], u"2h"_s);

    // An hour passes, but handing in the records again keeps the ages already measured. Only
    // restart() measures anew: 30 s + 3600 s gives "1h".
    now = opened.addSecs(3600);
    state.setRecords(records);
    EXPECT_EQ(row(0)[u"trailing"_s], u"now"_s) << "no clock advances an open card";
    state.restart();
    EXPECT_EQ(row(0)[u"trailing"_s], u"1h"_s) << "reopened: measured again";

    state.setFeedback(PickFeedback{records[1].id, u"Inserted · copied"_s});
    EXPECT_EQ(row(0)[u"trailing"_s], u"1h"_s);
    EXPECT_EQ(row(1)[u"trailing"_s], u"Inserted · copied"_s);
    EXPECT_TRUE(row(1)[u"isFeedback"_s].toBool());
    // Feedback for an id that is not in the list still replaces the earlier feedback, so the
    // second row falls back to its age, 7200 s + 3600 s = 3 hours.
    state.setFeedback(PickFeedback{QUuid::createUuid(), u"elsewhere"_s});
    EXPECT_EQ(row(1)[u"trailing"_s], u"3h"_s);

    // A click hands the record back and changes nothing else.
    state.pick(records[1].id.toString(QUuid::WithoutBraces));
    // The row was picked by its id as text without braces; the callback receives the matching
    // record, whose id is compared as a QUuid.
    EXPECT_EQ(picked, QList<QUuid>{records[1].id});
    EXPECT_EQ(row(1)[u"trailing"_s], u"3h"_s);
    state.cardHoverChanged(true);
    EXPECT_EQ(cardHover, QList<bool>{true});
}

TEST_F(RecentDictationsBubbleTest, OneRowIsLitWhicheverOrderExitAndEntryArrive)
{
    state.setRecords({recordAt(u"a"_s, 1), recordAt(u"b"_s, 2)});
    const QString a = row(0)[u"id"_s].toString();
    const QString b = row(1)[u"id"_s].toString();
    state.rowHoverChanged(a, true);
    state.rowHoverChanged(b, true);
    // The exit from the first row comes after the entry into the second. It must clear the hover
    // only if its own row is still the lit one, or no row would be lit with the pointer on the
    // second.
    state.rowHoverChanged(a, false);
    EXPECT_EQ(state.hoveredId(), b);
    state.rowHoverChanged(a, true);
    state.rowHoverChanged(b, false);
    EXPECT_EQ(state.hoveredId(), a);
    EXPECT_TRUE(row(0)[u"hovered"_s].toBool());
    EXPECT_FALSE(row(1)[u"hovered"_s].toBool());
    state.restart();
    EXPECT_EQ(state.hoveredId(), QString());
}

TEST_F(RecentDictationsBubbleTest, TheEmptyCardNamesTheShortcutOrADash)
{
    EXPECT_TRUE(state.isEmpty());
    EXPECT_EQ(state.emptyText(), u"No dictations yet — press Meta+Shift+D to dictate."_s);
    // The text is asked for again after this, without restart(), so the shortcut must be looked up
    // at each call and not kept from the first.
    shortcut.clear();
    EXPECT_EQ(state.emptyText(), u"No dictations yet — press — to dictate."_s);
}

TEST_F(RecentDictationsBubbleTest, PicturesOfTheRowsTheFeedbackAndTheEmptyCard)
{
    // Local to the test, so the engine is destroyed before the fixture's state, to which the QML
    // holds a pointer.
    QmlHarness harness;
    // The card's QML-made types (its rows' ring) come from the modules in the resources, as in the app.
    harness.engine().addImportPath(u"qrc:/"_s);
    QQuickWindow *window = harness.loadInline(R"(
import TuvoCortivane
import TuvoCortivane.Dictation
import QtQuick
Window {
    id: root
    property RecentDictationsBubbleState bubbleState
    width: 400
    height: 260
    visible: true
    color: "#5d6b80"
    Loader {
        id: loader
        x: 10; y: 10
        width: 380
    }
    onBubbleStateChanged: loader.setSource("qrc:/TuvoCortivane/Dictation/RecentDictationsBubble.qml", {bubbleState: bubbleState})
}
)");
    // The root object may not exist yet when loadInline() returns null; it is then given up to 5
    // seconds to appear and adopted by hand.
    if (!window && waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
        window = harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
    ASSERT_NE(window, nullptr);
    // The loader's new bubble, its delegates and their fades have come in.
    const auto settle = [&] { ASSERT_TRUE(test::waitUntilAtRest(window)); };
    // Setting the property fires onBubbleStateChanged, which loads the card; until then the window
    // holds only an empty Loader.
    window->setProperty("bubbleState", QVariant::fromValue(&state));
    settle();
    ASSERT_NE(harness.findItem(u"recentDictationsEmpty"_s), nullptr);
    EXPECT_TRUE(harness.findItem(u"recentDictationsEmpty"_s)->isVisible());
    harness.saveGrab(u"recents-bubble-empty"_s);

    const QList<DictationRecord> records{
        recordAt(u"Remind me to send the quarterly figures to Dana before the Thursday review, and attach the "
                 u"draft deck with the updated revenue chart"_s, 20),
        recordAt(u"Book the train for Monday"_s, 720), recordAt(u"Call the plumber back"_s, 90000)};
    // One picture covers three kinds of row: a long text with its age, a row with feedback in
    // place of its age, and a hovered row whose 90000 s make it a day old.
    state.setRecords(records);
    state.setFeedback(PickFeedback{records[1].id, u"Copied · app changed"_s});
    state.rowHoverChanged(records[2].id.toString(QUuid::WithoutBraces), true);
    settle();
    EXPECT_FALSE(harness.findItem(u"recentDictationsEmpty"_s)->isVisible());
    // Repeater rows are items of the card, not QObject children of the window.
    const std::function<QQuickItem *(QQuickItem *, const QString &)> itemNamed = [&](QQuickItem *in, const QString &name) -> QQuickItem * {
        // Searches depth first through the visual children and returns null when no item has the
        // name. The lambda calls itself, which is why it is held in a std::function.
        for (QQuickItem *child : in->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem *found = itemNamed(child, name))
                return found;
        }
        return nullptr;
    };
    QQuickItem *longRow = itemNamed(window->contentItem(), u"recentDictationRow_"_s + records[0].id.toString(QUuid::WithoutBraces));
    ASSERT_NE(longRow, nullptr);
    // The long text must not widen its row beyond the card: the Loader is 380 wide and the row may
    // take 372, with half a pixel allowed for rounding.
    EXPECT_LE(longRow->width(), 372.0 + 0.5);
    harness.saveGrab(u"recents-bubble-rows"_s);
    // The window goes while the engine and the state it uses still exist, and the events this
    // leaves behind are then processed.
    delete window;
    QCoreApplication::processEvents();
}

} // namespace
} // namespace quorvel::test
