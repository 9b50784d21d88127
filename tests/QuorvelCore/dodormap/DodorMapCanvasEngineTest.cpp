/*
 * Tests the pan-and-zoom camera on its own, then the canvas engine that steps it along with a
 * motion clock, an emphasis blend, cached graph tables and hit testing. Time is passed in: step()
 * takes an absolute time in seconds and advances by the difference from the previous call, so the
 * animation tests make one priming step before they start anything. Graph tests load nodes through
 * setGraph, then write positions and hit regions straight into the engine's public members, which
 * position, hitTest and nodeNear read.
 */
#include "dodormap/DodorMapCamera.h"
#include "dodormap/DodorMapCanvasEngine.h"
#include "dodormap/DodorMapGraph.h"

#include <gtest/gtest.h>

#include <QtCore/QLineF>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// About 0.0167 s, which is below the 0.05 s that a single step may add to motionTime, so a
// simulated frame is not cut short by that cap.
constexpr double engineFrame = 1.0 / 60.0;

// The id doubles as the label, so tests that search or compare labels overwrite the label
// afterwards.
DodorMapNode engineNode(const QString &id, DodorMapNode::Kind kind = DodorMapNode::Kind::project())
{
    DodorMapNode node;
    node.id = id;
    node.kind = std::move(kind);
    node.label = id;
    return node;
}

// The ends are plain ids that are not checked against any node list, which lets tests build loops
// and edges to ids that are no node.
DodorMapEdge engineEdge(const QString &source, const QString &target)
{
    return DodorMapEdge{source, target, DodorMapEdge::Kind::parent(), 1.0, false};
}

// Steps at 60 per second until the predicate holds or ten seconds pass; returns the seconds taken.
template<typename Done>
double stepUntil(DodorMapCanvasEngine &engine, double &now, Done done)
{
    // The predicate runs before every step, once even before the first, so a lambda that records
    // state also sees the starting values, and a condition that already holds returns 0. Because
    // now is a reference, the caller's clock carries on from where the animation ended. A run that
    // times out returns about 10, which fails the upper bounds the callers check.
    const double start = now;
    while (!done() && now - start < 10) {
        now += engineFrame;
        engine.step(now);
    }
    return now - start;
}

} // namespace

TEST(DodorMapCameraTest, FitFillsTheViewAndIgnoresEmptyRectangles)
{
    DodorMapCamera camera;
    // The padding comes off both sides, leaving 360 by 260. The width allows 360 / 100 = 3.6 and
    // the height 260 / 50 = 5.2, and the smaller one wins so that both dimensions fit. The offset
    // is the negated centre times the scale: (10, 20) gives (-36, -72).
    camera.fit(QRectF(10 - 50, 20 - 25, 100, 50), QSizeF(400, 300), 20);
    EXPECT_DOUBLE_EQ(camera.scale, 3.6);
    EXPECT_DOUBLE_EQ(camera.offset.x(), -36);
    EXPECT_DOUBLE_EQ(camera.offset.y(), -72);
    // The rectangle's centre lands at the view centre.
    const QPointF centre = camera.screenPoint({10, 20}, QSizeF(400, 300));
    EXPECT_NEAR(centre.x(), 200, 1e-9);
    EXPECT_NEAR(centre.y(), 150, 1e-9);

    // Each case has one zero or negative dimension, in the rectangle or in the view, from which no
    // usable scale can be derived.
    struct Case { QRectF rect; QSizeF size; };
    const Case ignored[] = {
        {QRectF(0, 0, 0, 50), QSizeF(400, 300)},
        {QRectF(0, 0, 100, -1), QSizeF(400, 300)},
        {QRectF(0, 0, 100, 50), QSizeF(0, 300)},
        {QRectF(0, 0, 100, 50), QSizeF(400, -2)},
    };
    for (const Case &c : ignored) {
        // Scale 2 and offset (5, 6) make both a wrong fit and a reset to the defaults show up as a
        // difference.
        DodorMapCamera untouched{2, {5, 6}};
        untouched.fit(c.rect, c.size, 20);
        EXPECT_EQ(untouched, (DodorMapCamera{2, {5, 6}}));
    }

    // A tiny rectangle fits at the upper limit, a huge one at the lower.
    camera.fit(QRectF(0, 0, 1, 1), QSizeF(400, 300), 20);
    // The padded height would allow a scale of 260 here; it is cut to 5.
    EXPECT_DOUBLE_EQ(camera.scale, 5);
    camera.fit(QRectF(0, 0, 1e6, 1e6), QSizeF(400, 300), 20);
    EXPECT_DOUBLE_EQ(camera.scale, 0.06);
}

