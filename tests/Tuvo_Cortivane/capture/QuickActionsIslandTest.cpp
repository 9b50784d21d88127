// The island's coordinator and panel controller offscreen, over fake screens, in-memory preferences and
// virtual time: which coordinators hand their panels to the island, the first placement and its reset,
// drags that leave the dock and the snap at the drop, moves the user did not make, the level lines; the
// card hanging under the island.
#include "capture/island/IslandClearance.h"
#include "capture/island/IslandHangingPanel.h"
#include "capture/island/QuickActionsCoordinator.h"
#include "capture/island/QuickActionsPanelController.h"
#include "hover/IslandTrace.h"
#include "preferences/InMemoryPreferences.h"

#include "EventWait.h"
#include "LogCapture.h"
#include "ManualClock.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {
namespace {

using IslandGeometry::IslandScreen;

const IslandScreen screen{QRectF(0, 0, 1440, 900), QRectF(0, 32, 1440, 868)};
const QString topCenterKey = QString::fromUtf16(QuickActionsPanelController::topCenterKey);
const QString versionKey = QString::fromUtf16(QuickActionsPanelController::dockResetVersionKey);

struct IslandFixture : ::testing::Test
{
    QQmlEngine engine;
    InMemoryPreferences preferences;
    test::ManualClock clock;

    std::unique_ptr<QuickActionsPanelController> controller()
    {
        return std::make_unique<QuickActionsPanelController>(QuickActionsPanelController::Setup{
            .engine = &engine, .preferences = &preferences, .clock = &clock, .screens = [] { return QList{screen}; }});
    }

    // A mouse event at a point of the screen, as the window system hands it to the panel.
    static void send(QQuickWindow *panel, QEvent::Type type, QPointF global)
    {
        const QPointF local = global - QPointF(panel->position());
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, local, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(panel, &event);
    }

