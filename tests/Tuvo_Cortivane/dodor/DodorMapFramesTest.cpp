/*
 * Checks how often the dodor map ticks and draws, what pauses its motion, and what it passes on to
 * the renderers and to assistive technology. Time is the fixture's virtual clock: a test changes
 * something, lets it settle, advances the clock and compares counters, so the counts do not depend
 * on the speed of the machine. Two counters are kept apart: frameCount() follows the ticks of the
 * frame loop, drawnFrameCount() the frames handed to the canvas. Answers of the data sources are
 * replaced before show(), because show() already loads the map.
 */
#include "DodorMapScreenFixture.h"

#include "DodorMapAccessible.h"
#include "DodorMapPointerCanvas.h"
#include "GalaxyRenderInput.h"
#include "NeuralMapRenderer.h"
#include "dodormap/DodorNetworkRenderer.h"

#include <gtest/gtest.h>

#include <QtGui/QAccessible>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtQuick/QQuickWindow>

#include <chrono>
#include <functional>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace dodor_map_frames {

// The frames the map handed its canvas over `time` of its clock.
quint64 framesDrawnOver(DodorMapScreenFixture &s, const DodorMapViewState &state, std::chrono::milliseconds time)
{
    const quint64 before = state.drawnFrameCount();
    s.f.clock.advance(time);
    return state.drawnFrameCount() - before;
}

// This test reads the ticks, not the drawn frames, so it holds the pace of the loop whether or not
// a tick finds something to draw.
TEST(DodorMapFrames, RunThirtyASecondFifteenWithReduceMotionAndNoneWhileInactive)
{
    struct Case
    {
        const char *name;
        bool reduceMotion;
        bool active;
        bool flightProbe;
        quint64 frames;
    };
    // Over 1000 ms the counts are the rates themselves: 30 normally, 15 with reduced motion, 0
    // while inactive. The flight probe switch outweighs inactivity and brings back the full 30.
    const Case cases[] = {
        {"active", false, true, false, 30},
        {"reduce motion", true, true, false, 15},
        {"inactive", false, false, false, 0},
        {"inactive with the flight probe", false, false, true, 30},
    };
    for (const Case &c : cases) {
        DodorMapScreenFixture s;
        if (c.flightProbe)
            s.arguments.append(DodorMapViewState::flightProbeSwitch);
        s.make().setReduceMotion(c.reduceMotion);
        s.show();
        if (!c.active)
            s.state->applicationStateChanged(Qt::ApplicationInactive);
        const quint64 before = s.state->frameCount();
        s.f.clock.advance(1000ms);
        EXPECT_EQ(s.state->frameCount() - before, c.frames) << c.name;
        // Going inactive stops the ticks but leaves the engine's motion setting alone: both
        // inactive rows still expect motionEnabled to be true.
        EXPECT_EQ(s.engine().motionEnabled, !c.reduceMotion) << c.name;
    }
}

