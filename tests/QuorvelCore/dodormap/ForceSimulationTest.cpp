#include "dodormap/ForceSimulation.h"
#include "support/StableHash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

constexpr double frame = 1.0 / 60.0;
constexpr double parked = 0.99 * 0.005;

SimNode disc(const QString &id, QPointF position, double radius = 8, double charge = -300)
{
    SimNode node;
    node.id = id;
    node.position = position;
    node.collisionRadius = radius;
    node.charge = charge;
    return node;
}

// A small map: a hub with spokes, a ring node and a spring pair, all in one.
ForceSimulation smallMap(double alpha = 1.0)
{
    QList<SimNode> nodes{disc(u"hub"_s, {0, 0}, 20, -2200)};
    QList<SimSpring> springs;
    for (int i = 1; i <= 12; ++i) {
        nodes.append(disc(u"spoke"_s + QString::number(i), QPointF(10 * std::cos(i), 10 * std::sin(i))));
        springs.append(SimSpring{i, 0, 60, 0.9});
    }
    SimNode ringNode = disc(u"ring"_s, {0, 0});
    ringNode.ringRadius = 200;
    nodes.append(ringNode);
    return ForceSimulation(nodes, springs, SimTuning::defaultTuning(), alpha);
}

bool sameBits(const QList<SimNode> &x, const QList<SimNode> &y)
{
    if (x.size() != y.size())
        return false;
    for (qsizetype i = 0; i < x.size(); ++i) {
        const double a[4] = {x[i].position.x(), x[i].position.y(), x[i].velocity.x(), x[i].velocity.y()};
        const double b[4] = {y[i].position.x(), y[i].position.y(), y[i].velocity.x(), y[i].velocity.y()};
        if (std::memcmp(a, b, sizeof a) != 0 || x[i].id != y[i].id)
            return false;
    }
    return true;
}

// Runs a scenario twice in this process: the nodes must come out bit for bit the same.
QList<SimNode> repeatable(const std::function<QList<SimNode>()> &scenario)
{
    const QList<SimNode> first = scenario();
    const QList<SimNode> second = scenario();
    EXPECT_TRUE(sameBits(first, second));
    return first;
}

double length(QPointF p)
{
    return std::hypot(p.x(), p.y());
}

} // namespace

TEST(ForceSimulationTest, AlphaReachesTheFloorOnTheHundredAndFortyFifthFrameAndStays)
{
    ForceSimulation empty({}, {});
    for (int i = 1; i <= 144; ++i)
        empty.step(frame);
    EXPECT_GT(empty.alpha(), 0.005);
    EXPECT_FALSE(empty.isSettled());
    empty.step(frame);
    EXPECT_EQ(empty.alpha(), parked);
    EXPECT_TRUE(empty.isSettled());
    for (int i = 0; i < 100; ++i)
        empty.step(frame);
    EXPECT_EQ(empty.alpha(), parked);
    EXPECT_TRUE(empty.nodes().isEmpty());

    // A step that cools to just under the floor parks alpha too.
    ForceSimulation nearlySettled({}, {}, SimTuning::defaultTuning(), 0.00515);
    nearlySettled.step(frame);
    EXPECT_EQ(nearlySettled.alpha(), parked);

    empty.reheat(0.3);
    EXPECT_EQ(empty.alpha(), 0.3);
    empty.reheat(0.1);
    EXPECT_EQ(empty.alpha(), 0.3);
}