    // The user's drag of the panel to `origin`: pressed on the island's background, moved in two steps, let go.
    static void dragTo(QQuickWindow *panel, QPoint origin)
    {
        const QPointF grip = QPointF(panel->position()) + QPointF(260, 7);
        const QPointF to = QPointF(origin) + QPointF(260, 7);
        send(panel, QEvent::MouseButtonPress, grip);
        send(panel, QEvent::MouseMove, (grip + to) / 2);
        QCoreApplication::processEvents();
        send(panel, QEvent::MouseMove, to);
        QCoreApplication::processEvents();
        send(panel, QEvent::MouseButtonRelease, to);
        QCoreApplication::processEvents();
    }
};

TEST_F(IslandFixture, FirstShowForgetsAnOldAnchorOnceThenRestoresTheSavedOne)
{
    preferences.setValue(topCenterKey, QVariantMap{{u"x"_s, 300.0}, {u"y"_s, 400.0}});
    auto first = controller();
    first->show();
    ASSERT_NE(first->panel(), nullptr);
    EXPECT_EQ(preferences.intValue(versionKey), 3);
    EXPECT_FALSE(preferences.contains(topCenterKey));
    EXPECT_EQ(first->panel()->position(), QPoint(460, 0)) << "docked at the top centre";
    EXPECT_EQ(first->placement(), u"shelf"_s);
    first.reset();

    preferences.setValue(topCenterKey, QVariantMap{{u"x"_s, 300.0}, {u"y"_s, 400.0}});
    auto second = controller();
    second->show();
    EXPECT_EQ(second->panel()->position(), QPoint(40, 400)) << "the version is current: the anchor is kept";
    EXPECT_EQ(second->placement(), u"floating"_s);

    // With the trace on, the placement says what it found.
    QStringList trace;
    IslandTrace::setForTesting(true, [&trace](QString line) { trace.append(line); });
    auto traced = controller();
    traced->show();
    IslandTrace::setForTesting(false, {});
    EXPECT_EQ(trace.size(), 2);
    EXPECT_TRUE(trace.value(0).contains(u"positionPanel reset=false saved="_s)) << trace.value(0).toStdString();
    EXPECT_TRUE(trace.value(1).contains(u"positionPanel origin="_s)) << trace.value(1).toStdString();
    EXPECT_TRUE(trace.value(1).endsWith(u"visibleOnScreen=true"_s)) << trace.value(1).toStdString();

    // A malformed anchor docks at the default place.
    preferences.setValue(topCenterKey, QVariantMap{{u"x"_s, u"left"_s}, {u"y"_s, 10.0}});
    EXPECT_EQ(second->savedTopCenter(), std::nullopt);
}

// A window manager placing the panel, or reparenting it into a frame whose margin Qt reports first, is
// no move of the user's: the island keeps its anchor and dock, saves nothing and makes no move of its own.
TEST_F(IslandFixture, AMoveTheUserDidNotDragKeepsTheAnchorAndTheDock)
{
    auto island = controller();
    island->show();
    QQuickWindow *panel = island->panel();
    QSignalSpy dockChanges(island.get(), &QuickActionsPanelController::dockStateChanged);
    QSignalSpy moves(island.get(), &QuickActionsPanelController::panelMoved);

    for (const QPoint placed : {QPoint(32, 32), QPoint(400, 300), QPoint(462, 0)}) {
        const qsizetype movesBefore = moves.count();
        panel->setPosition(placed);
        QCoreApplication::processEvents();
        EXPECT_GT(moves.count(), movesBefore) << "hanging panels still follow the window";
        clock.advance(1s);
        QCoreApplication::processEvents();
        EXPECT_EQ(panel->position(), placed) << "no move back against the window manager";
        EXPECT_TRUE(island->isDockedIntent());
        EXPECT_EQ(island->placement(), u"shelf"_s);
        EXPECT_EQ(island->anchorTopCenter(), QPointF(720, 0));
        EXPECT_EQ(island->savedTopCenter(), std::nullopt);
    }
    EXPECT_EQ(dockChanges.count(), 0);

    // The next drag starts from where the window really is.
    dragTo(panel, QPoint(300, 300));
    EXPECT_EQ(panel->position(), QPoint(300, 300));
    EXPECT_EQ(island->savedTopCenter(), QPointF(560, 300));
}

TEST_F(IslandFixture, DragsAgainstTheTopStayDockedLongerOnesFloatAndDropsNearTheTopDock)
{
    auto island = controller();
    island->show();
    QQuickWindow *panel = island->panel();
    QSignalSpy dockChanges(island.get(), &QuickActionsPanelController::dockStateChanged);

    // Up against the top edge and 1 px aside: held at the top, within 2 px of its place, still docked.
    dragTo(panel, QPoint(461, -20));
    EXPECT_EQ(panel->position(), QPoint(460, 0)) << "dropped docked: back on its place";
    EXPECT_TRUE(island->isDockedIntent());
    EXPECT_EQ(dockChanges.count(), 0);

    dragTo(panel, QPoint(400, 30));
    EXPECT_EQ(panel->position(), QPoint(400, 0)) << "within the snap distance: docked where it was dropped";
    EXPECT_EQ(island->placement(), u"shelf"_s);
    EXPECT_EQ(island->savedTopCenter(), QPointF(660, 0));
    EXPECT_EQ(dockChanges.count(), 2) << "floating while dragged, docked at the drop";

    // Far from the top it stays floating; the clearance timer republishes nothing unchanged.
    dragTo(panel, QPoint(400, 300));
    clock.advance(20s);
    EXPECT_EQ(panel->position(), QPoint(400, 300));
    EXPECT_EQ(island->placement(), u"floating"_s);
    EXPECT_EQ(island->savedTopCenter(), QPointF(660, 300));
    EXPECT_EQ(dockChanges.count(), 3);
}

TEST_F(IslandFixture, ADragSnapsOnlyAtItsEnd)
{
    auto island = controller();
    island->show();
    QQuickWindow *panel = island->panel();
    const QPointF grip = QPointF(panel->position()) + QPointF(260, 7);
    send(panel, QEvent::MouseButtonPress, grip);
    send(panel, QEvent::MouseMove, grip + QPointF(-160, 20));
    QCoreApplication::processEvents();
    clock.advance(1s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(island->isUserDragging());
    EXPECT_EQ(panel->position(), QPoint(300, 20)) << "no snap while the drag runs";
    EXPECT_EQ(island->placement(), u"floating"_s);
    EXPECT_EQ(island->constrainedDragOrigin({-900, -50}, {5, 5}), QPointF(60 - 260, 0));
    send(panel, QEvent::MouseButtonRelease, grip + QPointF(-160, 20));
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->position(), QPoint(300, 0));
    EXPECT_TRUE(island->isDockedIntent());

    // Let go before the window system confirmed the last step: the drop is where the user put it.
    send(panel, QEvent::MouseButtonPress, QPointF(panel->position()) + QPointF(260, 7));
    send(panel, QEvent::MouseMove, QPointF(panel->position()) + QPointF(260, 307));
    send(panel, QEvent::MouseButtonRelease, QPointF(panel->position()) + QPointF(260, 307));
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->position(), QPoint(300, 300));
    EXPECT_EQ(island->placement(), u"floating"_s);
}