// Thirty ticks a second is a ceiling: a tick in which nothing on the map changed draws nothing, and a map
// that is paused and settled draws no frame at all; any change draws again.
TEST(DodorMapFrames, AStillMapDrawsNoFrameAndEachChangeDrawsAgain)
{
    DodorMapScreenFixture s;
    DodorMapViewState &state = s.show({900, 800});
    s.load();
    s.settle();
    const auto drawnOver = [&](std::chrono::milliseconds time) { return framesDrawnOver(s, state, time); };
    EXPECT_GT(drawnOver(1000ms), 20u) << "the network moves";

    // Lets flights and emphasis end: at most a few seconds of virtual time.
    const auto settleSprings = [&] {
        // The 100 steps cap the wait at 10 seconds of virtual time, so an animation that never
        // ended would show up as drawn frames in the next check instead of hanging the test.
        for (int i = 0; i < 100 && (s.engine().isCameraAnimating() || s.engine().emphasisAnimating); ++i)
            s.f.clock.advance(100ms);
    };
    // Turning the switch off may itself draw, and a flight may still be under way. The frames of
    // both are played out and ignored here, so that the two seconds measured next start from a
    // still map.
    state.setMotionEnabled(false);
    s.settle();
    drawnOver(100ms);
    settleSprings();
    EXPECT_EQ(drawnOver(2000ms), 0u) << "paused and settled";
    EXPECT_TRUE(state.isFrameLoopRunning()) << "the loop still ticks, to see a change at once";

    struct Change
    {
        const char *name;
        std::function<void()> make;
    };
    // The rows build on one another on the same map: the hover must be there before it can end.
    // The pan writes straight into the engine's camera without calling the view state, so the loop
    // has to find that difference by itself at a tick.
    const Change changes[] = {
        {"a hover", [&] { state.setInspectorHoveredNodeIdText(s.f.ids.n1); }},
        {"the hover ends", [&] { state.setInspectorHoveredNodeIdText({}); }},
        {"a search", [&] { s.vm().setSearchQuery(u"Trip"_s); }},
        {"a panel moves", [&] { state.setSurfaceFrames({{u"search"_s, QRectF(10, 10, 300, 44)}}); }},
        {"the appearance", [&] { state.setDark(true); }},
        {"a pan", [&] { s.engine().camera.offset += QPointF(12, 0); }},
    };
    for (const Change &change : changes) {
        // Read before the change is made, so that a frame drawn inside make() counts as well as
        // one drawn by a later tick.
        const quint64 before = state.drawnFrameCount();
        change.make();
        s.settle();
        drawnOver(100ms);
        EXPECT_GE(state.drawnFrameCount() - before, 1u) << change.name;
        settleSprings();
        EXPECT_EQ(drawnOver(1000ms), 0u) << "settled after " << change.name;
    }
}

// The network drifts while someone is at the window; after a while without input it rests and draws nothing
// (the motion switch stays on), and the next input in the window sets it drifting again.
TEST(DodorMapFrames, AMovingMapComesToRestWithoutInputAndDriftsAgainOnTheNext)
{
    DodorMapScreenFixture s;
    QQuickWindow window;
    auto *canvas = new DodorMapCanvas(window.contentItem());
    canvas->setSize({900, 800});
    DodorMapViewState &state = s.show({900, 800});
    // The events below go to the window and not to the state, so the state learns of them through
    // the canvas it is given here, which sits in that window.
    state.setCanvas(canvas);
    s.load();
    s.settle();
    const auto drawnOver = [&](std::chrono::milliseconds time) { return framesDrawnOver(s, state, time); };
    EXPECT_GT(drawnOver(1000ms), 20u) << "the network drifts";
    drawnOver(DodorMapViewState::restAfterInput);
    for (int i = 0; i < 100 && (s.engine().isCameraAnimating() || s.engine().emphasisAnimating); ++i)
        s.f.clock.advance(100ms);
    EXPECT_EQ(drawnOver(3000ms), 0u) << "at rest";
    EXPECT_TRUE(state.motionEnabled());
    EXPECT_TRUE(state.isFrameLoopRunning()) << "the loop still ticks, to see an input at once";

    // sendEvent() delivers at once and does not take ownership, so the event can live on the stack
    // and no event loop has to run. No button is set: plain pointer movement counts as input.
    QMouseEvent moved(QEvent::MouseMove, QPointF(300, 300), QPointF(300, 300), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &moved);
    EXPECT_GT(drawnOver(1000ms), 20u) << "the pointer moved over the window";
    // The map must come to rest again before the key is tried, or the frames that follow could not
    // be credited to the key.
    drawnOver(DodorMapViewState::restAfterInput);
    EXPECT_EQ(drawnOver(1000ms), 0u) << "at rest again";
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s);
    QCoreApplication::sendEvent(&window, &typed);
    EXPECT_GT(drawnOver(1000ms), 20u) << "a key";
    state.setCanvas(nullptr);
}

