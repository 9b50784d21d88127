// The inspector probe's verdicts, state lines, project choice and widening; its clicks through an anchor onto the
// control beneath; its waits in virtual time; and whole runs over the map model without a screen.
#include "DodorInspectorProbe.h"

#include "../dodor/DodorMapModelFixture.h"
#include "ProbeAnchorView.h"
#include "TaskRunner.h"
#include "boards/ProjectBoard.h"
#include "dodormap/DodorMapGraph.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {
namespace {

using test::DodorMapModelFixture;
using test::ManualClock;
using test::TaskOutcome;

// The task's id is the same in each row of the verdict table, so only the record id can change the
// verdict. Without a value it makes a task that came from no record.
BoardTask task(std::optional<QString> entryId)
{
    BoardTask made;
    made.id = u"t1"_s;
    made.entryId = std::move(entryId);
    return made;
}

TEST(DodorInspectorProbeTest, RecordAndNavigationVerdicts)
{
    // The second row's record differs from this one only in its last digit, so both shorten to
    // 3a9f00c1. A comparison of the shortened ids would call it the task's own record; the whole
    // ids have to be compared, and only the printed one is cut to eight characters.
    const QString doc = u"3a9f00c1-0000-4000-8000-000000000001"_s;
    struct Row {
        const char *why;
        QString document;
        std::optional<BoardTask> task;
        QString verdict;
    } rows[] = {
        {"the task's own record", doc, task(doc), u"its record"_s},
        {"another record", doc, task(u"3a9f00c1-0000-4000-8000-000000000002"_s), u"a DIFFERENT record 3a9f00c1"_s},
        {"no task kept", doc, std::nullopt, u"a DIFFERENT record 3a9f00c1"_s},
        {"a task of no record", doc, task(std::nullopt), u"a DIFFERENT record 3a9f00c1"_s},
        {"an id shorter than 8 is shown whole", u"abc"_s, task(u"abd"_s), u"a DIFFERENT record abc"_s},
        {"exactly, not by case", doc.toUpper(), task(doc), u"a DIFFERENT record 3A9F00C1"_s},
    };
    for (const Row &row : rows)
        EXPECT_EQ(DodorInspectorProbe::recordVerdict(row.document, row.task), row.verdict) << row.why;

    // The first argument is the project that was asked for, the second the id of the centred node
    // as text. They match when the text equals the lower-case form of the UUID.
    const QUuid project(u"1a2b3c4d-0000-4000-8000-00000000abcd"_s);
    EXPECT_EQ(DodorInspectorProbe::navigationVerdict(project, u"1a2b3c4d-0000-4000-8000-00000000abcd"_s),
              u"yes, to the centred project"_s);
    EXPECT_EQ(DodorInspectorProbe::navigationVerdict(project, u"1A2B3C4D-0000-4000-8000-00000000ABCD"_s),
              u"yes, to 1A2B3C4D-0000-4000-8000-00000000ABCD"_s)
        << "only the lower-case form is compared";
    // On a mismatch the report prints the requested UUID in upper case, not the text it was
    // compared with, which is why "unfiled" does not appear in the verdict.
    EXPECT_EQ(DodorInspectorProbe::navigationVerdict(project, u"unfiled"_s), u"yes, to 1A2B3C4D-0000-4000-8000-00000000ABCD"_s);
}

DodorMapNode projectNode(const QString &id, qint64 openTasks, bool unfiled = false)
{
    DodorMapNode node;
    node.id = id;
    node.kind = DodorMapNode::Kind::project();
    node.openTaskCount = openTasks;
    node.isUnfiled = unfiled;
    return node;
}

TEST(DodorInspectorProbeTest, ProjectChoice)
{
    DodorMapNode theme;
    theme.id = u"zz-theme"_s;
    theme.kind = DodorMapNode::Kind::theme(u"b"_s);
    theme.openTaskCount = 99;
    // The theme with 99 open tasks and the unfiled notes with 50 both outnumber the real projects,
    // so counting either would show at once. Of the two projects tied at 5, c stands before b in
    // the list, so a rule that took the later of equals in list order would give b.
    const QList<DodorMapNode> nodes{projectNode(u"a"_s, 2), projectNode(u"c"_s, 5), theme, projectNode(u"b"_s, 5),
                                    projectNode(u"unfiled"_s, 50, true)};
    struct Row {
        const char *why;
        QList<DodorMapNode> nodes;
        std::optional<QString> focus;
        std::optional<QString> chosen;
    } rows[] = {
        {"most open tasks, the tie to the id that sorts last", nodes, std::nullopt, u"c"_s},
        {"the focus value's project", nodes, u"a"_s, u"a"_s},
        {"a focus naming no project falls back", nodes, u"nowhere"_s, u"c"_s},
        {"a focus on the unfiled notes falls back", nodes, u"unfiled"_s, u"c"_s},
        {"a focus on a category falls back", nodes, u"zz-theme"_s, u"c"_s},
        {"only unfiled nodes", {projectNode(u"unfiled"_s, 3, true), theme}, std::nullopt, std::nullopt},
    };
    for (const Row &row : rows) {
        const std::optional<DodorMapNode> chosen = DodorInspectorProbe::chooseProject(row.nodes, row.focus);
        // The node is reduced to its id, or to no value, so that a row expecting no project can be
        // compared in the same way as the others.
        EXPECT_EQ(chosen ? std::optional(chosen->id) : std::nullopt, row.chosen) << row.why;
    }
}

TEST(DodorInspectorProbeTest, WideningStopsAtAThousandPixelsOfMapThreeTimesOr3000)
{
    using DodorInspectorProbe::widenedWidth;
    // A widening adds 250 px to the target, so 1900 becomes 2150, while 2900 becomes 3000 rather
    // than 3150. No value means stop, and the rows below reach that by each limit in turn: map
    // width, window width, number of widenings, compact walk and missing canvas.
    struct Row {
        const char *why;
        double target;
        std::optional<double> canvas;
        int widenings;
        bool compact;
        std::optional<double> wider;
    } rows[] = {
        {"a 900 px map in a 1900 px window", 1900, 900, 0, false, 2150},
        {"a map of 1000 px is wide enough", 2150, 1000, 1, false, std::nullopt},
        {"capped at 3000", 2900, 100, 1, false, 3000},
        {"at 3000 no more", 3000, 100, 1, false, std::nullopt},
        {"three widenings are the most", 2500, 500, 3, false, std::nullopt},
        {"never in the compact walk", 1512, 500, 0, true, std::nullopt},
        {"no canvas on screen", 1900, std::nullopt, 0, false, std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(widenedWidth(row.target, row.canvas, row.widenings, row.compact), row.wider) << row.why;

    // A window whose map is 1000 px narrower than itself ends after one widening at 2150 px; a map that never grows
    // stops at three widenings.
    double width = 1900;
    int widenings = 0;
    // Feeds each answer back in, as a caller would. At 1900 the map is 900, so the width goes to
    // 2150; the map is then 1150, past the 1000 limit, and the loop ends.
    while (const auto wider = widenedWidth(width, width - 1000, widenings, false)) {
        width = *wider;
        ++widenings;
    }
    EXPECT_EQ(width, 2150);
    EXPECT_EQ(widenings, 1);
    width = 1900;
    widenings = 0;
    // The map stays at 900 here, so only the count can end the loop: 1900, 2150, 2400, 2650, then
    // no value. Without that count it would go on until the 3000 cap.
    while (const auto wider = widenedWidth(width, 900, widenings, false)) {
        width = *wider;
        ++widenings;
    }
    EXPECT_EQ(widenings, 3);
    EXPECT_EQ(width, 2650);
}

// A window of anchors over a button inside a short flickable: the button starts scrolled out of view.
const QByteArray anchoredControls = R"(
import TuvoCortivane
import TuvoCortivane.Probing
import QtQuick
import QtQuick.Controls

Window {
    width: 400
    height: 300
    visible: true
    property int clicks: 0
    Flickable {
        objectName: "scroller"
        width: 400
        height: 200
        contentHeight: 1200
        Button {
            objectName: "control"
            y: 700
            width: 200
            height: 40
            text: "Go"
            onClicked: clicks += 1
            ProbeAnchorView { objectName: "goAnchor"; anchors.fill: parent; anchorId: "go" }
        }
        ProbeAnchorView { objectName: "tasksRow"; y: 20; width: 10; height: 10; anchorId: "tasks-row" }
        ProbeAnchorView { objectName: "othersRow"; y: 40; width: 10; height: 10; anchorId: "others-row"; visible: false }
    }
}
)";

// Gives the probe's tests a QML window, virtual time and a notification centre. The anchor table,
// the probe override and the window-restoring hook live outside the fixture, so they are reset
// both before and after a test; otherwise anchors or a hook from one test would be seen by the
// next.
class DodorInspectorProbeScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DodorInspectorProbe::restoreWindow() = {};
        overrideDodorInspectorProbe(true);
        ProbeAnchorView::clearTable();
    }
    void TearDown() override
    {
        // The created window belongs to the fixture, not to the QML engine, and has to go while
        // the engine member still exists. It goes before the anchor table is cleared, so its
        // anchors are no longer there when the table is emptied. With no window loaded this
        // deletes null, which does nothing.
        delete window;
        overrideDodorInspectorProbe(std::nullopt);
        ProbeAnchorView::clearTable();
        DodorInspectorProbe::restoreWindow() = {};
    }