TEST(ForceSimulationTest, ClampsTheStepTime)
{
    // A second-long pause counts as 0.05 s.
    const QList<SimNode> longPause = repeatable([] {
        ForceSimulation simulation = smallMap();
        simulation.step(1.0);
        return simulation.nodes();
    });
    ForceSimulation clamped = smallMap();
    clamped.step(0.05);
    EXPECT_TRUE(sameBits(longPause, clamped.nodes()));

    // No time: velocities change, collisions and centring still move nodes, nothing moves by its
    // velocity, and alpha stays.
    for (double dt : {0.0, -1.0}) {
        ForceSimulation still = smallMap(0.8);
        still.step(dt);
        EXPECT_EQ(still.alpha(), 0.8) << dt;
        EXPECT_NE(still.nodes().at(1).velocity, QPointF(0, 0)) << dt;
        // The spokes started inside the hub: only the overlap removal can have moved them out.
        for (int i = 1; i <= 12; ++i) {
            const SimNode &spoke = still.nodes().at(i);
            EXPECT_NE(spoke.position, smallMap().nodes().at(i).position) << dt << " " << i;
        }
    }
}

TEST(ForceSimulationTest, SettledSimulationChangesNothingVelocitiesIncluded)
{
    QList<SimNode> nodes{disc(u"a"_s, {0, 0}), disc(u"b"_s, {1, 0})};
    nodes[0].velocity = QPointF(3, -4);
    ForceSimulation settled(nodes, {SimSpring{0, 1, 50, 0.9}}, SimTuning::defaultTuning(), parked);
    EXPECT_TRUE(settled.isSettled());
    settled.step(frame);
    EXPECT_EQ(settled.nodes(), nodes);
    EXPECT_EQ(settled.alpha(), parked);
}

TEST(ForceSimulationTest, DragOnASettledLayoutMovesNeighboursAtTheHeldWarmth)
{
    const QPointF target(120, 40);
    const QList<SimNode> dragged = repeatable([&] {
        ForceSimulation simulation = smallMap(parked);
        simulation.drag(u"hub"_s, target);
        EXPECT_TRUE(simulation.isPinned(u"hub"_s));
        simulation.step(frame);
        EXPECT_EQ(simulation.alpha(), parked);
        EXPECT_EQ(simulation.position(u"hub"_s), target);
        return simulation.nodes();
    });

    // The same step at alpha 0.06 with the hub fixed there gives the same neighbours.
    ForceSimulation warm = smallMap(0.06);
    warm.pin(u"hub"_s, target);
    warm.step(frame);
    EXPECT_TRUE(sameBits(dragged, warm.nodes()));
    EXPECT_NE(dragged.at(1).position, smallMap().nodes().at(1).position);
}

TEST(ForceSimulationTest, ReleasingADragLeavesTheNodeAndASettledLayoutStops)
{
    ForceSimulation simulation = smallMap(parked);
    simulation.drag(u"hub"_s, QPointF(50, 50));
    simulation.step(frame);
    simulation.drag(u"hub"_s, QPointF(80, 20));
    simulation.step(frame);
    simulation.unpin(u"hub"_s);
    EXPECT_FALSE(simulation.isPinned(u"hub"_s));
    const QList<SimNode> released = simulation.nodes();
    EXPECT_EQ(simulation.position(u"hub"_s), QPointF(80, 20));
    simulation.step(frame);
    EXPECT_EQ(simulation.nodes(), released);

    // A fixed node (pin without target) does not keep a settled layout going either.
    simulation.pin(u"hub"_s, QPointF(0, 0));
    const QList<SimNode> fixed = simulation.nodes();
    simulation.step(frame);
    EXPECT_EQ(simulation.nodes(), fixed);

    // Reheated, the fixed hub still stays put while the rest moves.
    simulation.reheat(0.5);
    simulation.step(frame);
    EXPECT_EQ(simulation.position(u"hub"_s), QPointF(0, 0));
    EXPECT_NE(simulation.nodes().at(1).position, fixed.at(1).position);
}