// A map with nothing on it, or whose dodor could not be read, says so in words and has nothing that moves:
// it draws its first picture and then no frame, with the motion switch on and at rest alike.
TEST(DodorMapFrames, AnEmptyOrFailedMapDrawsNoFrameAfterItsFirst)
{
    for (const bool failed : {false, true}) {
        SCOPED_TRACE(failed ? "failed" : "empty");
        DodorMapScreenFixture s;
        if (failed) {
            // An answer without a value stands for a dodor that could not be read; the other
            // branch gives answers that are present but hold nothing. Both must end in the same
            // stillness.
            s.f.home.answer.reset();
        } else {
            s.f.home.answer = HomeBoard();
            s.f.noteLinks.answer = QList<DodorEntryLink>();
            s.f.boards.clear();
        }
        QQuickWindow window;
        auto *canvas = new DodorMapCanvas(window.contentItem());
        canvas->setSize({900, 800});
        DodorMapViewState &state = s.show({900, 800});
        state.setCanvas(canvas);
        s.load();
        s.settle();
        // Guards the zeros below, which would prove nothing about an empty map if the motion
        // switch were off. The second that follows takes in the first picture and is not counted.
        ASSERT_TRUE(state.motionEnabled());
        framesDrawnOver(s, state, 1000ms);
        EXPECT_EQ(framesDrawnOver(s, state, 2000ms), 0u) << "while the user is at the window";
        framesDrawnOver(s, state, DodorMapViewState::restAfterInput);
        EXPECT_EQ(framesDrawnOver(s, state, 3000ms), 0u) << "at rest";
        // The loop itself sleeps: not even a tick that finds nothing to draw.
        const quint64 ticks = state.frameCount();
        // Ticks are compared here, not drawn frames: a map with nodes keeps its loop running at
        // rest, while this one stops it altogether.
        s.f.clock.advance(3000ms);
        EXPECT_EQ(state.frameCount(), ticks) << "the loop ticks with nothing to draw";
        EXPECT_FALSE(state.isFrameLoopRunning());
        // The next input in the window wakes it; it sleeps again once a tick found nothing new.
        QMouseEvent moved(QEvent::MouseMove, QPointF(300, 300), QPointF(300, 300), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &moved);
        EXPECT_TRUE(state.isFrameLoopRunning()) << "the pointer moved over the window";
        // A loop left awake would add 30 ticks in this second. One to four are accepted, enough to
        // look for a change and fall asleep again.
        s.f.clock.advance(1000ms);
        EXPECT_GT(state.frameCount(), ticks) << "ticking again";
        EXPECT_LT(state.frameCount(), ticks + 5) << "asleep again";
        EXPECT_FALSE(state.isFrameLoopRunning());
        // The clock stands still from here on, so the one new frame comes straight from setDark()
        // while the loop is asleep. Flipping the current value makes the call a real change
        // whichever appearance the map started with.
        const quint64 drawn = state.drawnFrameCount();
        state.setDark(!state.isDark());
        EXPECT_EQ(state.drawnFrameCount(), drawn + 1) << "the new colours are drawn";
    }
}

TEST(DodorMapFrames, MotionPausesWhileCentredHoveredDraggedOrPinched)
{
    DodorMapScreenFixture s;
    DodorMapViewState &state = s.show({900, 800});
    const auto advancesMotion = [&] {
        // Motion counts as advancing only if the engine's motion time grew and the frame input
        // still lets signals animate, so a false result means that at least one of the two
        // stopped.
        const double before = s.engine().motionTime;
        s.f.clock.advance(100ms);
        return s.engine().motionTime > before && state.frameInput().animateSignals;
    };
    EXPECT_TRUE(advancesMotion());

    // Hover, drag and pinch are each lifted before the next begins, so each is shown to pause the
    // map on its own. The true result after the pinch shows that none of them leaves a pause
    // behind.
    state.setInspectorHoveredNodeIdText(s.f.ids.n1);
    EXPECT_FALSE(advancesMotion()) << "a record hovered in the inspector";
    EXPECT_EQ(state.frameInput().hoveredNodeId, s.f.ids.n1);
    state.setInspectorHoveredNodeIdText({});
    state.dragChanged({400, 400}, {420, 400});
    EXPECT_FALSE(advancesMotion()) << "dragging";
    state.dragEnded();
    state.magnifyChanged(1.2);
    EXPECT_FALSE(advancesMotion()) << "pinching";
    state.magnifyEnded();
    EXPECT_TRUE(advancesMotion());
    s.vm().centerOn(s.f.ids.p1, false);
    s.settle();
    EXPECT_FALSE(advancesMotion()) << "centred";
    EXPECT_TRUE(s.engine().motionPaused);

    state.setMotionEnabled(false);
    s.vm().clearSelection();
    s.settle();
    EXPECT_FALSE(advancesMotion()) << "the motion switch is off";
}