TEST(DodorMapCameraTest, ZoomClampsAndKeepsTheAnchoredWorldPoint)
{
    const QSizeF size(800, 600);
    const QPointF anchor(620, 140);
    struct Case { double factor; double scale; };
    // The first two factors overshoot the limits. The anchor must hold there as well, so the
    // offset has to be worked out from the clamped scale and not from the requested factor.
    const Case cases[] = {{100, 5}, {0.001, 0.06}, {2, 2}, {0.5, 0.5}};
    for (const Case &c : cases) {
        DodorMapCamera camera{1, {30, -40}};
        // The anchor is (220, -160) from the view centre. Less the offset (30, -40) and at scale
        // 1, that is world point (190, -120). After zooming by 2, the offset has to be (-160, 80)
        // for the same world point to stay under the anchor.
        const QPointF before = camera.worldPoint(anchor, size);
        camera.zoom(c.factor, anchor, size);
        EXPECT_DOUBLE_EQ(camera.scale, c.scale) << c.factor;
        const QPointF after = camera.worldPoint(anchor, size);
        EXPECT_NEAR(after.x(), before.x(), 1e-9) << c.factor;
        EXPECT_NEAR(after.y(), before.y(), 1e-9) << c.factor;
    }

    // worldPoint and screenPoint must be inverses of each other at a scale and offset that are not
    // the defaults.
    DodorMapCamera camera{1.7, {12, 9}};
    const QPointF world = camera.worldPoint(camera.screenPoint({-3, 44}, size), size);
    EXPECT_NEAR(world.x(), -3, 1e-9);
    EXPECT_NEAR(world.y(), 44, 1e-9);
}

TEST(DodorMapCanvasEngineTest, StartsAtItsDefaults)
{
    const DodorMapCanvasEngine engine;
    EXPECT_EQ(engine.camera, DodorMapCamera{});
    EXPECT_FALSE(engine.cameraTarget);
    EXPECT_DOUBLE_EQ(engine.cameraResponse, 0.4);
    EXPECT_FALSE(engine.lastFrame);
    EXPECT_TRUE(engine.motionEnabled);
    EXPECT_FALSE(engine.motionPaused);
    EXPECT_FALSE(engine.isNeural);
    // The blend rests at 1, its finished value; startEmphasis is what takes it back to 0.
    EXPECT_DOUBLE_EQ(engine.emphasisBlend, 1);
    EXPECT_DOUBLE_EQ(engine.emphasisResponse, 0.75);
    EXPECT_FALSE(engine.emphasisAnimating);
    EXPECT_FALSE(engine.isCameraAnimating());
}

TEST(DodorMapCanvasEngineTest, StepClampsTheFrameTime)
{
    DodorMapCanvasEngine engine;
    engine.step(100);
    EXPECT_DOUBLE_EQ(engine.motionTime, 0); // the first step has no previous frame
    // A gap of 2 s counts as 0.05 s, so a stalled display does not make the motion jump.
    engine.step(102);
    EXPECT_DOUBLE_EQ(engine.motionTime, 0.05);
    engine.step(101); // backwards
    EXPECT_DOUBLE_EQ(engine.motionTime, 0.05);
    engine.step(std::nan(""));
    EXPECT_DOUBLE_EQ(engine.motionTime, 0.05);
    engine.step(101.01); // the frame after an undefined one has no usable previous time either
    EXPECT_DOUBLE_EQ(engine.motionTime, 0.05);
    engine.step(101.02);
    EXPECT_NEAR(engine.motionTime, 0.06, 1e-12);

    // Either flag alone holds motionTime, yet lastFrame keeps following the calls. If it stood
    // still, the first frame after resuming would also count the time spent on hold.
    engine.motionPaused = true;
    engine.step(101.03);
    engine.motionPaused = false;
    engine.motionEnabled = false;
    engine.step(101.04);
    EXPECT_NEAR(engine.motionTime, 0.06, 1e-12);
    EXPECT_DOUBLE_EQ(*engine.lastFrame, 101.04);
}

