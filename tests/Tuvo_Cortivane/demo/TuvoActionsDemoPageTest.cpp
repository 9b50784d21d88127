// How the assistant-actions demonstration reaches the note page: keyed click targets, what the pill and the
// popover report, the page waits and operations, and the pictures with the popover (offscreen).
#include "../assistant/StripRig.h"
#include "../notes/NoteViewHost.h"

#include "HandoffDemoDrawn.h"
#include "TuvoActionsDemo.h"
#include "TuvoActionsDemoLog.h"
#include "TuvoActionsDemoPage.h"
#include "TuvoActionsDemoPictures.h"
#include "TuvoActionsDemoReporters.h"
#include "TuvoActionsDemoTargets.h"

#include "AppAppearance.h"
#include "MacActionsPopoverState.h"

#include "assistant/TuvoActionsSignal.h"
#include "assistant/TuvoPillSummary.h"
#include "support/Json.h"
#include "support/NotificationCenter.h"
#include "support/UuidText.h"

#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtQml/QQmlContext>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

using namespace TuvoActionsDemo;

// These tests load small QML hosts offscreen and drive the demonstration's page helpers against
// them: finding click targets by key, clicking, opening and closing the popover, waiting,
// scrolling and taking pictures. Two kinds of time are at work. The helpers' pauses run on a
// manual clock that runDemoTask advances, while QML changes are awaited with QTRY_VERIFY. What the
// pill and the popover report goes into records outside the fixtures, so those are reset before a
// host is loaded. ReportersTest adds the real pill and popover over a rigged model.
const QUuid pageDemoEntry = QUuid::fromString(u"5A000000-0000-4000-8000-0000000000A1"_s);

// Runs the task in virtual time; the answer once it ended, none when it did not within `limit`.
template<typename T>
std::optional<T> runDemoTask(ManualClock &clock, QCoro::Task<T> task, std::chrono::milliseconds limit,
                        std::chrono::milliseconds *took = nullptr)
{
    // Stays empty until the task returns, which keeps an answer of false apart from no answer in
    // time.
    std::optional<T> result;
    [](QCoro::Task<T> inner, std::optional<T> &out) -> QCoro::Task<> { out = co_await std::move(inner); }(std::move(task), result);
    auto waited = 0ms;
    // The clock moves in steps of 10 ms, so the time measured is a multiple of that, and 0 when
    // the task ends without waiting.
    for (; !result && waited < limit; waited += 10ms)
        clock.advance(10ms);
    // Written on a timeout too, where it has reached the limit.
    if (took)
        *took = waited;
    return result;
}

// The overload for tasks without an answer returns the virtual time they took. It stops at 20 s
// without failing, so a caller has to judge the time itself.
std::chrono::milliseconds runDemoTask(ManualClock &clock, QCoro::Task<> task)
{
    bool done = false;
    [](QCoro::Task<> inner, bool &finished) -> QCoro::Task<> {
        co_await std::move(inner);
        finished = true;
    }(std::move(task), done);
    auto waited = 0ms;
    for (; !done && waited < 20s; waited += 10ms)
        clock.advance(10ms);
    return waited;
}

TuvoAction demoAction(int n, TuvoActionKind kind, TuvoActionStatus status, const QDateTime &at)
{
    TuvoAction made;
    // The number fills the last twelve digits, padded with zeros: 3 gives
    // 5D000000-0000-4000-8000-000000000003. Different numbers therefore give different ids.
    made.id = QUuid::fromString(QStringLiteral("5D000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
    made.entryId = pageDemoEntry;
    made.kind = kind;
    made.status = status;
    made.payload = Json{{"title", "Call the bank"}};
    made.createdAt = at;
    return made;
}

// Searches the window's visual items, so an item has to be loaded to be found. Callers that use
// the result directly rely on its being there.
QQuickItem *demoItem(QmlHarness &harness, const QString &name)
{
    return findVisualItem(harness.window(), name);
}

// The two twins share a key to show which registration wins, and the Loader holds a target that
// can be destroyed while the window lives. The popup closes on no click or key of its own, so it
// is open exactly when a test says so.
const QByteArray demoTargetsHost = R"(import TuvoCortivane
import TuvoCortivane.Probing
import TuvoCortivane.Assistant
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    width: 400; height: 300; visible: true
    Button {
        objectName: "front"; x: 10; y: 10; width: 100; height: 40
        property int clicks: 0
        onClicked: clicks++
        ClickTarget { key: "front"; running: true }
    }
    ClickTargetView { objectName: "older"; key: "twin"; x: 200; y: 10; width: 10; height: 10 }
    ClickTargetView { objectName: "newer"; key: "twin"; x: 220; y: 10; width: 10; height: 10 }
    Loader { objectName: "goes"; active: true; sourceComponent: Component { ClickTargetView { key: "gone" } } }
    Item {
        x: 10; y: 200; width: 100; height: 30
        Popup {
            objectName: "actionsPopup"
            y: -height - 8
            width: 200; height: 80
            padding: 0
            closePolicy: Popup.NoAutoClose
            contentItem: Item {
                Button {
                    objectName: "inPopover"; width: 80; height: 30
                    property int clicks: 0
                    onClicked: clicks++
                    ClickTarget { key: "popover.button"; running: true }
                }
            }
        }
    }
}
)";

class ClickTargetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = loadNoteViewHost(harness, folder, demoTargetsHost);
        ASSERT_NE(window, nullptr);
        // A Popup is not a visual item, so it is looked up as an object through the harness and
        // not with demoItem.
        popup = harness.find(u"actionsPopup"_s);
        ASSERT_NE(popup, nullptr);
    }

    // Reads the counter the button keeps itself, which shows that the click reached the button and
    // not just its target.
    int clicks(const QString &name) { return demoItem(harness, name)->property("clicks").toInt(); }

    QmlHarness harness;
    QTemporaryDir folder;
    QQuickWindow *window = nullptr;
    QObject *popup = nullptr;
    ManualClock clock;
};

TEST_F(ClickTargetsTest, aWindowFindsItsOwnTargetsAndNoWindowFindsThoseOfAnOpenPopover)
{
    EXPECT_NE(findTarget(u"front"_s, window), nullptr);
    // Without a window the lookup searches the open popover alone, so a target on the page is not
    // found.
    EXPECT_EQ(findTarget(u"front"_s), nullptr) << "not in a popover";
    EXPECT_EQ(findTarget(u"missing"_s, window), nullptr);
    EXPECT_EQ(findTarget(u"twin"_s, window), demoItem(harness, u"newer"_s)) << "the one registered last";

    EXPECT_EQ(visiblePopoverWindow(), nullptr);
    EXPECT_EQ(findTarget(u"popover.button"_s), nullptr) << "closed";
    popup->setProperty("visible", true);
    // Showing the popup is not taken as done when the property is set; the test waits until its
    // window can be seen.
    QTRY_VERIFY(visiblePopoverWindow() != nullptr);
    EXPECT_NE(findTarget(u"popover.button"_s), nullptr);
    EXPECT_EQ(findTarget(u"popover.button"_s, window), nullptr) << "a page lookup never matches the popover";
    EXPECT_EQ(enclosingPopover(demoItem(harness, u"inPopover"_s)), visiblePopoverWindow());
    popup->setProperty("visible", false);
    QTRY_VERIFY(visiblePopoverWindow() == nullptr);
    EXPECT_EQ(findTarget(u"popover.button"_s), nullptr);

    // A target that went is dropped from the table on the next lookup.
    const qsizetype before = targets().size();
    demoItem(harness, u"goes"_s)->setProperty("active", false);
    // A Loader deletes its item later, through the event loop. No loop runs here, so the pending
    // deletions are carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(findTarget(u"gone"_s, window), nullptr);
    EXPECT_LT(targets().size(), before);
}

TEST_F(ClickTargetsTest, aClickWaitsAndReachesTheElementInFrontOfItsTarget)
{
    std::chrono::milliseconds took{};
    // The limit of 2 s of virtual time leaves room for the click's own pause of at least 400 ms.
    EXPECT_EQ(runDemoTask(clock, click(clock, u"front"_s, window), 2s, &took), std::optional<bool>(true));
    EXPECT_GE(took, 400ms);
    EXPECT_EQ(clicks(u"front"_s), 1) << "the target takes no click of its own";

    EXPECT_EQ(runDemoTask(clock, click(clock, u"missing"_s, window), 2s, &took), std::optional<bool>(false));
    EXPECT_GE(took, 400ms) << "the pause comes first, also without a target";

    // No window is given, so the key is looked for in the popover, and a closed popover has no
    // targets.
    EXPECT_EQ(runDemoTask(clock, click(clock, u"popover.button"_s), 2s), std::optional<bool>(false)) << "closed";
    popup->setProperty("visible", true);
    QTRY_VERIFY(visiblePopoverWindow() != nullptr);
    EXPECT_EQ(runDemoTask(clock, click(clock, u"popover.button"_s), 2s), std::optional<bool>(true));
    EXPECT_EQ(clicks(u"inPopover"_s), 1);
}

