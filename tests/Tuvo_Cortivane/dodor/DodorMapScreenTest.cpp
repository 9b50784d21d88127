/*
 * Checks how the map's view state frames the camera, loads, docks the inspector, steps back on
 * Escape and keeps its preferences, with no window or QML involved. Tests change the view model or
 * the view state, call settle() to run the queued work and then read the engine. An eased camera
 * stays in flight until finishFlight() advances the manual clock and steps the engine, so tests
 * either read the target during the flight or compare the camera after it.
 */
#include "DodorMapScreenFixture.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

#include <chrono>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace dodor_map_screen {

// Reads the load history from the fake home service: one entry for each recorded call, in order,
// holding the flag that tells a forced load from an ordinary one.
QList<bool> forcedLoads(const DodorMapScreenFixture &s)
{
    QList<bool> forces;
    for (const auto &call : s.f.home.calls)
        forces.append(std::get<1>(call));
    return forces;
}

TEST(DodorMapScreen, FramesTheFirstViewAtOnceAndLaterOnesAnimated)
{
    DodorMapScreenFixture s;
    // Narrow enough that the inspector never docks (docking refits with the quick response).
    DodorMapViewState &state = s.show({900, 700});
    // An empty graph would make the framing checks below meaningless, so the test stops here.
    ASSERT_FALSE(s.engine().graph.nodes.isEmpty());
    EXPECT_TRUE(state.didInitialFit());
    EXPECT_EQ(state.lastFramedView(), DodorMapViewState::wholeDodorKey);
    EXPECT_FALSE(s.engine().isCameraAnimating()) << "the first framing is immediate";

    // The user moves the camera; new data for the same view leaves it there.
    state.setCamera(false, false, 0.5, QPointF(40, -30));
    // A copy, as engine().camera changes in place; it serves as the reference for the rest of the
    // test.
    const DodorMapCamera placed = s.engine().camera;
    // Changes the links' answer so that the forced load brings different data for the same view.
    s.f.noteLinks.answer = QList<DodorEntryLink>();
    s.load(true);
    s.settle();
    EXPECT_EQ(s.engine().camera, placed);
    EXPECT_FALSE(s.engine().isCameraAnimating());

    // Centring saves the whole-dodor camera and eases to the record with the slow response.
    s.vm().centerOn(s.f.ids.p1, false);
    s.settle();
    EXPECT_EQ(state.networkCamera(), placed);
    EXPECT_EQ(state.lastFramedView(), s.f.ids.p1);
    ASSERT_TRUE(s.engine().isCameraAnimating());
    EXPECT_DOUBLE_EQ(s.engine().cameraResponse, 0.75);
    s.finishFlight();

    // A second record is framed again; leaving restores the camera from before the first.
    s.vm().centerOn(s.f.ids.p2, false);
    s.settle();
    EXPECT_EQ(state.lastFramedView(), s.f.ids.p2);
    s.finishFlight();
    s.vm().clearSelection();
    s.settle();
    ASSERT_TRUE(s.engine().isCameraAnimating());
    // The target is read while the flight is on; the assertion above guards the dereference. It
    // equals the camera from before the first record, so centring the second one did not overwrite
    // the saved camera.
    EXPECT_EQ(*s.engine().cameraTarget, placed);
    s.finishFlight();
    EXPECT_EQ(s.engine().camera, placed);
}