TEST(DodorMapCanvasEngineTest, CameraFlightEndsExactlyOnTarget)
{
    DodorMapCanvasEngine engine;
    double now = 0;
    engine.step(now);

    // Toward where it already is: done on the first step.
    engine.animateCamera(engine.camera, 0.4);
    now += engineFrame;
    engine.step(now);
    EXPECT_FALSE(engine.isCameraAnimating());

    // 1,000 world units away at five times the scale.
    const DodorMapCamera target{5, {-5 * 1000, 0}};
    engine.animateCamera(target, 0.4);
    double lastScale = engine.camera.scale;
    bool scaleMonotonic = true;
    const double seconds = stepUntil(engine, now, [&] {
        // The tolerance of 1e-12 forgives rounding between frames, but not a visible dip in the
        // zoom.
        scaleMonotonic = scaleMonotonic && engine.camera.scale >= lastScale - 1e-12;
        lastScale = engine.camera.scale;
        return !engine.isCameraAnimating();
    });
    EXPECT_GT(seconds, 0.9);
    EXPECT_LT(seconds, 1.4);
    EXPECT_TRUE(scaleMonotonic);
    // Arrival has to put the camera on the target and clear the velocity, since a leftover
    // velocity would carry over into the next flight.
    EXPECT_EQ(engine.camera, target);
    EXPECT_EQ(engine.cameraVelocity, DodorMapCameraVelocity{});
}

TEST(DodorMapCanvasEngineTest, RetargetKeepsTheVelocityAndStopZeroesIt)
{
    DodorMapCanvasEngine engine;
    double now = 0;
    engine.step(now);
    engine.animateCamera(DodorMapCamera{2, {-400, 0}}, 0.4);
    // Five frames are about 0.08 s, early enough in the flight that the camera is still moving
    // when it is retargeted.
    for (int i = 0; i < 5; ++i) {
        now += engineFrame;
        engine.step(now);
    }
    const DodorMapCameraVelocity moving = engine.cameraVelocity;
    const DodorMapCamera at = engine.camera;
    EXPECT_GT(moving.length(), 0.01);

    // A new target replaces the goal and the response but neither the camera nor its velocity, so
    // a redirected flight bends instead of jerking.
    engine.animateCamera(DodorMapCamera{1, {300, 300}}, 0.6);
    EXPECT_EQ(engine.cameraVelocity, moving);
    EXPECT_EQ(engine.camera, at);
    EXPECT_DOUBLE_EQ(engine.cameraResponse, 0.6);

    engine.stopCamera();
    EXPECT_FALSE(engine.isCameraAnimating());
    EXPECT_EQ(engine.cameraVelocity, DodorMapCameraVelocity{});
    EXPECT_EQ(engine.camera, at);
    // One more step shows that stopping also dropped the target; otherwise the camera would start
    // moving again from rest.
    now += engineFrame;
    engine.step(now);
    EXPECT_EQ(engine.camera, at);
}

TEST(DodorMapCanvasEngineTest, EmphasisRisesToExactlyOneWithoutOvershoot)
{
    DodorMapCanvasEngine engine;
    double now = 0;
    engine.step(now);
    engine.startEmphasis(0.75);
    EXPECT_DOUBLE_EQ(engine.emphasisBlend, 0);
    EXPECT_TRUE(engine.emphasisAnimating);

    double last = 0;
    bool rising = true;
    bool bounded = true;
    const double seconds = stepUntil(engine, now, [&] {
        // Checked on every frame because an overshoot in the middle would not show in the final
        // value.
        rising = rising && engine.emphasisBlend >= last;
        bounded = bounded && engine.emphasisBlend <= 1;
        last = engine.emphasisBlend;
        return !engine.emphasisAnimating;
    });
    EXPECT_TRUE(rising);
    EXPECT_TRUE(bounded);
    EXPECT_GT(seconds, 0.9);
    EXPECT_LT(seconds, 1.6);
    // An exact comparison: the blend must be set to 1 at the end, as merely approaching it would
    // leave emphasisAnimating on or the value slightly short.
    EXPECT_EQ(engine.emphasisBlend, 1.0);
    EXPECT_EQ(engine.emphasisVelocity, 0.0);
}