// The real pill and popover over a strip with three waiting proposals and a done line.
class ReportersTest : public ::testing::Test, protected StripRig
{
protected:
    ReportersTest()
        : StripRig(pageDemoEntry)
    {
    }

    void SetUp() override
    {
        // Ages are counted back from the rig's clock, so the order of the actions does not depend
        // on when the test runs.
        const QDateTime now = clock.now();
        // Two proposals, made one and two minutes ago, and after them one finished half a minute
        // ago. Tests reach them by index: 0 and 1 wait, 2 is done.
        for (int n = 1; n <= 2; ++n)
            backend.actions.append(demoAction(n, TuvoActionKind::taskCreate, TuvoActionStatus::proposed, now.addSecs(-60 * n)));
        backend.actions.append(demoAction(3, TuvoActionKind::taskComplete, TuvoActionStatus::done, now.addSecs(-30)));
        // Ownership comes before the reload, which reads nothing for a model that is not the
        // owner's.
        model.setIsOwner(true);
        runTask(model.reloadIfOwner());
        // Clears what an earlier test reported. It has to happen before the host is loaded, or the
        // new pill's own report would be lost.
        resetReports();
        // The host's bindings name stripModel, so it must be in the root context before the QML is
        // created.
        harness.engine().rootContext()->setContextProperty(u"stripModel"_s, &model);
        const QByteArray host = "import TuvoCortivane\nimport TuvoCortivane.Assistant\n"
                                "import QtQuick\nimport QtQuick.Controls\n"
                                "ApplicationWindow {\n width: 600\n height: 600\n visible: true\n"
                                " MacActionsPillSlot { objectName: \"slot\"; x: 20; y: 540; width: 560; model: stripModel;\n"
                                "  isOwner: true; demoRunning: true\n"
                                "  popoverContent: Component { MacActionsPopover { model: stripModel; demoRunning: true } } }\n}\n";
        window = loadNoteViewHost(harness, folder, host);
        ASSERT_NE(window, nullptr);
    }

    // The model belongs to the rig, a base class, while the engine that points at it lives in this
    // member. Members are destroyed before bases, so the engine goes first.
    QmlHarness harness;
    QTemporaryDir folder;
    QQuickWindow *window = nullptr;
};