TEST(DodorMapScreen, ACentreFramedBeforeItsRecordsIsFramedAgainWhenTheyArriveUnlessTheUserMovedTheCamera)
{
    // How the project's notes reach the map after it was centred: the map's own load of its board, or the
    // board the page hands over; and whether the user zooms in between.
    enum class Arrival { mapLoad, pageBoard };
    struct Case
    {
        Arrival arrival;
        bool userZooms;
    };
    // Both ways of arrival are run with and without a zoom in between, each on a fresh fixture.
    for (const Case c : {Case{Arrival::mapLoad, false}, Case{Arrival::pageBoard, false}, Case{Arrival::mapLoad, true},
                         Case{Arrival::pageBoard, true}}) {
        SCOPED_TRACE(testing::Message() << (c.arrival == Arrival::mapLoad ? "map load" : "page board")
                                        << (c.userZooms ? ", zoomed" : ""));
        DodorMapScreenFixture s;
        // Set before show(), so that the boards the first load asks for are held back and the
        // project is centred without its notes.
        s.f.holdBoards = true;
        DodorMapViewState &state = s.show({900, 760});
        if (c.arrival == Arrival::pageBoard)
            state.setFocusedProjectId(s.f.ids.p1);
        else
            s.vm().centerOn(s.f.ids.p1, false);
        s.settle();
        ASSERT_EQ(state.lastFramedView(), s.f.ids.p1);
        s.finishFlight();
        // Taken after the flight has ended, so it is the finished framing of the project without
        // its notes.
        const DodorMapCamera framedEarly = s.engine().camera;
        if (c.userZooms)
            state.zoomByStep(DodorMapViewState::zoomStepFactor);
        // Without a zoom this equals framedEarly; with one it is the camera the arriving notes
        // must leave alone.
        const DodorMapCamera beforeRecords = s.engine().camera;

        if (c.arrival == Arrival::pageBoard)
            state.setFocusedBoard(s.f.boards.value(s.f.ids.p1));
        else
            s.f.releaseBoards();
        s.settle();
        // Shows that the notes did arrive; otherwise an unmoved camera in the zoomed cases would
        // prove nothing.
        ASSERT_TRUE(s.vm().canvasPositions().contains(s.f.ids.n1)) << "the project's notes are on the canvas";
        s.finishFlight();
        if (c.userZooms) {
            EXPECT_EQ(s.engine().camera, beforeRecords) << "a camera the user moved stays";
            continue;
        }
        // Copied before fitCurrentView replaces the engine's camera; the two framings are then
        // compared within a small tolerance.
        const DodorMapCamera reframed = s.engine().camera;
        EXPECT_NE(reframed, framedEarly) << "the notes widen the framed box";
        state.fitCurrentView(false, false);
        EXPECT_NEAR(reframed.scale, s.engine().camera.scale, 1e-9) << "as Fit current view frames the same data";
        EXPECT_NEAR(reframed.offset.x(), s.engine().camera.offset.x(), 1e-6);
        EXPECT_NEAR(reframed.offset.y(), s.engine().camera.offset.y(), 1e-6);

        // Later records of the same view leave the camera where the framing put it.
        state.setCamera(false, false, 0.5, QPointF(10, 10));
        const DodorMapCamera placed = s.engine().camera;
        // In the page-board cases the held boards have not been released yet. Holding ends before
        // the forced load, so that its own board requests are not held as well.
        s.f.holdBoards = false;
        s.f.releaseBoards();
        s.load(true);
        s.settle();
        EXPECT_EQ(s.engine().camera, placed);
    }
}

TEST(DodorMapScreen, WithReduceMotionLeavingAnExplorationRestoresAtOnce)
{
    DodorMapScreenFixture s;
    // Set before show(), so that reduced motion applies from the first framing on.
    s.make().setReduceMotion(true);
    DodorMapViewState &state = s.show();
    state.setCamera(false, false, 0.8, QPointF(10, 10));
    s.vm().centerOn(s.f.ids.p1, false);
    s.settle();
    EXPECT_FALSE(s.engine().isCameraAnimating());
    EXPECT_NE(s.engine().camera.offset, QPointF(10, 10));
    s.vm().clearSelection();
    s.settle();
    EXPECT_FALSE(s.engine().isCameraAnimating());
    // No finishFlight() comes before this: the saved scale and offset must be back as soon as the
    // events have run.
    EXPECT_EQ(s.engine().camera, (DodorMapCamera{0.8, QPointF(10, 10)}));
}

TEST(DodorMapScreen, AFirstFramingAlreadyCentredFitsWhenLeft)
{
    DodorMapScreenFixture s;
    // The data is loaded and the project focused before show(), so the very first framing already
    // finds a centre.
    s.f.loadAll();
    s.make();
    s.state->setFocusedProjectId(s.f.ids.p1);
    s.show({900, 700});
    ASSERT_EQ(s.vm().centerId(), s.f.ids.p1) << "the host's project is centred before any framing";
    EXPECT_EQ(s.state->lastFramedView(), s.f.ids.p1);
    EXPECT_FALSE(s.engine().isCameraAnimating());
    // The whole dodor was never framed, so there is no camera to save for the way back.
    EXPECT_FALSE(s.state->networkCamera());

    s.vm().clearSelection();
    s.settle();
    EXPECT_EQ(s.state->lastFramedView(), DodorMapViewState::wholeDodorKey);
    ASSERT_TRUE(s.engine().isCameraAnimating()) << "a fresh fit, as no whole-dodor camera was saved";
    const DodorMapCamera fitted = *s.engine().cameraTarget;
    s.finishFlight();
    s.state->fitCurrentView(false, false);
    // An immediate fit of the same view must give exactly the camera that the eased flight was
    // heading for.
    EXPECT_EQ(s.engine().camera, fitted);
}