TEST(DodorMapCanvasEngineTest, SetGraphRebuildsCachesOnlyForAChangedGraph)
{
    DodorMapCanvasEngine engine;
    DodorMapGraph graph;
    graph.nodes = {engineNode(u"A"_s), engineNode(u"B"_s, DodorMapNode::Kind::theme(u"A"_s)), engineNode(u""_s)};
    graph.edges = {engineEdge(u"B"_s, u"A"_s)};
    engine.setGraph(graph);
    EXPECT_EQ(engine.adjacency.value(u"A"_s), QSet<QString>{u"B"_s});
    EXPECT_EQ(engine.adjacency.value(u"B"_s), QSet<QString>{u"A"_s});
    EXPECT_NEAR(engine.phases.value(u""_s), 61795.0 / 100003.0 * 2 * std::numbers::pi, 1e-12);
    EXPECT_EQ(engine.nodeIndex.size(), 3);

    // These entries are planted by hand, and the litNodeIds call below fills its cache, so that
    // the next two setGraph calls reveal whether they cleared anything.
    engine.hitRegions.insert(u"A"_s, QRectF(0, 0, 4, 4));
    engine.labelHitRegions.append({u"B"_s, QRectF(0, 0, 9, 3)});
    (void)engine.litNodeIds(u"a"_s, graph.nodes);
    // An equal graph must be a no-op, because clearing the regions would leave nothing to hit
    // until they are filled again.
    engine.setGraph(graph);
    EXPECT_EQ(engine.hitRegions.size(), 1);
    EXPECT_EQ(engine.labelHitRegions.size(), 1);
    EXPECT_EQ(engine.localLitNeedle, u"a"_s);

    DodorMapGraph changed = graph;
    // A different label is enough to count as a change, even with the same ids and edges.
    changed.nodes[0].label = u"Renamed"_s;
    engine.positions.insert(u"A"_s, {1, 2});
    engine.setGraph(changed);
    EXPECT_TRUE(engine.hitRegions.isEmpty());
    EXPECT_TRUE(engine.labelHitRegions.isEmpty());
    EXPECT_FALSE(engine.localLitNeedle);
    EXPECT_EQ(engine.nodeIndex.value(u"A"_s).label, u"Renamed"_s);
    EXPECT_EQ(engine.positions.size(), 1); // positions belong to the screen

    // Of repeated ids the first node is indexed.
    DodorMapGraph repeated;
    DodorMapNode first = engineNode(u"X"_s);
    first.label = u"first"_s;
    DodorMapNode second = engineNode(u"X"_s);
    second.label = u"second"_s;
    repeated.nodes = {first, second};
    engine.setGraph(repeated);
    EXPECT_EQ(engine.nodeIndex.value(u"X"_s).label, u"first"_s);
}