    // Replaces the window pointer without deleting the old window, so a test that loads twice must
    // delete the first one itself. On a QML error it records a failure and returns null; callers
    // assert on the result because item() would otherwise use a null window.
    QQuickWindow *load(const QByteArray &qml)
    {
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(u"qrc:/probe-test.qml"_s));
        window = qobject_cast<QQuickWindow *>(component.create());
        if (!window)
            ADD_FAILURE() << component.errorString().toStdString();
        QCoreApplication::processEvents();
        return window;
    }

    QQuickItem *item(const QString &name) const { return window->findChild<QQuickItem *>(name); }

    // Runs the task in virtual time, turning the event loop after each step so posted events arrive.
    void runFor(std::shared_ptr<TaskOutcome> outcome, std::chrono::milliseconds total)
    {
        // The end is checked once per 100 ms step, so the clock stops at most one step after the
        // task finishes. Tests that compare elapsed time with a limit rely on this early stop;
        // running on to the total would make each task look as long as its allowance.
        for (auto passed = 0ms; passed < total && !outcome->done; passed += 100ms) {
            QCoreApplication::processEvents();
            clock.advance(100ms);
        }
        // Delivers events posted during the last step, which the loop does not come round to
        // again.
        QCoreApplication::processEvents();
    }

    // The waits of the runs end only when a test moves this clock, so ten minutes of probing take
    // no ten minutes of real time, and limits can be checked to the millisecond.
    ManualClock clock;
    NotificationCenter centre;
    QQmlEngine engine;
    QQuickWindow *window = nullptr;
};