TEST(DodorMapScreen, AResizeRefitsAtOnceAndSetsThePageCapacity)
{
    DodorMapScreenFixture s;
    DodorMapViewState &state = s.show({900, 700});
    s.vm().centerOn(s.f.ids.p1, false);
    s.settle();
    s.finishFlight();
    // Moves off the first page, so that a reset to page 0 can be seen.
    s.vm().setMapPage(1);
    s.settle();

    struct Case
    {
        double width;
        int capacity;
    };
    // Pairs on both sides of each limit: 519 and 520 for four or six nodes a page, 739 and 740 for
    // six or ten. Coming from 900 points with ten, the capacity changes at 519, 520 and 740 and
    // stays at 739 and 900.
    for (const Case c : {Case{519, 4}, Case{520, 6}, Case{739, 6}, Case{740, 10}, Case{900, 10}}) {
        // Read before the resize, as the return to page 0 is expected only when the capacity
        // changes.
        const qsizetype before = s.vm().mapPageCapacity();
        state.canvasResized({c.width, 700});
        EXPECT_EQ(DodorMapViewState::pageCapacity(c.width), c.capacity) << c.width;
        EXPECT_EQ(s.vm().mapPageCapacity(), c.capacity) << c.width;
        if (before != c.capacity)
            EXPECT_EQ(s.vm().mapPage(), 0) << c.width;
        EXPECT_FALSE(s.engine().isCameraAnimating()) << "a resize refits without animation";
    }
}

TEST(DodorMapScreen, DocksTheInspectorFrom980PointsWhileExploring)
{
    DodorMapScreenFixture s;
    DodorMapViewState &state = s.show({979.5, 700});
    EXPECT_FALSE(state.isInspectorDocked());
    s.vm().centerOn(s.f.ids.p1, false);
    s.settle();
    ASSERT_TRUE(s.vm().exploration());
    EXPECT_FALSE(state.isInspectorDocked()) << "979.5 points is too narrow";
    // Docking needs three things at once: an exploration, at least 980 points of width and the
    // inspector switched on. Only the width was lacking here; the next step takes away the switch.
    state.canvasResized({980, 700});
    EXPECT_TRUE(state.isInspectorDocked());
    state.setShowsInspector(false);
    EXPECT_FALSE(state.isInspectorDocked());
    EXPECT_TRUE(s.engine().isCameraAnimating()) << "undocking refits, eased";
    // The quick response, unlike the 0.75 used for centring on a record.
    EXPECT_DOUBLE_EQ(s.engine().cameraResponse, 0.4);
}

TEST(DodorMapScreen, LoadsOnShowOnRevisionsAndOnActivation)
{
    DodorMapScreenFixture s;
    DodorMapViewState &state = s.show();
    EXPECT_EQ(forcedLoads(s), QList<bool>{false}) << "revision 0: one unforced load";
    state.setRefreshRevision(1);
    s.settle();
    EXPECT_EQ(forcedLoads(s), (QList<bool>{false, true}));
    state.setRefreshRevision(1);
    s.settle();
    EXPECT_EQ(forcedLoads(s).size(), 2) << "the same revision again loads nothing";

    // Leaving the foreground loads nothing; coming back adds one unforced load. The full list at
    // the end would also show a load that was queued here and ran later.
    state.applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(forcedLoads(s).size(), 2);
    state.applicationStateChanged(Qt::ApplicationActive);
    s.settle();
    EXPECT_EQ(forcedLoads(s), (QList<bool>{false, true, false}));
}