TEST(DodorMapFrames, TheFrameInputCarriesSearchSurfacesAndTheFocusedArea)
{
    DodorMapScreenFixture s;
    DodorMapViewState &state = s.show({900, 800});
    // Three spaces are no search at all, while a line break narrows the map although its needle is
    // empty. The query "  Trip " becomes the needle "trip", trimmed and in lower case, and matches
    // one record, n3.
    s.vm().setSearchQuery(u"   "_s);
    EXPECT_FALSE(state.frameInput().searchMatchIDs) << "spaces are no search";
    EXPECT_FALSE(state.frameInput().isNarrowing);
    s.vm().setSearchQuery(u"\n"_s);
    EXPECT_TRUE(state.frameInput().isNarrowing) << "a line break counts as a query";
    EXPECT_EQ(state.frameInput().searchNeedle, QString());
    s.vm().setSearchQuery(u"  Trip "_s);
    EXPECT_EQ(state.frameInput().searchNeedle, u"trip"_s);
    ASSERT_TRUE(state.frameInput().searchMatchIDs);
    EXPECT_EQ(*state.frameInput().searchMatchIDs, QSet<QString>{s.f.ids.n3});

    EXPECT_TRUE(state.frameInput().occludedRects.isEmpty());
    state.setSurfaceFrames({{u"search"_s, QRectF(10, 10, 300, 44)}, {u"camera"_s, QRectF(600, 700, 200, 40)}});
    EXPECT_EQ(state.frameInput().occludedRects.size(), 2);

    ThemeArea area;
    // Four members give three ids: the repeated p1 falls together in the set, and the member
    // without a project appears as "unfiled".
    area.members = {ThemeAreaMember{.projectId = s.f.ids.p1}, ThemeAreaMember{.projectId = s.f.ids.p2},
                    ThemeAreaMember{.projectId = s.f.ids.p1}, ThemeAreaMember{}};
    state.setFocusedArea(area);
    NeuralMapRenderer renderer{DodorNetworkPalette::forColorScheme(ColorAppearance::light), s.state->engine(),
                               state.frameInput()};
    DodorNetworkRenderInput core = renderer.coreInput();
    EXPECT_EQ(core.focusedProjectIDs, (QSet<QString>{s.f.ids.p1, s.f.ids.p2, u"unfiled"_s}));
    EXPECT_FALSE(core.compact);
    EXPECT_EQ(core.occludedRects.size(), 2);
    // The renderer was built before this write and still reports 0.25, so it holds on to the
    // engine and not to a copy of the blend. The engine therefore has to outlive it.
    s.engine().emphasisBlend = 0.25;
    EXPECT_DOUBLE_EQ(renderer.coreInput().emphasisBlend, 0.25) << "read from the engine at draw time";
    state.setFocusedArea(std::nullopt);
    EXPECT_TRUE(NeuralMapRenderer::focusedProjectIds(state.focusedArea()).isEmpty());
}