// A graph following another leaves the tables a fresh engine would build: nothing stale from the first.
TEST(DodorMapCanvasEngineTest, ANewGraphLeavesNoStaleTableEntries)
{
    // Neighbour sets of this graph: A has B, B has A and C, C has B and D, D has C.
    DodorMapGraph base;
    base.nodes = {engineNode(u"A"_s), engineNode(u"B"_s, DodorMapNode::Kind::theme(u"A"_s)),
                  engineNode(u"C"_s, DodorMapNode::Kind::document(u"B"_s)), engineNode(u"D"_s)};
    base.edges = {engineEdge(u"B"_s, u"A"_s), engineEdge(u"C"_s, u"B"_s), engineEdge(u"C"_s, u"D"_s)};

    struct Case
    {
        const char *name;
        DodorMapGraph next;
    };
    std::vector<Case> cases;
    {
        DodorMapGraph next = base; // a node and its edge gone
        next.nodes.removeLast();
        next.edges.removeLast();
        cases.push_back({"node removed", next});
    }
    {
        DodorMapGraph next = base; // C's link moves from D to A; B's set keeps its size
        // The edge count stays at 3 and C still has two neighbours, but they change from B and D
        // to B and A. An update that compared only sizes would miss it.
        next.edges[2] = engineEdge(u"C"_s, u"A"_s);
        cases.push_back({"edge moved", next});
    }
    {
        DodorMapGraph next = base; // an edge to an id that is no node, a repeated edge, a loop
        next.edges.append({engineEdge(u"D"_s, u"ghost"_s), engineEdge(u"C"_s, u"B"_s), engineEdge(u"A"_s, u"A"_s)});
        next.nodes[3].label = u"Renamed"_s;
        cases.push_back({"ghost end, repeats, loop", next});
    }
    {
        DodorMapGraph next; // a repeated id whose first node changes
        // B was a theme in the base graph and its first node is now a project, so the index must
        // take the new first node and ignore the later theme. C, D and all links disappear as
        // well.
        next.nodes = {engineNode(u"B"_s), engineNode(u"A"_s), engineNode(u"B"_s, DodorMapNode::Kind::theme(u"A"_s))};
        cases.push_back({"repeated id, no edges", next});
    }
    for (const Case &c : cases) {
        DodorMapCanvasEngine updated;
        updated.setGraph(base);
        updated.setGraph(c.next);
        // The fresh engine defines the expected tables, so the cases need not spell out how loops
        // or ends without a node are stored.
        DodorMapCanvasEngine fresh;
        fresh.setGraph(c.next);
        EXPECT_EQ(updated.nodeIndex, fresh.nodeIndex) << c.name;
        EXPECT_EQ(updated.adjacency, fresh.adjacency) << c.name;
        EXPECT_EQ(updated.phases, fresh.phases) << c.name;
    }
}

TEST(DodorMapCanvasEngineTest, NeuralDriftStaysWithinItsBounds)
{
    DodorMapCanvasEngine engine;
    DodorMapGraph graph;
    graph.nodes = {engineNode(u"p"_s), engineNode(u"d"_s, DodorMapNode::Kind::document(u"p"_s))};
    engine.setGraph(graph);
    // "loose" has a position but no node in the graph, which makes it an id the index cannot
    // resolve to a kind.
    engine.positions = {{u"p"_s, {10, 10}}, {u"d"_s, {-5, 7}}, {u"loose"_s, {0, 0}}};

    EXPECT_EQ(engine.position(u"p"_s), QPointF(10, 10));
    EXPECT_FALSE(engine.position(u"missing"_s));

    engine.isNeural = true;
    double largest[3] = {0, 0, 0};
    const QString ids[3] = {u"p"_s, u"d"_s, u"loose"_s};
    double now = 0;
    engine.step(now);
    // 3000 steps of 0.05 s, the most a step may count, cover 150 s of motion. That is long enough
    // for each id to come within 0.01 of its full swing, which the lower bounds below rely on.
    for (int i = 0; i < 3000; ++i) {
        now += 0.05;
        engine.step(now);
        for (int k = 0; k < 3; ++k) {
            // The drift is added when a position is read; the stored position stays the
            // undisturbed base to measure from.
            const QPointF shift = *engine.position(ids[k]) - engine.positions[ids[k]];
            largest[k] = std::max({largest[k], std::abs(shift.x()), std::abs(shift.y())});
        }
    }
    // Each axis swings by the amplitude: 1.2 for a project, 3.4 for the rest (unindexed ids too).
    EXPECT_LE(largest[0], 1.2 + 1e-9);
    EXPECT_GT(largest[0], 1.19);
    EXPECT_LE(largest[1], 3.4 + 1e-9);
    EXPECT_GT(largest[1], 3.39);
    EXPECT_LE(largest[2], 3.4 + 1e-9);
    EXPECT_GT(largest[2], 3.39);

    // A held clock freezes the drift.
    const QPointF held = *engine.position(u"d"_s);
    engine.motionPaused = true;
    engine.step(now + 0.05);
    EXPECT_EQ(*engine.position(u"d"_s), held);
}