// Under the pointer the island grows over a few frames; the frame it reports is its input shape. Each one
// keeps the resting pill's centre, so a press there while it grows reaches the island instead of the
// window beneath.
TEST_F(IslandFixture, TheGrowingIslandKeepsThePointsUnderThePointer)
{
    auto island = controller();
    island->show();
    ASSERT_TRUE(test::waitUntil([&] { return island->panel()->isExposed() && !island->surfaceFrame().isEmpty(); }));
    const QRectF resting = island->surfaceFrame();
    const QPointF grip = resting.center();
    QList<QRectF> frames;
    QObject::connect(island.get(), &QuickActionsPanelController::surfaceFrameChanged, island.get(),
                     [&] { frames.append(island->surfaceFrame()); });
    island->widget()->hoverChanged(true);
    ASSERT_TRUE(island->widget()->isExpanded());
    ASSERT_TRUE(test::waitUntil([&] { return island->surfaceFrame().width() == island->widget()->islandWidth(); }, 20000))
        << island->surfaceFrame().width() << " of " << island->widget()->islandWidth();
    EXPECT_GT(island->widget()->islandWidth(), resting.width() + 40);
    EXPECT_GE(frames.size(), 3) << "it grows over several frames";
    for (const QRectF &frame : frames)
        EXPECT_TRUE(frame.contains(grip)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
}

// Presses on the island's background wait: a press that moves under 4 px reaches the island as a click at
// release; one that moves farther drags the window. A press in a text field goes on at once.
TEST_F(IslandFixture, HeldPressIsAClickUnderFourPixelsAndADragBeyond)
{
    auto island = controller();
    island->show();
    QQuickWindow *panel = island->panel();
    QQmlComponent parts(&engine);
    parts.setData("import QtQuick\nItem { width: 520; height: 460\n"
                  "property int clicks: 0\n"
                  "MouseArea { objectName: \"button\"; x: 120; y: 0; width: 100; height: 44; onClicked: parent.clicks++ }\n"
                  "TextInput { objectName: \"field\"; x: 240; y: 0; width: 100; height: 44 } }",
                  QUrl(u"inline:parts.qml"_s));
    ASSERT_TRUE(test::waitUntil([&] { return !parts.isLoading(); }));
    auto *root = qobject_cast<QQuickItem *>(parts.create());
    ASSERT_NE(root, nullptr) << parts.errorString().toStdString() << parts.status();
    root->setParentItem(panel->contentItem());
    const QPoint origin = panel->position();
    // Points are given where the pointer is on the screen, from the window's first place.
    auto send = [panel, origin](QEvent::Type type, QPointF at) {
        IslandFixture::send(panel, type, at + QPointF(origin));
        QCoreApplication::processEvents();
    };

    send(QEvent::MouseButtonPress, {150, 20});
    send(QEvent::MouseMove, {152, 22}); // 2.8 px
    EXPECT_EQ(root->property("clicks").toInt(), 0) << "held until release";
    send(QEvent::MouseButtonRelease, {152, 22});
    EXPECT_EQ(panel->position(), origin);
    EXPECT_FALSE(island->isUserDragging());

    send(QEvent::MouseButtonPress, {150, 20});
    send(QEvent::MouseMove, {150, 120});
    EXPECT_TRUE(island->isUserDragging());
    send(QEvent::MouseMove, {150 - 40, 220});
    QCoreApplication::processEvents();
    send(QEvent::MouseButtonRelease, {150 - 40, 220});
    QCoreApplication::processEvents();
    EXPECT_EQ(root->property("clicks").toInt(), 1) << "a drag is no click";
    EXPECT_EQ(panel->position(), origin + QPoint(-40, 200));
    EXPECT_FALSE(island->isDockedIntent());

    auto *field = root->findChild<QQuickItem *>(u"field"_s);
    const QPointF inField = QPointF(260, 20) + QPointF(-40, 200);
    send(QEvent::MouseButtonPress, inField);
    EXPECT_TRUE(field->hasActiveFocus()) << "the press reached the text field at once";
    send(QEvent::MouseMove, inField + QPointF(0, 100));
    send(QEvent::MouseButtonRelease, inField + QPointF(0, 100));
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->position(), origin + QPoint(-40, 200)) << "a text field never drags the island";
    delete root;
}