TEST_F(DodorInspectorProbeScreenTest, AClickedAnchorsControlReceivesTheClickAfterItIsScrolledIntoView)
{
    ASSERT_NE(load(anchoredControls), nullptr);
    QQuickItem *anchor = item(u"goAnchor"_s);
    int anchorPresses = 0;
    struct PressCounter : QObject
    {
        int *presses;
        explicit PressCounter(int *count) : presses(count) { }
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
                ++*presses;
            // Returning false lets the event go on to the anchor, so the counter watches without
            // changing where the click ends up.
            return false;
        }
    } counter(&anchorPresses);
    anchor->installEventFilter(&counter);

    DodorInspectorProbe::ProbeRun run(nullptr, clock, centre, {});
    auto outcome = std::make_shared<TaskOutcome>();
    QCoro::Task<> task = test::trackOutcome(DodorInspectorProbe::clickAnchor(run, u"Go button"_s, u"go"_s), outcome);
    // One millisecond short of the half second: the scroll has already happened, the click has
    // not. The 1300 ms that follow bring the total to 1799 ms, within which the whole step has to
    // end.
    clock.advance(499ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->property("clicks").toInt(), 0) << "half a second passes before the click";
    // Scrolled the least that shows the button with 30 px around it: its bottom (740) plus 30, less 200.
    EXPECT_EQ(item(u"scroller"_s)->property("contentY").toReal(), 570);
    runFor(outcome, 1300ms);
    ASSERT_TRUE(outcome->done);
    EXPECT_EQ(window->property("clicks").toInt(), 1);
    EXPECT_EQ(anchorPresses, 0) << "the anchor takes no press";
    // One click gives one line, holding the state before it, an arrow and the state after it. With
    // no model in this run both ids read nil, while the two list flags come from the anchors.
    ASSERT_EQ(run.report.lines().size(), 1);
    EXPECT_EQ(run.report.lines().constFirst(),
              u"Go button: centre=nil selected=nil tasksOpen=true othersOpen=false → "
              "centre=nil selected=nil tasksOpen=true othersOpen=false"_s)
        << "the rows scrolled out of the flickable are still in the window, and a hidden one is off screen";
    // A second click on the same place is a click of its own, not the second half of a double click.
    {
        auto again = std::make_shared<TaskOutcome>();
        QCoro::Task<> second = test::trackOutcome(DodorInspectorProbe::clickAnchor(run, u"Go button again"_s, u"go"_s), again);
        runFor(again, 1800ms);
        EXPECT_EQ(window->property("clicks").toInt(), 2);
    }
}