TEST(DodorMapCanvasEngineTest, HitTestPrefersPlatesThenTheNearestDisc)
{
    DodorMapCanvasEngine engine;
    DodorMapGraph graph;
    graph.nodes = {engineNode(u"a"_s), engineNode(u"b"_s), engineNode(u"c"_s), engineNode(u"far"_s)};
    engine.setGraph(graph);
    // All three regions cover the same square, so the distance to the drawn position has to
    // decide. For (8, 1) that is about 2.2 to b, 8.1 to a and 18 to c.
    engine.positions = {{u"a"_s, {0, 0}}, {u"b"_s, {10, 0}}, {u"c"_s, {-10, 0}}};
    engine.hitRegions = {{u"a"_s, QRectF(-20, -20, 40, 40)},
                         {u"b"_s, QRectF(-20, -20, 40, 40)},
                         {u"c"_s, QRectF(-20, -20, 40, 40)},
                         {u"far"_s, QRectF(500, 500, 10, 10)}};

    struct Case { QPointF point; QString expected; };
    const Case cases[] = {
        {{8, 1}, u"b"_s},    // nearest drawn position
        {{-7, 0}, u"c"_s},
        {{5, 0}, u"a"_s},    // a and b equally near: the earlier in the graph
        {{-5, 0}, u"a"_s},   // a and c tie too
        {{300, 0}, {}},      // inside no region
        {{505, 505}, u"far"_s}, // no position counts as the origin; still the only candidate
    };
    for (const Case &c : cases) {
        const auto hit = engine.hitTest(c.point);
        // A miss becomes an empty string, which none of the node ids here equals.
        EXPECT_EQ(hit ? hit->id : QString(), c.expected) << c.point.x() << ',' << c.point.y();
    }

    // Plates win over discs; of overlapping plates the first placed; a plate of an unknown id stops the search.
    engine.labelHitRegions = {{u"c"_s, QRectF(0, 0, 20, 5)}, {u"b"_s, QRectF(0, 0, 20, 5)},
                              {u"gone"_s, QRectF(-40, -40, 10, 10)}};
    // This point gave b when only discs were present; c's plate now wins although c is the
    // farthest of the three discs.
    EXPECT_EQ(engine.hitTest({8, 1})->id, u"c"_s);
    EXPECT_FALSE(engine.hitTest({-35, -35}));
    // y = -1 lies just above the plates, so the search falls through to the discs and b is nearest
    // again.
    EXPECT_EQ(engine.hitTest({8, -1})->id, u"b"_s);
}

