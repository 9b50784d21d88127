// The actions pill of a note page: when it shows, its three layouts by width, the reopen guard in
// virtual time, the clearance, and the scroll tracking that hides it (offscreen renders under
// test-output/).
#include "StripRig.h"

#include "../notes/NoteViewHost.h"
#include "QmlHarness.h"

#include "MacActionsPillState.h"
#include "MacPillScrollTracker.h"

#include "support/Json.h"

#include <QtCore/QCoreApplication>
#include <QtQml/QQmlContext>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// The rig is built with this id and each action below carries it, so the actions belong to the
// note the model stands for.
const QUuid pillEntry = QUuid::fromString(u"4A000000-0000-4000-8000-0000000000A1"_s);

// n fills the last UUID group, padded to twelve digits, and is also the minute of creation.
// Different numbers therefore give different ids and rising times, but n has to stay within 0 to
// 59 for the time to be valid.
TuvoAction waitingAction(int n)
{
    TuvoAction action;
    action.id = QUuid::fromString(QStringLiteral("4D000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
    action.entryId = pillEntry;
    action.kind = TuvoActionKind::taskCreate;
    action.status = TuvoActionStatus::proposed;
    action.payload = Json{{"title", "Call the bank"}};
    action.createdAt = QDateTime(QDate(2026, 1, 5), QTime(8, n), Qt::UTC);
    return action;
}

// The clock, backend and model come from StripRig. As a base class it is constructed before the
// pill and destroyed after it, so the pointers the constructor hands over stay valid for the
// pill's whole life.
class MacActionsPillTest : public ::testing::Test, protected StripRig
{
protected:
    MacActionsPillTest()
        : StripRig(pillEntry)
    {
        // The pill reads time from the rig's clock, which is what lets the reopen guard be tested
        // to the millisecond without waiting.
        pill.setClock(&clock);
        pill.setModel(&model);
    }

    // Replaces the backend's list with proposals 1 to count. The reload goes through the
    // controller directly, so the strip fills even while the pill is not marked as the owner's.
    void loadWaiting(int count)
    {
        backend.actions.clear();
        for (int i = 1; i <= count; ++i)
            backend.actions.append(waitingAction(i));
        runTask(model.controller().reload());
    }

    MacActionsPillState pill;
};

TEST_F(MacActionsPillTest, onlyTheOwnersNoteWithAStripShowsThePillAndItsRoom)
{
    EXPECT_FALSE(pill.isShown());
    EXPECT_EQ(pill.clearanceHeight(), 0);
    // With two proposals loaded, ownership is the one condition still missing, so the checks
    // before and after setIsOwner tell the two conditions apart.
    loadWaiting(2);
    EXPECT_FALSE(pill.isShown()) << "someone else's note";
    EXPECT_EQ(pill.clearanceHeight(), 0);
    pill.setIsOwner(true);
    EXPECT_TRUE(pill.isShown());
    // The room goes together with the pill: 0 while it is not shown, 40 as soon as it is.
    EXPECT_EQ(pill.clearanceHeight(), 40);
    EXPECT_TRUE(pill.showsDot()) << "waiting proposals";

    // An open popover keeps its pill, hidden or not.
    pill.setIsHidden(true);
    // The hidden flag stays set from here on; countsAsHidden turns false below purely because the
    // popover is open.
    EXPECT_TRUE(pill.countsAsHidden());
    model.setIsPopoverOpen(true);
    EXPECT_FALSE(pill.countsAsHidden());
}

TEST_F(MacActionsPillTest, aClickRightAfterClosingDoesNotReopen)
{
    loadWaiting(1);
    pill.setIsOwner(true);
    pill.toggle();
    EXPECT_TRUE(model.isPopoverOpen());
    pill.toggle();
    EXPECT_FALSE(model.isPopoverOpen()) << "a click on the open popover's pill closes it";
    // The guard runs from the moment of closing and ends at exactly 300 ms, so this click opens
    // the popover while the one at 299 ms below does not.
    clock.advance(300ms);
    pill.toggle();
    EXPECT_TRUE(model.isPopoverOpen()) << "0.3 s later a click opens it";

    // Closed by a click outside that lands on the pill: the same click must not reopen it.
    model.setIsPopoverOpen(false);
    // One millisecond short of the guard's end, so the next toggle is swallowed.
    clock.advance(299ms);
    pill.toggle();
    EXPECT_FALSE(model.isPopoverOpen());
    // The clock has not moved since the refused click. Opening now at the same 299 ms shows that
    // the refusal itself spent the guard, not that it ran out.
    pill.toggle();
    EXPECT_TRUE(model.isPopoverOpen()) << "the guard is used up by one click";
}

TEST(MacActionsPillLayout, firstLayoutThatFits)
{
    using Layout = MacActionsPillState::Layout;
    // The full layout needs 200 and the compact one 120. Both limits are inclusive: 200 is still
    // full and 199 drops to compact, 120 is still compact and 119 drops to the count. The count
    // has no minimum of its own, so it is the answer even for a width of 0.
    const struct
    {
        double available;
        Layout expected;
    } cases[] = {{300, Layout::full}, {200, Layout::full}, {199, Layout::compact}, {120, Layout::compact}, {119, Layout::count}, {0, Layout::count}};
    for (const auto &c : cases)
        EXPECT_EQ(MacActionsPillState::layoutFor(c.available, 200, 120), c.expected) << c.available;
}

TEST(MacPillScrollTrackerRules, reducerOverPositionSequences)
{
    using P = MacPillScrollTracker::Position;
    // The first number of a position grows on the way down, the second is what is left to the end.
    // A step of 3 is enough to switch, a step of 2 is not, and small steps do not add up: 0, 2, 4
    // moves 4 in total yet stays shown, because each position is compared with the one just
    // before. With 40 left, the pill shows although the step went down by 70.
    const struct
    {
        const char *name;
        bool scrolling;
        QList<P> positions;
        // Holds one entry fewer than positions, since the first position has nothing to be
        // compared with.
        QList<bool> hiddenAfterEach; // from the second position on
        // Where a case expects a switch, this starts at the opposite value, so a reducer that did
        // nothing would fail it.
        bool startHidden;
    } cases[] = {
        {"scrolling down hides", true, {{0, 900}, {3, 897}, {10, 890}}, {true, true}, false},
        {"small steps change nothing", true, {{0, 900}, {2, 898}, {4, 896}}, {false, false}, false},
        {"scrolling up shows", true, {{100, 800}, {97, 803}}, {false}, true},
        {"near the end shows even while going down", true, {{800, 100}, {870, 40}}, {false}, true},
        {"at rest a move changes nothing", false, {{0, 900}, {50, 850}, {10, 890}}, {true, true}, true},
        {"at rest the end still shows", false, {{0, 900}, {870, 30}}, {false}, true},
    };
    for (const auto &c : cases) {
        bool hidden = c.startHidden;
        for (qsizetype i = 1; i < c.positions.size(); ++i) {
            // An empty result means no change. The last value is then carried on to the next step,
            // just as a caller has to do.
            if (const std::optional<bool> next = MacPillScrollTracker::reduce(c.scrolling, c.positions[i - 1], c.positions[i]))
                hidden = *next;
            EXPECT_EQ(hidden, c.hiddenAfterEach[i - 1]) << c.name << " step " << i;
        }
    }
}

TEST(MacPillScrollTrackerView, followsAFlickableAndShowsAtRest)
{
    QmlHarness harness;
    QTemporaryDir folder;
    // The page is 2000 high in a window of 200, so contentY can go up to 1800.
    const QByteArray host = "import TuvoCortivane\nimport TuvoCortivane.Assistant\n"
                            "import QtQuick\nimport QtQuick.Controls\n"
                            "ApplicationWindow {\n width: 300\n height: 200\n visible: true\n"
                            " Flickable { id: page; objectName: \"page\"; anchors.fill: parent; contentHeight: 2000\n"
                            "   Rectangle { width: 300; height: 2000; color: \"#eee\" } }\n"
                            " MacPillScrollTracker { id: tracker; objectName: \"tracker\"; flickable: page }\n}\n";
    QQuickWindow *window = loadNoteViewHost(harness, folder, host);
    ASSERT_NE(window, nullptr);
    auto *tracker = qobject_cast<MacPillScrollTracker *>(harness.find(u"tracker"_s));
    QObject *page = harness.find(u"page"_s);
    ASSERT_TRUE(tracker && page);
    // Setting contentY from code is not a user's drag or flick, so the test announces the
    // scrolling itself before it moves the page.
    tracker->scrollingChanged(true);
    page->setProperty("contentY", 10);
    EXPECT_TRUE(tracker->hidden());
    page->setProperty("contentY", 5);
    EXPECT_FALSE(tracker->hidden());
    // Hides the pill once more, so that coming to rest has something to undo.
    page->setProperty("contentY", 20);
    EXPECT_TRUE(tracker->hidden());
    tracker->scrollingChanged(false);
    EXPECT_FALSE(tracker->hidden()) << "coming to rest";
    tracker->scrollingChanged(true);
    // Only 10 of the 1800 remain here, so the end rule wins over the downward move even while
    // scrolling is on.
    page->setProperty("contentY", 1790);
    EXPECT_FALSE(tracker->hidden()) << "the end of the page";
}

TEST_F(MacActionsPillTest, drawsItsLayoutsByWidth)
{
    loadWaiting(3);
    // Borrows the id and note of a waiting action, then turns it into a task completed one minute
    // before the clock's time. The strip then holds three proposals and one done line.
    TuvoAction done = waitingAction(9);
    done.kind = TuvoActionKind::taskComplete;
    done.status = TuvoActionStatus::done;
    done.createdAt = clock.now().addSecs(-60);
    backend.actions.append(done);
    runTask(model.controller().reload());
    pill.setIsOwner(true);
    QmlHarness harness;
    QTemporaryDir folder;
    // The host's QML refers to stripModel by name, so the property is set before the host is
    // loaded.
    harness.engine().rootContext()->setContextProperty(u"stripModel"_s, &model);
    const QByteArray host = "import TuvoCortivane\nimport TuvoCortivane.Assistant\n"
                            "import QtQuick\nimport QtQuick.Controls\n"
                            "ApplicationWindow {\n width: 760\n height: 150\n visible: true\n color: \"#f4f4f4\"\n"
                            " Column { y: 10; spacing: 6; width: parent.width\n"
                            "  MacActionsPillSlot { objectName: \"wide\"; width: 740; x: 10; model: stripModel; isOwner: true }\n"
                            "  MacActionsPillSlot { objectName: \"middle\"; width: 170; x: 10; model: stripModel; isOwner: true }\n"
                            "  MacActionsPillSlot { objectName: \"narrow\"; width: 60; x: 10; model: stripModel; isOwner: true }\n"
                            " }\n}\n";
    QQuickWindow *window = loadNoteViewHost(harness, folder, host);
    ASSERT_NE(window, nullptr);
    // Looks up the slot first, because each of the three slots contains an item named actionsPill.
    // A missing item becomes a text, so the comparison fails with a readable value.
    const auto layoutOf = [&](const QString &slot) {
        QQuickItem *item = findVisualItem(findVisualItem(window, slot), u"actionsPill"_s);
        return item ? item->property("layout").toString() : u"<missing>"_s;
    };
    // The middle slot sits between the widths of the full and the compact label.
    QQuickItem *middle = findVisualItem(findVisualItem(window, u"middle"_s), u"actionsPill"_s);
    ASSERT_NE(middle, nullptr);
    // Label widths depend on the fonts of the machine, so they are measured rather than written
    // down.
    const double fullWidth = findVisualItem(middle, u"pillFull"_s)->implicitWidth();
    const double compactWidth = findVisualItem(middle, u"pillCompact"_s)->implicitWidth();
    // The next step needs a width between the two labels; without this order there would be none.
    ASSERT_LT(compactWidth, fullWidth) << pill.text().toStdString() << " / " << pill.compactHead().toStdString();
    // Takes the midpoint of the two widths and adds 28. With labels of 100 and 60 the slot would
    // become 80 + 28 = 108 wide.
    findVisualItem(window, u"middle"_s)->setWidth((fullWidth + compactWidth) / 2 + 28);
    EXPECT_EQ(layoutOf(u"wide"_s), u"full"_s);
    EXPECT_EQ(layoutOf(u"middle"_s), u"compact"_s);
    EXPECT_EQ(layoutOf(u"narrow"_s), u"count"_s);
    QCoreApplication::processEvents();
    // processEvents leaves objects queued by deleteLater alone, so their deletion is sent
    // explicitly before the picture is taken.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(harness.saveGrab(u"actions-pill-layouts"_s).isEmpty());
}

} // namespace
} // namespace quorvel::test