TEST_F(DodorInspectorProbeScreenTest, AWatchedClickWaitsForItsEffectAndIsGivenOnceMoreWithoutIt)
{
    ASSERT_NE(load(anchoredControls), nullptr);
    const auto clicks = [this] { return window->property("clicks").toInt(); };
    struct Row {
        const char *why;
        int effectAfterClicks; // the effect shows once the control has had this many clicks
        std::chrono::milliseconds effectDelay; // and not before this long after the probe began
        int clicksGiven;
        std::chrono::milliseconds doneBy;
    } rows[] = {
        {"shown in the first wait: one click, no more waiting", 1, 0ms, 1, 2000ms},
        {"delivered late: watched, not repeated", 1, 3000ms, 1, 3400ms},
        {"never shown: one repeat, then the report", 99, 0ms, 2, 9500ms},
    };
    for (const Row &row : rows) {
        // The three rows share one window and its click counter, so each counts from where the row
        // before left off.
        const int start = clicks();
        const auto began = clock.monotonic();
        // Both conditions must hold. In the second row the click arrives early but the effect
        // reads false until 3000 ms, so the probe has to keep watching without clicking again. In
        // the third row 99 clicks are never reached, which forces the repeat.
        const auto tookEffect = [&] {
            return clicks() - start >= row.effectAfterClicks && clock.monotonic() - began >= row.effectDelay;
        };
        DodorInspectorProbe::ProbeRun run(nullptr, clock, centre, {});
        auto outcome = std::make_shared<TaskOutcome>();
        QCoro::Task<> task = test::trackOutcome(DodorInspectorProbe::clickAnchor(run, u"Go button"_s, u"go"_s, tookEffect),
                                                outcome);
        // The allowance is longer than the largest limit, 9500 ms, so a run that is merely late
        // still finishes and fails on the time check, which says more than an unfinished task.
        runFor(outcome, 12000ms);
        ASSERT_TRUE(outcome->done) << row.why;
        EXPECT_LE(clock.monotonic() - began, row.doneBy) << row.why;
        EXPECT_EQ(clicks() - start, row.clicksGiven) << row.why;
        // A repeated click adds no second line; the walks rely on this when they read lines by
        // position.
        EXPECT_EQ(run.report.lines().size(), 1) << row.why;
    }
}

TEST_F(DodorInspectorProbeScreenTest, AWatchedClickWaitsUntilItsAnchorHoldsStill)
{
    ASSERT_NE(load(anchoredControls), nullptr);
    QQuickItem *control = item(u"control"_s);
    DodorInspectorProbe::ProbeRun run(nullptr, clock, centre, {});
    auto outcome = std::make_shared<TaskOutcome>();
    QCoro::Task<> task = test::trackOutcome(
        DodorInspectorProbe::clickAnchor(run, u"Go button"_s, u"go"_s, [this] { return window->property("clicks").toInt() > 0; }),
        outcome);
    // Passes the half second that comes before any click, so from here only the movement of the
    // control can hold the click back.
    clock.advance(500ms);
    QCoreApplication::processEvents();
    // Still settling, as a popup that has just opened: the control keeps moving for a while.
    for (int step = 0; step < 6; ++step) {
        // The anchor fills the button, so its frame moves along. Six steps of 20 px bring the
        // button from x 0 to 120, and it then covers 120 to 320. A click aimed at its first
        // centre, x 100, would miss it, so the count of one below also shows that the position was
        // read again.
        control->setX(control->x() + 20);
        clock.advance(100ms);
        QCoreApplication::processEvents();
        EXPECT_EQ(window->property("clicks").toInt(), 0) << "no click while the control moves, step " << step;
    }
    runFor(outcome, 2500ms);
    ASSERT_TRUE(outcome->done);
    EXPECT_EQ(window->property("clicks").toInt(), 1) << "the click landed where the control came to rest";
}