TEST_F(IslandFixture, LevelLinesOnlyOnChangeAndTheResetDocksAndSaves)
{
    test::LogCapture log;
    auto island = controller();
    island->show();
    dragTo(island->panel(), QPoint(100, 500));
    island->applyLevel();
    island->resetPosition();
    EXPECT_EQ(island->panel()->position(), QPoint(460, 0));
    EXPECT_EQ(island->savedTopCenter(), QPointF(720, 0));
    QStringList levels;
    for (const QString &line : log.lines()) {
        if (line.contains(u"level → "_s))
            levels.append(line.mid(line.indexOf(u"level → "_s)));
    }
    EXPECT_EQ(levels, (QStringList{u"level → menu-bar+1"_s, u"level → floating"_s, u"level → menu-bar+1"_s}));
}

TEST_F(IslandFixture, AnchorBelowIslandNeedsItsSurface)
{
    auto island = controller();
    EXPECT_EQ(island->anchorBelowIsland(), std::nullopt);
    island->show();
    island->setSurfaceFrame(QRectF(100, 0, 320, 44));
    EXPECT_EQ(island->anchorBelowIsland(), QPointF(460 + 260, 52));
}

TEST_F(IslandFixture, CoordinatorHandsPanelsToTheIslandOnlyWhileItIsSeen)
{
    QuickActionsCoordinator coordinator(nullptr);
    QList<bool> handling;
    int onboarding = 0;
    coordinator.setServices({.makeController = {},
                             .setWidgetHandling = [&](bool on) { handling.append(on); },
                             .startOnboarding = [&] { ++onboarding; }});
    // No island window (Wayland): visible in intent, never displayed, the panels stay in charge.
    coordinator.show();
    EXPECT_TRUE(coordinator.isVisible());
    EXPECT_FALSE(coordinator.isIslandDisplayed());
    EXPECT_EQ(handling, (QList<bool>{false, false}));
    EXPECT_EQ(onboarding, 1);
    coordinator.hide();

    QuickActionsCoordinator x11(nullptr);
    handling.clear();
    x11.setServices({.makeController = [this] { return controller(); },
                     .setWidgetHandling = [&](bool on) { handling.append(on); },
                     .startOnboarding = {}});
    QSignalSpy displayed(&x11, &QuickActionsCoordinator::isIslandDisplayedChanged);
    x11.show();
    // Exposure arrives from the window system.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(x11.isIslandDisplayed());
    EXPECT_TRUE(handling.last());
    x11.refreshDisplayState();
    EXPECT_EQ(displayed.count(), 1) << "an unchanged value is not republished";
    x11.setIslandHovered(true);
    x11.hide();
    EXPECT_FALSE(x11.isVisible());
    EXPECT_FALSE(x11.isIslandDisplayed());
    EXPECT_FALSE(x11.isIslandHovered());
    EXPECT_FALSE(handling.last());
    EXPECT_EQ(x11.panelController()->panel(), nullptr);
    x11.show();
    EXPECT_NE(x11.panelController()->panel(), nullptr) << "a new panel for the next show";
}