TEST_F(ReportersTest, thePillReportsItsLineAndFrameAndThePopoverItsContentWhileOnScreen)
{
    // Waits for both records, since the checks below dereference the text and the frame.
    QTRY_VERIFY(lastPill().has_value() && pillFrame().has_value());
    const TuvoPillSummary summary(model.controller().state(), false);
    EXPECT_EQ(lastPill()->text, summary.pillLine());
    EXPECT_TRUE(lastPill()->dot);
    EXPECT_EQ(lastPill()->label, summary.accessibilityLabel());
    EXPECT_FALSE(pillRecordsReset());
    EXPECT_TRUE(pillAgreesWithSummary(model));
    QQuickItem *pill = demoItem(harness, u"actionsPill"_s);
    ASSERT_NE(pill, nullptr);
    // Reports hold screen coordinates: the rectangle is mapped to the scene, then moved by the
    // window's position. A pill at 20 in a window at 100 is reported at 120.
    const QRectF onScreen = pill->mapRectToScene(QRectF(0, 0, pill->width(), pill->height())).translated(window->position());
    EXPECT_EQ(*pillFrame(), onScreen);
    EXPECT_EQ(pillScreenFrame(window), std::optional<QRectF>(onScreen));
    EXPECT_EQ(lastDrawn(), std::nullopt) << "the popover is closed";
    EXPECT_FALSE(isPopoverShowing(model));

    std::optional<bool> opened = runDemoTask(clock, openPopover(clock, &model, window), 5s);
    EXPECT_EQ(opened, std::optional<bool>(true)) << model.isPopoverOpen() << " " << (visiblePopoverWindow() != nullptr) << " "
                                                 << lastDrawn().has_value();
    ASSERT_TRUE(lastDrawn().has_value());
    // Built from the same state and actions the popover reads, so the comparison shows that it
    // drew this content and not an older one.
    EXPECT_EQ(lastDrawn()->content, MacActionsStripContent::fromState(model.controller().state(), model.actions()));
    EXPECT_EQ(lastDrawn()->content.pending.size(), 2);
    EXPECT_EQ(lastDrawn()->error, std::nullopt);
    // Keys carry the action's id in upper case. Approve and Skip belong to waiting items, Undo to
    // the finished one, so between them the keys cover both kinds of row.
    for (const QString &key : {u"tuvo.approve."_s + upperText(backend.actions[0].id), u"tuvo.skip."_s + upperText(backend.actions[1].id),
                               u"tuvo.approveAll"_s, u"tuvo.undo."_s + upperText(backend.actions[2].id)})
        EXPECT_NE(findTarget(key), nullptr) << key.toStdString();
    // The pill has a target on the page; a lookup without a window must not reach it while the
    // popover is open.
    EXPECT_EQ(findTarget(u"tuvo.pill"_s), nullptr) << "the pill is not in the popover";

    // A change while it shows is reported; closing empties the record.
    model.setErrorText(u"Couldn't reach Tuvo."_s);
    // No event loop runs between the change and this check, so the report has to follow the
    // model's signal directly.
    EXPECT_EQ(lastDrawn()->error, std::optional<QString>(u"Couldn't reach Tuvo."_s));
    const auto took = runDemoTask(clock, closePopover(clock, &model));
    EXPECT_GE(took, 400ms);
    EXPECT_EQ(lastDrawn(), std::nullopt);
    EXPECT_EQ(visiblePopoverWindow(), nullptr);

    // A pill that leaves the screen takes its records along.
    model.setIsOwner(false);
    // The host sets isOwner to a fixed true instead of binding it to the model, so the slot has to
    // be told separately.
    demoItem(harness, u"slot"_s)->setProperty("isOwner", false);
    QTRY_VERIFY(!lastPill().has_value());
    EXPECT_EQ(pillFrame(), std::nullopt);
}

TEST_F(ReportersTest, resetForgetsWhatWasReportedUntilThePillDrawsAgain)
{
    QTRY_VERIFY(lastPill().has_value());
    // The pill is still on screen. Its record stays empty until it reports again, which the call
    // to appearAction below stands in for.
    resetReports();
    EXPECT_TRUE(pillRecordsReset());
    EXPECT_FALSE(lastPill() || pillFrame() || lastDrawn());
    // No record counts as disagreement, so a demonstration cannot pass this check before the pill
    // has drawn.
    EXPECT_FALSE(pillAgreesWithSummary(model)) << "no pill reported";
    PillReporter::appearAction(PillDrawn{u"✦"_s, false, u""_s, false}, QRectF(1, 2, 3, 4));
    EXPECT_FALSE(pillRecordsReset());
    EXPECT_EQ(pillFrame(), std::optional<QRectF>(QRectF(1, 2, 3, 4)));
}

TEST_F(ReportersTest, thePillAgreesOnlyWithCoresLineDotAndLabel)
{
    const TuvoPillSummary summary(model.controller().state(), false);
    // The dot is true because two proposals wait. The wrong cases below change one field at a
    // time, so a failure points at the field that was not compared.
    const PillDrawn right{summary.pillLine(), true, summary.accessibilityLabel(), false};
    const struct
    {
        const char *name;
        PillDrawn drawn;
        bool agrees;
    } cases[] = {
        {"as Core says", right, true},
        {"hidden is not compared", {right.text, right.dot, right.label, true}, true},
        {"no dot while waiting", {right.text, false, right.label, false}, false},
        {"another line", {u"✦ 3"_s, right.dot, right.label, false}, false},
        {"another label", {right.text, right.dot, u"Tuvo"_s, false}, false},
    };
    for (const auto &c : cases) {
        // A new report replaces the last one, so the rounds need no reset between them.
        PillReporter::appearAction(c.drawn, QRectF());
        EXPECT_EQ(pillAgreesWithSummary(model), c.agrees) << c.name;
    }
}