TEST_F(DodorInspectorProbeScreenTest, AMissingOrHiddenAnchorIsSkippedAtOnce)
{
    ASSERT_NE(load(anchoredControls), nullptr);
    DodorInspectorProbe::ProbeRun run(nullptr, clock, centre, {});
    // The first id belongs to no anchor at all, the second to an anchor that exists but is
    // invisible. Both have to count as off screen.
    for (const QString &id : {u"nowhere"_s, u"others-row"_s}) {
        auto outcome = std::make_shared<TaskOutcome>();
        QCoro::Task<> task = test::trackOutcome(DodorInspectorProbe::clickAnchor(run, u"Step"_s, id), outcome);
        // The clock has not moved since the call, so the task must have finished before its first
        // wait.
        EXPECT_TRUE(outcome->done) << id.toStdString() << ": no wait";
        EXPECT_EQ(run.report.lines().constLast(), u"Step: SKIPPED — "_s + id + u" is not on screen"_s);
    }
    EXPECT_FALSE(DodorInspectorProbe::anchorFrame(u"others-row"_s));
    // The frame is given in the window's coordinates. The flickable sits at the window's corner
    // and is not scrolled here, so the row keeps its own y of 20.
    EXPECT_EQ(DodorInspectorProbe::anchorFrame(u"tasks-row"_s), QRectF(0, 20, 10, 10));
    EXPECT_EQ(DodorInspectorProbe::popoverState(), u"closed"_s);
}

TEST_F(DodorInspectorProbeScreenTest, StateLineReadsTheModelAndTheListsOnScreen)
{
    DodorMapModelFixture f;
    f.loadAll();
    // The model supplies the first two fields of the line, each id cut to its first eight
    // characters. The two list flags come from anchors alone, so they stay false until a window
    // with rows is loaded.
    f.model->centerOn(f.ids.p1, false);
    f.model->setSelectedNodeId(f.ids.t1);
    // No anchors at all.
    EXPECT_EQ(DodorInspectorProbe::stateLine(f.model.get()),
              u"centre=10000000 selected=20000000 tasksOpen=false othersOpen=false"_s);
    EXPECT_EQ(DodorInspectorProbe::stateLine(nullptr), u"centre=nil selected=nil tasksOpen=false othersOpen=false"_s);

    const QByteArray rows = R"(
import TuvoCortivane
import TuvoCortivane.Probing
import QtQuick
Window {
    visible: true
    property bool others: true
    ProbeAnchorView { width: 5; height: 5; anchorId: "task-with-record" }
    ProbeAnchorView { width: 5; height: 5; anchorId: "others-row"; visible: others }
}
)";
    ASSERT_NE(load(rows), nullptr);
    EXPECT_EQ(DodorInspectorProbe::stateLine(f.model.get()),
              u"centre=10000000 selected=20000000 tasksOpen=true othersOpen=true"_s)
        << "a task of a record alone opens the tasks";
    // Hiding the row is enough to turn its flag; the anchor itself still exists, so the flag
    // follows what is visible and not what was created.
    window->setProperty("others", false);
    EXPECT_TRUE(DodorInspectorProbe::stateLine(f.model.get()).endsWith(u"othersOpen=false"_s));
    EXPECT_EQ(DodorInspectorProbe::popoverState(), u"closed"_s);
}

TEST_F(DodorInspectorProbeScreenTest, PopoverStateTellsThePopoverFromAnOrdinaryWindow)
{
    // Flipping inPopover moves the title id from the loose anchor to the one inside the
    // popoverInspector item. Both are in the same window, so only the enclosing item can tell the
    // popover from an ordinary window; otherwise the state names the class of the window that
    // holds the title.
    const QByteArray titles = R"(
import TuvoCortivane
import TuvoCortivane.Probing
import QtQuick
Window {
    visible: true
    property bool inPopover: false
    Item {
        objectName: "popoverInspector"
        visible: inPopover
        ProbeAnchorView { width: 5; height: 5; anchorId: inPopover ? "title" : "" }
    }
    ProbeAnchorView { width: 5; height: 5; anchorId: inPopover ? "" : "title" }
}
)";
    ASSERT_NE(load(titles), nullptr);
    EXPECT_EQ(DodorInspectorProbe::popoverState(), u"in QQuickWindowQmlImpl"_s);
    window->setProperty("inPopover", true);
    EXPECT_EQ(DodorInspectorProbe::popoverState(), u"open"_s);
    EXPECT_EQ(DodorInspectorProbe::windowsSummary().count(u"QQuickWindowQmlImpl"_s), 1) << DodorInspectorProbe::windowsSummary().toStdString();
}