TEST(DodorMapCanvasEngineTest, NodeNearFiltersByKindAndScale)
{
    const QSizeF size(200, 200);
    DodorMapCanvasEngine engine;
    DodorMapGraph graph;
    graph.nodes = {engineNode(u"project"_s), engineNode(u"theme"_s, DodorMapNode::Kind::theme(u"project"_s)),
                   engineNode(u"doc"_s, DodorMapNode::Kind::document(u"theme"_s)),
                   engineNode(u"task"_s, DodorMapNode::Kind::task(u"doc"_s))};
    engine.setGraph(graph);

    struct Case { double scale; QString kindHere; bool found; };
    // Themes can be found from scale 0.42 and documents from 0.9, both inclusive. A project is
    // found even at the lowest scale, and a task's disc is not found even at the highest.
    const Case cases[] = {
        {0.06, u"project"_s, true}, {0.41, u"theme"_s, false}, {0.42, u"theme"_s, true},
        {0.89, u"doc"_s, false},    {0.9, u"doc"_s, true},     {5, u"task"_s, false},
    };
    for (const Case &c : cases) {
        // Only one node is laid out, at the world origin: the view centre.
        engine.positions = {{c.kindHere, {0, 0}}};
        engine.camera = DodorMapCamera{c.scale, {}};
        // The point is 10 view points from the node, well inside the reach, so the kind and scale
        // alone decide the result.
        const auto near = engine.nodeNear({110, 100}, size);
        EXPECT_EQ(near.has_value(), c.found) << c.kindHere.toStdString() << " at " << c.scale;
    }

    // Within 22 view points, nearest first, ties to the earlier node.
    engine.camera = DodorMapCamera{2, {}};
    engine.positions = {{u"project"_s, {0, 0}}, {u"theme"_s, {10, 0}}, {u"doc"_s, {5, 0}}};
    // Distances are measured on screen. At scale 2 the project, document and theme are drawn at x
    // = 100, 110 and 120, so x = 122 is 2 away from the theme.
    EXPECT_EQ(engine.nodeNear({100 + 22, 100}, size)->id, u"theme"_s);
    EXPECT_EQ(engine.nodeNear({100 + 10, 100}, size)->id, u"doc"_s);
    // x = 105 is 5 away from both the project and the document, and the project comes first in the
    // graph.
    EXPECT_EQ(engine.nodeNear({100 + 5, 100}, size)->id, u"project"_s);
    EXPECT_FALSE(engine.nodeNear({100 - 23, 100}, size));

    // A plate is tested without the kind filter, so the task can be picked here though it has no
    // position. Plates are in world units: (-55, -55) maps to (-10, -10) on screen, which nodeNear
    // has to convert back.
    engine.labelHitRegions = {{u"task"_s, QRectF(-60, -60, 10, 10)}};
    EXPECT_EQ(engine.nodeNear(engine.camera.screenPoint({-55, -55}, size), size)->id, u"task"_s);
}

TEST(DodorMapCanvasEngineTest, LitNodeIdsAreCachedPerNeedle)
{
    DodorMapCanvasEngine engine;
    DodorMapNode doc = engineNode(u"doc"_s, DodorMapNode::Kind::document(u"theme"_s));
    doc.label = u"Quarterly Plan"_s;
    doc.projectId = u"proj"_s;
    DodorMapNode note = engineNode(u"note"_s, DodorMapNode::Kind::document(u"proj2"_s));
    note.label = u"Other"_s;
    note.snippet = u"Budget NOTES"_s;
    DodorMapNode ranked = engineNode(u"ranked"_s, DodorMapNode::Kind::task(u"doc"_s));
    ranked.label = u"nothing alike"_s;
    // A node with a search rank is lit for needles its text does not contain, and it lights its
    // parent "doc" too. That is why both appear in the "Plan" case, where no text matches.
    ranked.searchRank = 3;
    const QList<DodorMapNode> nodes{doc, note, ranked};

    struct Case { QString needle; QSet<QString> lit; };
    const Case cases[] = {
        {u"plan"_s, {u"doc"_s, u"theme"_s, u"proj"_s, u"ranked"_s}},
        {u"Plan"_s, {u"ranked"_s, u"doc"_s}}, // the needle is compared as given with the lowercased text
        {u"budget notes"_s, {u"note"_s, u"proj2"_s, u"ranked"_s, u"doc"_s}},
        {u"other budget"_s, {u"note"_s, u"proj2"_s, u"ranked"_s, u"doc"_s}}, // label and snippet joined by a space
        {u""_s, {}},
    };
    for (const Case &c : cases) {
        // A new engine for each case keeps the answer cached for one needle from affecting the
        // next.
        DodorMapCanvasEngine fresh;
        EXPECT_EQ(fresh.litNodeIds(c.needle, nodes), c.lit) << c.needle.toStdString();
    }

    const QSet<QString> first = engine.litNodeIds(u"plan"_s, nodes);
    // Recomputing over an empty list would give an empty set, so getting the first answer back
    // proves that the cache looks at the needle and not at the nodes. New nodes therefore need a
    // setGraph with a changed graph to drop it.
    EXPECT_EQ(engine.litNodeIds(u"plan"_s, {}), first); // same needle: the cached answer
    EXPECT_TRUE(engine.litNodeIds(u"zzz"_s, {}).isEmpty());
    EXPECT_EQ(engine.localLitNeedle, u"zzz"_s);
}