TEST_F(ReportersTest, openingWithoutAPillTargetGivesUpAfterTheClickPause)
{
    // An empty window without a pill target. The click's pause still runs, but its failure ends
    // the opening before the wait for the popover begins.
    QQuickWindow other;
    std::chrono::milliseconds took{};
    EXPECT_EQ(runDemoTask(clock, openPopover(clock, &model, &other), 6s, &took), std::optional<bool>(false));
    EXPECT_LT(took, 1s) << "no 4 s wait without a pill";
    EXPECT_EQ(pillScreenFrame(&other), std::nullopt) << "the pill is in another window";
}

TEST(TuvoActionsDemoWaits, theReadOnlyBriefWaitEndsWhenTheBriefIsDrawnAsText)
{
    ManualClock clock;
    // The record is shared by the whole process, so it is emptied here and again at the end to
    // keep this test apart from others.
    HandoffDemo::lastDrawn().reset();
    std::chrono::milliseconds took{};
    EXPECT_EQ(runDemoTask(clock, waitForReadOnlyBrief(clock, 1), 3s, &took), std::optional<bool>(false)) << "never drawn";
    // The second argument is a limit in seconds: a brief that is not drawn costs the full 1 s.
    EXPECT_GE(took, 1s);

    HandoffDemo::lastDrawn() = HandoffDemo::Drawn{true, true, std::nullopt, u"Hand-off"_s};
    std::optional<bool> result;
    // Started by hand instead of through runDemoTask, because the record has to change while the
    // wait is under way.
    [](Clock &c, std::optional<bool> &out) -> QCoro::Task<> { out = co_await waitForReadOnlyBrief(c, 3); }(clock, result);
    clock.advance(1s);
    EXPECT_EQ(result, std::nullopt) << "an editor still shows";
    HandoffDemo::lastDrawn()->editable = false;
    // The wait looks again within 20 ms of the change, well before its limit of 3 s.
    clock.advance(20ms);
    EXPECT_EQ(result, std::optional<bool>(true));
    EXPECT_EQ(runDemoTask(clock, waitForReadOnlyBrief(clock, 0), 1s), std::optional<bool>(true)) << "a zero limit looks once";
    HandoffDemo::lastDrawn().reset();
}

TEST(TuvoActionsDemoWaits, theChangeSignalCarriesTheNoteIdAsAUuid)
{
    QObject listener;
    QVariant carried;
    NotificationCenter::shared().addObserver(tuvoActionsChanged, &listener,
                                             [&](const Notification &note) { carried = note.userInfo.value(u"entryId"_s); });
    postActionsChanged(pageDemoEntry);
    // The center is shared and the observer holds a reference to a local variable, so it has to be
    // removed before the test returns.
    NotificationCenter::shared().removeObservers(&listener);
    // The type is checked apart from the value because QVariant also converts text to a QUuid, and
    // an id sent as a string would pass the second check.
    EXPECT_EQ(carried.metaType(), QMetaType::fromType<QUuid>());
    EXPECT_EQ(carried.value<QUuid>(), pageDemoEntry);
}

TEST(TuvoActionsDemoScroll, theTallestContentScrollsToItsEnd)
{
    QmlHarness harness;
    QTemporaryDir folder;
    const QByteArray host = "import TuvoCortivane\nimport QtQuick\nimport QtQuick.Controls\n"
                            "ApplicationWindow {\n width: 600\n height: 800\n visible: true\n"
                            " Flickable { objectName: \"short\"; width: 100; height: 100; contentHeight: 300 }\n"
                            " Flickable { objectName: \"long\"; x: 100; width: 400; height: 800; contentHeight: 1200 }\n}\n";
    ASSERT_NE(loadNoteViewHost(harness, folder, host), nullptr);
    // The content of 1200 is taller than the one of 300, so the long view is chosen and moves to
    // 1200 - 800 = 400. The short one stays where it is.
    EXPECT_TRUE(scrollToEnd(harness.window()));
    EXPECT_EQ(demoItem(harness, u"long"_s)->property("contentY").toDouble(), 400);
    EXPECT_EQ(demoItem(harness, u"short"_s)->property("contentY").toDouble(), 0);

    // At 500 it is still the tallest content but fits its 800. The answer is then false, although
    // the short view could scroll: there is no second choice.
    demoItem(harness, u"long"_s)->setProperty("contentHeight", 500);
    demoItem(harness, u"long"_s)->setProperty("contentY", 0);
    EXPECT_FALSE(scrollToEnd(harness.window())) << "the tallest fits its view";

    QmlHarness bare;
    QTemporaryDir bareFolder;
    ASSERT_NE(loadNoteViewHost(bare, bareFolder, "import QtQuick\nWindow { width: 100; height: 100; visible: true }\n"), nullptr);
    EXPECT_FALSE(scrollToEnd(bare.window())) << "nothing to scroll";
}