TEST(DodorMapScreen, EscapeStepsBackOneRungAtATime)
{
    DodorMapScreenFixture s;
    DodorMapViewState &state = s.show();
    // Keeps the project keys passed to the host in order; an empty optional stands for no project.
    QList<std::optional<QString>> focusRequests;
    state.setHostActions({.focusProject = [&](std::optional<QString> key) { focusRequests.append(key); }});
    s.vm().centerOn(s.f.ids.p1, false);
    s.settle();
    s.vm().centerOn(s.f.ids.t1, false);
    s.settle();
    s.vm().centerOn(s.f.ids.n1, false);
    s.settle();
    s.vm().setSelectedDocumentIds({s.f.ids.n1, s.f.ids.n2, s.f.ids.n3});
    s.settle();
    // The trail is now p1, t1, n1, and the three selected documents add a rung of their own above
    // it.
    ASSERT_EQ(s.vm().trail().size(), 3);

    state.handleEscape();
    s.settle();
    EXPECT_TRUE(s.vm().selectedDocumentIds().isEmpty());
    EXPECT_EQ(s.vm().centerId(), s.f.ids.n1) << "the first Escape only empties the selection";

    state.handleEscape();
    s.settle();
    EXPECT_EQ(s.vm().centerId(), s.f.ids.t1) << "three stops: back to the second";

    // Each Escape drops one stop, so this ends with p1 alone; the next Escape leaves the
    // exploration.
    while (s.vm().trail().size() > 1) {
        state.handleEscape();
        s.settle();
    }
    state.handleEscape();
    s.settle();
    EXPECT_FALSE(s.vm().centerId()) << "one stop: back to the whole dodor";
    ASSERT_FALSE(focusRequests.isEmpty());
    // The last request must carry no key, so that the host gives up its project along with the
    // map.
    EXPECT_EQ(focusRequests.last(), std::nullopt);

    // Selects without centring, which leaves the trail empty and the selected node as the only
    // thing to step back from.
    s.vm().setSelectedNodeId(s.f.ids.p2);
    s.settle();

    state.handleEscape();
    s.settle();
    EXPECT_FALSE(s.vm().selectedNodeId()) << "on the whole dodor Escape clears the selected node";
}

TEST(DodorMapScreen, TheProbeNotificationOpensTheCompactInspectorOnlyUnderItsSwitchInNarrowWindows)
{
    struct Case
    {
        bool probeSwitch;
        double width;
        bool opens;
    };
    // The switch is needed, and so is a width below the 980 points from which the inspector docks:
    // 979 opens it, 980 does not.
    for (const Case c : {Case{false, 800, false}, Case{true, 980, false}, Case{true, 979, true}}) {
        DodorMapScreenFixture s;
        if (c.probeSwitch)
            s.arguments.append(DodorMapViewState::inspectorProbeSwitch);
        DodorMapViewState &state = s.show({c.width, 700});
        s.f.centre.post(DodorMapViewState::openCompactInspectorNotification);
        EXPECT_EQ(state.showCompactInspector(), c.opens) << c.probeSwitch << " " << c.width;
    }
}

TEST(DodorMapScreen, KeepsTheMotionSwitchInThePreferences)
{
    DodorMapScreenFixture s;
    EXPECT_TRUE(s.make().motionEnabled()) << "on by default";
    s.state->setMotionEnabled(false);
    EXPECT_EQ(s.preferences.boolValue(DodorMapViewState::motionEnabledKey), false);
    // A second fixture with its own preferences: the stored value is there before make(), so a new
    // state has to pick it up.
    DodorMapScreenFixture again;
    again.preferences.setBool(DodorMapViewState::motionEnabledKey, false);
    EXPECT_FALSE(again.make().motionEnabled());
}

TEST(DodorMapScreen, ACentreChangeClearsHoverAndShowsTheInspectorAgain)
{
    DodorMapScreenFixture s;
    DodorMapViewState &state = s.show();
    // Puts each value away from what the centre change should leave behind, so that none of the
    // checks holds by default.
    state.setInspectorHoveredNodeIdText(s.f.ids.n1);
    state.setShowsInspector(false);
    state.setShowCompactInspector(true);
    s.engine().emphasisBlend = 1;
    s.vm().centerOn(s.f.ids.p1, false);
    s.settle();
    EXPECT_FALSE(state.inspectorHoveredNodeId());
    EXPECT_TRUE(state.showsInspector());
    EXPECT_FALSE(state.showCompactInspector());
    // The engine is not stepped in this test, so the restarted blend is still at its beginning.
    EXPECT_DOUBLE_EQ(s.engine().emphasisBlend, 0) << "the emphasis restarts";
    EXPECT_DOUBLE_EQ(s.engine().emphasisResponse, 0.75);
}

} // namespace dodor_map_screen