TEST(DodorMapFrames, NoYouNodeIsDrawnUnderTheEmptyOrFailedState)
{
    enum class Home { loaded, empty, failed };
    struct Case
    {
        Home home;
        bool drawsCentre;
    };
    for (const Case c : {Case{Home::loaded, true}, Case{Home::empty, false}, Case{Home::failed, false}}) {
        SCOPED_TRACE(int(c.home));
        DodorMapScreenFixture s;
        if (c.home == Home::empty) {
            s.f.home.answer = HomeBoard();
            s.f.noteLinks.answer = QList<DodorEntryLink>();
            s.f.boards.clear();
        } else if (c.home == Home::failed) {
            s.f.home.answer.reset();
        }
        DodorMapViewState &state = s.show({900, 700});
        s.load();
        s.settle();
        EXPECT_EQ(state.frameInput().showsCentre, c.drawsCentre);
        const NeuralMapRenderer neural{DodorNetworkPalette::forColorScheme(ColorAppearance::light), s.state->engine(),
                                       state.frameInput()};
        // The last argument measures text: 7 points a character whatever the font, so "Trip" is 28
        // wide and the result does not depend on the fonts installed.
        const DodorNetworkRenderer renderer(DodorNetworkPalette::forColorScheme(ColorAppearance::light), s.engine(),
                                            neural.coreInput(),
                                            [](const QString &title, DodorLabelFont) { return 7.0 * title.size(); });
        // draw() returns the frame as data, so the centre, its discs and its rings can be checked
        // without painting. All three must agree, as a leftover ring would still hint at a node
        // that is not there.
        const DodorNetworkFrame frame = renderer.draw({900, 700});
        EXPECT_EQ(frame.centre.has_value(), c.drawsCentre);
        EXPECT_EQ(frame.centreDiscs.isEmpty(), !c.drawsCentre);
        EXPECT_EQ(frame.centreRings.isEmpty(), !c.drawsCentre);
    }
}

QStringList childNames(QAccessibleInterface *map)
{
    QStringList names;
    for (int i = 0; i < map->childCount(); ++i)
        names.append(map->child(i)->text(QAccessible::Name));
    return names;
}

TEST(DodorMapAccessibility, OffersTheWholeDodorAndOneButtonPerNode)
{
    {
        DodorMapScreenFixture s;
        s.f.home.answer = HomeBoard();
        s.f.boards.clear();
        s.f.noteLinks.answer = QList<DodorEntryLink>();
        DodorMapPointerCanvas canvas;
        canvas.setState(&s.make());
        s.show();
        QAccessibleInterface *map = QAccessible::queryAccessibleInterface(&canvas);
        ASSERT_TRUE(map);
        EXPECT_EQ(map->text(QAccessible::Name), u"Dodor map"_s);
        EXPECT_EQ(childNames(map), QStringList{u"Your whole dodor"_s});
        canvas.setState(nullptr);
    }
    DodorMapScreenFixture s;
    QList<std::optional<QString>> focusRequests;
    DodorMapPointerCanvas canvas;
    canvas.setState(&s.make());
    s.state->setHostActions({.focusProject = [&](std::optional<QString> key) { focusRequests.append(key); }});
    s.show();
    QAccessibleInterface *map = QAccessible::queryAccessibleInterface(&canvas);
    const QList<DodorMapNode> nodes = s.vm().recordGraph().nodes;
    // Child 0 is the whole dodor, so node i of the record graph is child i + 1. The numbering has
    // to follow the graph's order, since the loop below matches names by position.
    ASSERT_EQ(map->childCount(), nodes.size() + 1);
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const DodorMapNode &node = nodes.at(i);
        // A project or theme labelled "Trip" with 3 entries reads "Trip, 3 records"; any other
        // node reads its label and ", record", without a count.
        const QString expected = node.isProject() || node.isTheme()
                                     ? u"%1, %2 records"_s.arg(node.label).arg(node.entryCount)
                                     : node.label + u", record"_s;
        EXPECT_EQ(map->child(int(i) + 1)->text(QAccessible::Name), expected);
        EXPECT_EQ(map->child(int(i) + 1)->role(), QAccessible::Button);
    }
    // indexOf() gives -1 for a node that is not in the list, which the shift by one turns into 0,
    // the whole dodor. The assertion stops the test there before the wrong button is pressed.
    const int p1 = int(nodes.indexOf(*s.vm().node(s.f.ids.p1))) + 1;
    ASSERT_GT(p1, 0);
    map->child(p1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(s.vm().centerId(), s.f.ids.p1);
    EXPECT_EQ(focusRequests.value(0), s.f.ids.p1) << "pressing a project focuses it in the host";
    map->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(s.vm().centerId());
    canvas.setState(nullptr);
}

} // namespace dodor_map_frames