TEST(TuvoActionsDemoPictures, theCanvasHoldsThePageAndThePopoverWithItsMargin)
{
    const QRectF page(100, 100, 900, 928);
    // The popover gets a margin of 12, and the canvas is the page joined with that. A left edge at
    // 60 gives 48, and 1000 - 48 = 952 wide; a top at 105 gives 93, and 1028 - 93 = 935 high.
    const struct
    {
        const char *name;
        QRectF popover;
        QRectF canvas;
    } cases[] = {
        {"inside, clear of the edges", QRectF(300, 300, 340, 400), page},
        {"40 beyond the left edge", QRectF(60, 300, 340, 400), QRectF(48, 100, 952, 928)},
        {"its margin crosses the top edge", QRectF(300, 105, 340, 400), QRectF(100, 93, 900, 935)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(popoverCanvas(page, c.popover), c.canvas) << c.name;
    EXPECT_EQ(canvasPixels(QRectF(0, 0, 900, 928), 2), QSize(1800, 1856));
    // 900.25 × 2 is 1800.5, and cutting it would lose the last column.
    EXPECT_EQ(canvasPixels(QRectF(0, 0, 900.25, 10), 2), QSize(1801, 20)) << "rounded up";
}

TEST_F(ReportersTest, aPictureWithThePopoverClosedIsThePlainPictureAndSaysSo)
{
    TuvoActionsDemoLog log;
    const QString folderPath = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Quorvel/snapshots/"_s;
    snapshotWithPopover(window, u"demo-closed"_s, log);
    // Without a popover the picture is still taken, and the log says so in a second line.
    EXPECT_EQ(log.lines(), (QStringList{u"  (picture: snapshots/demo-closed.png)"_s, u"  (no popover was open for that picture)"_s}));
    EXPECT_TRUE(QFileInfo::exists(folderPath + u"demo-closed.png"_s));

    ASSERT_EQ(runDemoTask(clock, openPopover(clock, &model, window), 5s), std::optional<bool>(true));
    snapshotWithPopover(window, u"demo-open"_s, log);
    EXPECT_EQ(log.lines().last(), u"  (picture: snapshots/demo-open.png, the popover open)"_s);
    const QImage picture(folderPath + u"demo-open.png"_s);
    const QQuickItem *popover = visiblePopoverWindow();
    ASSERT_NE(popover, nullptr);
    // The popover's frame is moved to screen coordinates because the page rectangle below is in
    // them too; the canvas joins the two.
    const QRectF card = popover->mapRectToScene(QRectF(0, 0, popover->width(), popover->height())).translated(window->position());
    EXPECT_EQ(picture.size(),
              canvasPixels(popoverCanvas(QRectF(window->position(), window->size()), card), window->devicePixelRatio()));

    TuvoActionsDemoLog nothing;
    // Without a window there is no picture, and no line claims one.
    snapshotWindow(nullptr, u"none"_s, nothing);
    EXPECT_TRUE(nothing.lines().isEmpty());

    // In the dark appearance the file and its line both carry "-dark".
    AppAppearance::shared().setForced(ColorAppearance::dark);
    snapshotWithPopover(window, u"demo-open"_s, log);
    // The forced appearance is shared by the process, so it is lifted straight after the picture
    // and before the checks.
    AppAppearance::shared().setForced(std::nullopt);
    EXPECT_EQ(log.lines().last(), u"  (picture: snapshots/demo-open-dark.png, the popover open)"_s);
    EXPECT_TRUE(QFileInfo::exists(folderPath + u"demo-open-dark.png"_s));
}

} // namespace
} // namespace quorvel::test