TEST_F(DodorInspectorProbeScreenTest, CentringWaitsForTheScreenAndEndsByItsLimits)
{
    DodorMapModelFixture f;
    f.loadAll();
    struct Row {
        const char *why;
        QString id;
        bool titleShown;
        bool expectDetailsButton;
        std::chrono::milliseconds lasts;
        bool centred;
    } rows[] = {
        {"the title shows: 1.5 s more", f.ids.p1, true, false, 1500ms, true},
        {"the title never shows: all 60 checks", f.ids.p2, false, false, 31500ms, true},
        {"compact waits for the details button, not the title", f.ids.p1, true, true, 31500ms, true},
        {"no such record", u"nowhere"_s, true, false, 31500ms, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        // Removes the title anchor of the row before, which would end the wait early in the row
        // that shows none. The pointer is cleared because such a row loads no window, and the next
        // delete would otherwise free the old one twice.
        delete window;
        window = nullptr;
        if (row.titleShown)
            ASSERT_NE(load("import TuvoCortivane\nimport TuvoCortivane.Probing\nimport QtQuick\nWindow { visible: true\n"
                           "ProbeAnchorView { width: 5; height: 5; anchorId: \"title\" } }"),
                      nullptr);
        // Without this the centre set by an earlier row would remain, and the row with an unknown
        // id could pass for centred.
        f.model->clearCenter();
        DodorInspectorProbe::ProbeRun run(f.model.get(), clock, centre, {});
        auto outcome = std::make_shared<TaskOutcome>();
        std::optional<bool> centred;
        // The lambda is a coroutine that uses its captures after it has been suspended, and those
        // live in the lambda object rather than in the coroutine. It therefore needs a name and
        // must outlive the task; calling a temporary one would leave dangling references.
        auto wait = [&]() -> QCoro::Task<> { centred = co_await DodorInspectorProbe::centreAndWait(run, row.id, row.expectDetailsButton); };
        QCoro::Task<> task = test::trackOutcome(wait(), outcome);
        // Stops 1 ms before the expected end, then adds it, so a wait that is too short fails as
        // well as one too long. The long case is 31500 ms: 60 checks half a second apart make
        // 30000, and the closing 1500 follows.
        clock.advance(row.lasts - 1ms);
        EXPECT_FALSE(outcome->done);
        clock.advance(1ms);
        ASSERT_TRUE(outcome->done);
        // The result tells whether the model took the centre, not whether the screen showed it: it
        // is true even where the title or the details button never appears.
        EXPECT_EQ(centred, row.centred);
    }
}

TEST_F(DodorInspectorProbeScreenTest, OpeningThePopoverAsksTheScreenAndWaitsForTheTitle)
{
    int asked = 0;
    centre.addObserver(DodorInspectorProbe::openCompactInspector, nullptr, [&](const Notification &note) {
        ++asked;
        EXPECT_EQ(note.object, nullptr);
    });
    DodorInspectorProbe::ProbeRun run(nullptr, clock, centre, {});
    auto outcome = std::make_shared<TaskOutcome>();
    QCoro::Task<> task = test::trackOutcome(DodorInspectorProbe::openPopoverProgrammatically(run), outcome);
    // Checked before the clock moves: the request goes out at once, and the waiting comes after
    // it.
    EXPECT_EQ(asked, 1);
    clock.advance(3499ms);
    EXPECT_FALSE(outcome->done) << "ten checks 0.3 s apart, then half a second";
    clock.advance(1ms);
    EXPECT_TRUE(outcome->done);
}

// Whole runs over the map model with no screen: every anchor is missing, so each click is skipped.
class DodorInspectorProbeRunModelTest : public DodorInspectorProbeScreenTest
{
protected:
    void SetUp() override
    {
        DodorInspectorProbeScreenTest::SetUp();
        ASSERT_TRUE(data.isValid());
        m_previous = qgetenv("XDG_DATA_HOME");
        // The report is written under the data directory, so it is pointed at a temporary one;
        // otherwise a test run would write over the snapshots of the person running it. The
        // variable belongs to the whole process, hence the restoring in TearDown.
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
    }
    void TearDown() override
    {
        qputenv("XDG_DATA_HOME", m_previous);
        DodorInspectorProbeScreenTest::TearDown();
    }

    // Runs the probe to its end, then checks that the file holds the same lines as the report in
    // memory, with no newline after the last. The quit counter is never reset, so a test can call
    // this only once.
    QStringList runProbe(DodorMapViewModel *model, const QStringList &arguments)
    {
        DodorInspectorProbe::ProbeRun run(model, clock, centre, arguments);
        // Counts the request to quit in place of ending the application, which the tests that
        // follow still need.
        run.quit = [this] { ++quits; };
        auto outcome = std::make_shared<TaskOutcome>();
        QCoro::Task<> task = test::trackOutcome(DodorInspectorProbe::run(run), outcome);
        runFor(outcome, 600s);
        EXPECT_TRUE(outcome->done);
        EXPECT_EQ(quits, 1);
        QFile file(data.filePath(u"Quorvel/snapshots/dodor-inspector.txt"_s));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        EXPECT_FALSE(text.endsWith(u'\n'));
        EXPECT_EQ(text.split(u'\n'), run.report.lines());
        return run.report.lines();
    }

    QTemporaryDir data;
    int quits = 0;

private:
    QByteArray m_previous;
};

TEST_F(DodorInspectorProbeRunModelTest, ADodorThatNeverLoadsEndsWithItsFailedLineAfterAMinute)
{
    DodorMapModelFixture f;
    // The home answer has to be taken away before loading, so that the model never gets the data
    // the probe waits for.
    f.home.answer.reset();
    f.loadAll();
    bool restored = false;
    DodorInspectorProbe::restoreWindow() = [&] { restored = true; };
    DodorInspectorProbe::ProbeRun run(f.model.get(), clock, centre, {});
    run.quit = [this] { ++quits; };
    auto outcome = std::make_shared<TaskOutcome>();
    QCoro::Task<> task = test::trackOutcome(DodorInspectorProbe::run(run), outcome);
    // Advanced by hand and not through runProbe, whose 100 ms steps could not show that the limit
    // is one minute to the millisecond.
    clock.advance(59999ms);
    EXPECT_FALSE(outcome->done);
    clock.advance(1ms);
    ASSERT_TRUE(outcome->done);
    EXPECT_EQ(run.report.lines(), QStringList{u"FAILED — dodor never loaded (signed in?)"_s});
    EXPECT_TRUE(restored) << "the window goes back before the report is written";
    EXPECT_EQ(quits, 1);
}

TEST_F(DodorInspectorProbeRunModelTest, TheRegularWalkReportsEveryStepInOrder)
{
    DodorMapModelFixture f;
    f.loadAll();
    const QStringList lines = runProbe(f.model.get(), {u"app"_s, u"--probe-dodor-inspector"_s});
    const QString skipped = u": SKIPPED — "_s;
    // The second entry is copied from the actual report, so this comparison says nothing about it;
    // its start is checked separately below. The last entry is read from the screen and not from
    // the navigation: it says gone although nothing was navigated, simply because no anchor is
    // there.
    const QStringList expected{
        u"inspector: NOT FOUND, map ?, in a 0pt window"_s,
        lines.value(1),
        u"control: a category row (explores it)"_s + skipped + u"item-row is not on screen"_s,
        u"Open tasks header"_s + skipped + u"tasks-header is not on screen"_s,
        u"Open tasks header again"_s + skipped + u"tasks-header is not on screen"_s,
        u"Open tasks header a third time"_s + skipped + u"tasks-header is not on screen"_s,
        u"a task that came from a record"_s + skipped + u"task-with-record is not on screen"_s,
        u"  task asked to open NOTHING"_s,
        u"Other projects header"_s + skipped + u"others-header is not on screen"_s,
        u"Other projects header again"_s + skipped + u"others-header is not on screen"_s,
        u"Unfiled category dodor-un centred: Open project button withheld"_s,
        u"Open project"_s + skipped + u"open-project is not on screen"_s,
        u"  Open project posted navigation: NO"_s,
        u"  after it the Dodor page is gone (navigated)"_s,
    };
    EXPECT_EQ(lines, expected) << lines.join(u'\n').toStdString();
    // P1 has the most open tasks.
    EXPECT_TRUE(lines.value(1).startsWith(u"centred project 10000000: "_s)) << lines.value(1).toStdString();
}

TEST_F(DodorInspectorProbeRunModelTest, TheCompactWalkAndTheFocusValue)
{
    DodorMapModelFixture f;
    f.loadAll();
    const QStringList lines = runProbe(f.model.get(), {u"app"_s, u"--probe-compact"_s, u"--focus-project"_s, f.ids.p2});
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[1].startsWith(u"centred project 10000000: "_s)) << lines[1].toStdString();
    // Both projects' ids begin with the same eight characters, so the report line alone cannot
    // tell p2 from p1. The model's full centre id shows that the focus value was used.
    EXPECT_EQ(f.model->centerId(), f.ids.p2);
    const QStringList walk = lines.mid(2);
    // The 1512pt is the compact walk's own width, printed although there is no window. The popover
    // reads closed twice, once after the skipped click and once after the request to open it,
    // which nothing here answers.
    const QStringList expected{
        u"compact (1512pt window): docked panel absent, details button ABSENT"_s,
        u"details button (posted click): SKIPPED — details-button is not on screen"_s,
        u"  popover closed — the posted click did not register; opening it programmatically"_s,
        u"  popover closed"_s,
        u"Open tasks header inside the popover: SKIPPED — tasks-header is not on screen"_s,
        u"a task inside the popover: SKIPPED — task-with-record is not on screen"_s,
        u"  task asked to open NOTHING; popover closed"_s,
        u"Open project inside the popover: SKIPPED — open-project is not on screen"_s,
        u"  Open project posted navigation: NO"_s,
        u"  after it: Dodor page gone (navigated); windows: "_s,
    };
    EXPECT_EQ(walk, expected) << lines.join(u'\n').toStdString();
}