TEST(IslandHangingPanel, HangsFromTheAnchorAndStaysBelowTheTopWhenAsked)
{
    const IslandScreen second{QRectF(1440, 0, 1000, 800), QRectF(1440, 60, 1000, 740)};
    const QList<IslandScreen> screens{screen, second};
    struct Case
    {
        const char *name;
        QPointF anchor;
        bool keepsBelow;
        QRectF frame;
    } cases[] = {
        {"100 below the free top is left alone", {720, 132}, true, {570, 132, 300, 300}},
        {"above the limit is pulled down", {720, 10}, true, {570, 40, 300, 300}},
        {"exactly at the limit", {720, 40}, true, {570, 40, 300, 300}},
        {"not asked to keep below", {720, 10}, false, {570, 10, 300, 300}},
        {"the anchor's own screen", {1940, 20}, true, {1790, 68, 300, 300}},
        {"off every screen: the first", {5000, 0}, true, {4850, 40, 300, 300}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IslandHangingPanel::frameFor(c.anchor, {300, 300}, c.keepsBelow, screens), c.frame) << c.name;
    EXPECT_EQ(IslandHangingPanel::frameFor({720, 10}, {300, 300}, true, {}), QRectF(570, 10, 300, 300)) << "no screen";
}

TEST(IslandClearance, PutsAWindowWhoseFrameReachesTheZoneUnderItInsideTheWorkArea)
{
    // The hover zone under a top bar of 32, and a manager's frame of 38 on the sides and bottom, 59 on top.
    const QRect zone(516, 32, 248, 58);
    const QMargins frame(38, 59, 38, 38);
    const QRect available(0, 32, 1280, 768);
    struct Case
    {
        const char *name;
        QRect geometry;
        QMargins frame;
        int minimumHeight;
        QRect cleared;
    } cases[] = {
        {"its frame's margin alone over the zone: under it", {77, 91, 1100, 500}, frame, 0, {77, 149, 1100, 500}},
        {"beside the zone: left alone", {820, 91, 400, 300}, frame, 0, {820, 91, 400, 300}},
        {"its frame's top just under the zone", {77, 149, 1100, 500}, frame, 0, {77, 149, 1100, 500}},
        {"too tall to fit under it: shortened", {77, 91, 1100, 720}, frame, 0, {77, 149, 1100, 613}},
        {"never under its minimum", {77, 91, 1100, 720}, frame, 680, {77, 149, 1100, 680}},
        {"no frame: the window itself", {600, 60, 200, 100}, {}, 0, {600, 90, 200, 100}},
        {"a frame of its own only", {600, 100, 200, 100}, {32, 32, 32, 32}, 0, {600, 122, 200, 100}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IslandClearance::clearOf(c.geometry, c.frame, zone, available, c.minimumHeight), c.cleared) << c.name;
    EXPECT_EQ(IslandClearance::clearOf({77, 91, 1100, 500}, frame, {}, available, 0), QRect(77, 91, 1100, 500))
        << "no island shown";
}

TEST_F(IslandFixture, HangingCardFollowsTheIslandAndIsDismissed)
{
    engine.addImportPath(u"qrc:/"_s);
    QQmlComponent card(&engine);
    card.setData("import QtQuick\nRectangle { implicitHeight: 120; color: \"#202020\" }", QUrl(u"inline:card.qml"_s));
    ASSERT_TRUE(test::waitUntil([&] { return !card.isLoading(); }));
    IslandHangingPanel hanging({u"recents-bubble"_s, 380, false}, engine, [] { return QList{screen}; });
    auto island = controller();
    auto anchor = [&island] { return island->anchorBelowIsland(); };

    hanging.present(island.get(), anchor, &card);
    EXPECT_FALSE(hanging.wantsVisible()) << "no island window: nothing changes";
    EXPECT_EQ(hanging.panel(), nullptr);

    island->show();
    std::optional<QPointF> noAnchor;
    hanging.present(island.get(), [&noAnchor] { return noAnchor; }, &card);
    EXPECT_TRUE(hanging.wantsVisible());
    EXPECT_EQ(hanging.panel(), nullptr) << "no anchor yet: the card waits";
    // The island's view has reported its surface (the resting pill on the shelf, 14 high): the card hangs
    // 8 px below it.
    hanging.present(island.get(), anchor, &card);
    ASSERT_NE(hanging.panel(), nullptr);
    const QRect hangs(720 - 190, 22, 380, 120);
    EXPECT_TRUE(test::waitUntil([&] { return hanging.panel()->geometry() == hangs; }))
        << "sized by its content: " << hanging.panel()->geometry().height();

    // Floating, the pill sits 4 px lower in its window.
    dragTo(island->panel(), QPoint(100, 300));
    const QRect follows(100 + 260 - 190, 300 + 4 + 14 + 8, 380, 120);
    EXPECT_TRUE(test::waitUntil([&] { return hanging.panel()->geometry() == follows; })) << hanging.panel()->y();

    QQuickWindow *window = hanging.panel();
    hanging.dismiss();
    EXPECT_FALSE(window->isVisible());
    dragTo(island->panel(), QPoint(100, 500));
    EXPECT_EQ(window->y(), follows.y()) << "a dismissed card no longer follows";
    hanging.present(island.get(), anchor, &card);
    EXPECT_EQ(hanging.panel(), window) << "the window is reused";
    EXPECT_TRUE(window->isVisible());
}

} // namespace
} // namespace quorvel