TEST(ForceSimulationTest, CoincidentNodesRepelAlongTheirHashedDirections)
{
    // No collision radius and no time: only the repulsion acts, and it shows in the velocities.
    const QList<SimNode> nodes = repeatable([] {
        ForceSimulation simulation({disc(u"left"_s, {5, 5}, 0, -300), disc(u"right"_s, {5, 5}, 0, -120)}, {});
        simulation.step(0);
        return simulation.nodes();
    });
    const double toLeft = StableHash::unit(u"left", 1) * 2 * std::numbers::pi;
    const double toRight = StableHash::unit(u"right", 0) * 2 * std::numbers::pi;
    // |F| = 0.1 / 0.01 × |charge| × 0.5, then / 900, × alpha 1, × the velocity decay.
    EXPECT_NEAR(nodes.at(0).velocity.x(), 5 * 120 / 900.0 * 0.68 * std::cos(toLeft), 1e-12);
    EXPECT_NEAR(nodes.at(0).velocity.y(), 5 * 120 / 900.0 * 0.68 * std::sin(toLeft), 1e-12);
    EXPECT_NEAR(nodes.at(1).velocity.x(), 5 * 300 / 900.0 * 0.68 * std::cos(toRight), 1e-12);
    EXPECT_NEAR(nodes.at(1).velocity.y(), 5 * 300 / 900.0 * 0.68 * std::sin(toRight), 1e-12);
}

TEST(ForceSimulationTest, RepulsionSumsEveryOtherNodesChargeOverDistance)
{
    // No radius, no springs, no time: after one step each velocity is the decayed sum over the
    // other nodes of d / |d|² × their charge × -0.5, / 900. A pinned node gets none but still pushes.
    QList<SimNode> nodes{disc(u"a"_s, {0, 0}, 0, -300), disc(u"b"_s, {30, 5}, 0, -2200),
                         disc(u"c"_s, {-12, 40}, 0, -120), disc(u"d"_s, {7, -25}, 0, -140)};
    nodes[3].isPinned = true;
    ForceSimulation simulation(nodes, {});
    simulation.step(0);
    for (qsizetype j = 0; j < nodes.size(); ++j) {
        QPointF force;
        for (qsizetype k = 0; k < nodes.size(); ++k) {
            if (k == j)
                continue;
            const QPointF d = nodes[j].position - nodes[k].position;
            const double q = d.x() * d.x() + d.y() * d.y();
            force += d / q * nodes[k].charge * -0.5;
        }
        const QPointF expected = nodes[j].isPinned ? QPointF() : force / 900 * 0.68;
        EXPECT_DOUBLE_EQ(simulation.nodes().at(j).velocity.x(), expected.x()) << j;
        EXPECT_DOUBLE_EQ(simulation.nodes().at(j).velocity.y(), expected.y()) << j;
    }
}

TEST(ForceSimulationTest, CoincidentDiscsArePushedApartAlongTheHashOfBothIds)
{
    // No charge: the overlap removal alone separates them, to exactly the sum of the radii.
    const QList<SimNode> nodes = repeatable([] {
        ForceSimulation simulation({disc(u"first"_s, {0, 0}, 8, 0), disc(u"second"_s, {0, 0}, 12, 0)}, {});
        simulation.step(frame);
        return simulation.nodes();
    });
    const double theta = StableHash::millionths(StableHash::hash(u"firstsecond")) * 2 * std::numbers::pi;
    const QPointF apart = nodes.at(1).position - nodes.at(0).position;
    EXPECT_NEAR(apart.x(), 20 * std::cos(theta), 1e-9);
    EXPECT_NEAR(apart.y(), 20 * std::sin(theta), 1e-9);
    // Centred on the origin.
    EXPECT_NEAR(nodes.at(0).position.x() + nodes.at(1).position.x(), 0, 1e-12);

    // One pass alone: coincident discs count as one apart, so they end the sum of radii less one apart.
    SimTuning onePass;
    onePass.collisionPasses = 1;
    ForceSimulation single({disc(u"first"_s, {0, 0}, 8, 0), disc(u"second"_s, {0, 0}, 12, 0)}, {}, onePass);
    single.step(frame);
    const QPointF once = *single.position(u"second"_s) - *single.position(u"first"_s);
    EXPECT_NEAR(once.x(), 19 * std::cos(theta), 1e-9);
    EXPECT_NEAR(once.y(), 19 * std::sin(theta), 1e-9);
}