// A stand-in screen: the title, a task row that asks to open a record and the Open project button, over the model.
const QByteArray anchoredScreen = R"(
import TuvoCortivane
import TuvoCortivane.Probing
import QtQuick
import QtQuick.Controls
Window {
    objectName: "mainWindow"
    width: 1100
    height: 720
    visible: true
    property QtObject vm
    property string record
    property string project
    Text { text: "Title"; ProbeAnchorView { anchors.fill: parent; anchorId: "title" } }
    Button {
        y: 100; width: 200; height: 30; text: "Task"
        onClicked: vm.openDocument(record)
        ProbeAnchorView { anchors.fill: parent; anchorId: "task-with-record" }
    }
    Button {
        y: 200; width: 200; height: 30; text: "Open project"
        onClicked: vm.open(project)
        ProbeAnchorView { anchors.fill: parent; anchorId: "open-project" }
    }
}
)";

TEST_F(DodorInspectorProbeRunModelTest, AnAnchoredScreenIsClickedItsRequestsRecordedAndItsWindowPutBack)
{
    DodorMapModelFixture f;
    f.loadAll();
    int opened = 0;
    f.model->onOpenDocument = [&](const QString &) { ++opened; };
    ASSERT_NE(load(anchoredScreen), nullptr);
    // The button handlers read these properties only when clicked, so it is enough to set them
    // after loading, before the run starts.
    window->setProperty("vm", QVariant::fromValue<QObject *>(f.model.get()));
    window->setProperty("record", u"3a9f00c1-0000-4000-8000-000000000001"_s);
    window->setProperty("project", f.ids.p1);
    const QRect found = window->geometry();
    QSize sized;
    // This run listens on the map fixture's notification centre, unlike the others, so that the
    // project request the model makes on the button's click reaches the report.
    DodorInspectorProbe::ProbeRun run(f.model.get(), clock, f.centre, {u"app"_s});
    // The size is taken at the moment of quitting. Read only after the run, it could not show
    // whether the window was put back before the quit or later.
    run.quit = [&] {
        ++quits;
        sized = window->size();
    };
    auto outcome = std::make_shared<TaskOutcome>();
    QCoro::Task<> task = test::trackOutcome(DodorInspectorProbe::run(run), outcome);
    runFor(outcome, 600s);
    ASSERT_TRUE(outcome->done);
    EXPECT_EQ(opened, 0) << "the screen's own handler is dropped";
    const QStringList lines = run.report.lines();
    ASSERT_GE(lines.size(), 3);
    // The window grows from 1100×720 to the regular walk's size and stays there: without a canvas
    // on screen the map width is unknown, shown as a question mark, and no widening follows.
    EXPECT_EQ(lines[0], u"window 1900×940, map ?"_s);
    EXPECT_EQ(lines[1], u"inspector: docked, map ?, in a 1900pt window"_s);
    // The button asks for a fixed record that is not the one of the model's task, so the run
    // reports a different record, cut to eight characters.
    EXPECT_TRUE(lines.contains(u"  task asked to open a DIFFERENT record 3a9f00c1"_s)) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(u"  Open project posted navigation: yes, to the centred project"_s))
        << lines.join(u'\n').toStdString();
    // The navigation request was recorded, but this screen does not act on it, so its anchors
    // remain and the last line says so.
    EXPECT_EQ(lines.constLast(), u"  after it the Dodor page is STILL ON SCREEN"_s);
    EXPECT_EQ(window->geometry(), found) << "back at its frame as found";
    EXPECT_EQ(sized, found.size()) << "already before the report was written";
}

} // namespace
} // namespace quorvel