TEST(ForceSimulationTest, RingNodeAtTheOriginIsPulledOutAlongItsHashedDirection)
{
    ForceSimulation simulation({disc(u"orbit"_s, {0, 0}, 0, 0)}, {});
    simulation.setRingRadius(300, u"orbit"_s);
    simulation.step(frame);
    const double theta =
        StableHash::millionths(StableHash::hash(u"orbit") ^ 0x538454127b096493ULL) * 2 * std::numbers::pi;
    const QPointF position = *simulation.position(u"orbit"_s);
    // Pull 0.05 × 300 × alpha 1, decayed, over one frame; the ring node is not recentred.
    EXPECT_NEAR(length(position), 0.05 * 300 * 0.68, 1e-9);
    EXPECT_NEAR(std::atan2(position.y(), position.x()), std::remainder(theta, 2 * std::numbers::pi), 1e-9);

    simulation.clearRingRadii();
    EXPECT_EQ(simulation.nodes().at(0).ringRadius, std::nullopt);
    simulation.setRingRadius(100, u"orbit"_s);
    simulation.setRingRadius(std::nullopt, u"orbit"_s);
    EXPECT_EQ(simulation.nodes().at(0).ringRadius, std::nullopt);
}

TEST(ForceSimulationTest, UnknownIdsAreIgnored)
{
    ForceSimulation simulation = smallMap();
    const QList<SimNode> before = simulation.nodes();
    EXPECT_EQ(simulation.position(u"nobody"_s), std::nullopt);
    EXPECT_EQ(simulation.charge(u"nobody"_s), 0.0);
    EXPECT_EQ(simulation.charge(u"hub"_s), -2200.0);
    EXPECT_FALSE(simulation.isPinned(u"nobody"_s));
    simulation.drag(u"nobody"_s, QPointF(1, 1));
    simulation.pin(u"nobody"_s, QPointF(1, 1));
    simulation.unpin(u"nobody"_s);
    simulation.setRingRadius(10, u"nobody"_s);
    EXPECT_EQ(simulation.nodes(), before);
}

TEST(ForceSimulationTest, RefusesDuplicateIdsAndSpringsOutsideTheNodes)
{
    const QList<SimNode> two{disc(u"a"_s, {0, 0}), disc(u"b"_s, {1, 0})};
    EXPECT_NO_THROW(ForceSimulation(two, {SimSpring{0, 1, 10, 1}}));
    EXPECT_THROW(ForceSimulation({disc(u"a"_s, {0, 0}), disc(u"a"_s, {1, 0})}, {}), ForceSimulationInputError);
    for (const SimSpring &spring : {SimSpring{0, 2, 10, 1}, SimSpring{-1, 1, 10, 1}, SimSpring{2, 0, 10, 1}})
        EXPECT_THROW(ForceSimulation(two, {spring}), ForceSimulationInputError) << spring.a << "-" << spring.b;
}

TEST(ForceSimulationTest, AWholeRunIsBitForBitRepeatableAndSettles)
{
    const QList<SimNode> settled = repeatable([] {
        ForceSimulation simulation = smallMap();
        simulation.drag(u"spoke3"_s, QPointF(-40, 90));
        for (int i = 0; i < 30; ++i)
            simulation.step(frame);
        simulation.unpin(u"spoke3"_s);
        for (int i = 0; i < 400 && !simulation.isSettled(); ++i)
            simulation.step(i % 3 == 0 ? 0.0 : frame);
        EXPECT_TRUE(simulation.isSettled());
        return simulation.nodes();
    });
    // The ring node ends near its ring; spokes stay outside the hub.
    EXPECT_NEAR(length(settled.last().position), 200, 20);
    for (int i = 1; i <= 12; ++i)
        EXPECT_GT(length(settled.at(i).position - settled.at(0).position), 27.9) << i;
}
