/*
 * Checks how ForceSimulation::makeInputs turns a map graph into the starting nodes and springs of
 * the simulation. Projects are ranked by entry count and placed on a spiral, children are placed
 * around their parent, and edges become springs that refer to nodes by index. The input nodes keep
 * the order of the graph's list, so the expected values depend on where each node stands in it.
 * One test also feeds the result into a simulation and takes a step.
 */
#include "dodormap/ForceSimulation.h"
#include "support/StableHash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// The default radius of 10 shows up again in the expected spring lengths below, so changing it
// breaks those sums.
DodorMapNode mapNode(const QString &id, DodorMapNode::Kind kind, qint64 entryCount = 0, double displayRadius = 10)
{
    DodorMapNode node;
    node.id = id;
    node.kind = std::move(kind);
    node.entryCount = entryCount;
    node.displayRadius = displayRadius;
    return node;
}

DodorMapEdge mapEdge(const QString &source, const QString &target, DodorMapEdge::Kind kind, double strength = 1)
{
    return DodorMapEdge{source, target, std::move(kind), strength, false};
}

double distance(QPointF a, QPointF b = {})
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

TEST(ForceSimulationInputsTest, ProjectsSeedOnASpiralLargestFirst)
{
    DodorMapGraph graph;
    // The ranks are tie-a 0, tie-b 1, mid 2 and small 3. The list is in another order so that a
    // mix-up of rank and list index would show.
    graph.nodes = {mapNode(u"small"_s, DodorMapNode::Kind::project(), 1),
                   mapNode(u"tie-b"_s, DodorMapNode::Kind::project(), 50),
                   mapNode(u"mid"_s, DodorMapNode::Kind::project(), 16, 30),
                   mapNode(u"tie-a"_s, DodorMapNode::Kind::project(), 50)};
    const ForceSimulation::Inputs inputs = ForceSimulation::makeInputs(graph);
    ASSERT_EQ(inputs.nodes.size(), 4);
    // Made again in this process: the same seeds.
    EXPECT_EQ(ForceSimulation::makeInputs(graph).nodes, inputs.nodes);
    // On equal counts the smaller id ranks first and sits at the origin.
    EXPECT_EQ(inputs.nodes.at(3).position, QPointF(0, 0));
    // From rank 1 on, the expected distances follow 60 + 85 × sqrt(rank): 145, then 180.208 for
    // rank 2 and 207.224 for rank 3. Rank 0 is the exception and sits at the origin.
    EXPECT_NEAR(distance(inputs.nodes.at(1).position), 145, 1e-9);
    EXPECT_NEAR(distance(inputs.nodes.at(2).position), 180.208, 1e-3);
    EXPECT_NEAR(distance(inputs.nodes.at(0).position), 207.224, 1e-3);
    // Rank 1's angle: the golden angle plus its hashed jitter.
    const double angle = 2.3999632297286535 + StableHash::millionths(StableHash::hash(u"tie-b")) * 0.35;
    EXPECT_NEAR(inputs.nodes.at(1).position.x(), 145 * std::cos(angle), 1e-9);
    EXPECT_NEAR(inputs.nodes.at(1).position.y(), 145 * std::sin(angle), 1e-9);

    const SimNode &mid = inputs.nodes.at(2);
    EXPECT_EQ(mid.charge, -2380.0);
    // A project gets its display radius plus 14, here 30 + 14. The other kinds checked in the next
    // test get a margin of 2.
    EXPECT_EQ(mid.collisionRadius, 44.0);
    EXPECT_TRUE(mid.isProject);
    EXPECT_FALSE(mid.isPinned);
    EXPECT_EQ(mid.velocity, QPointF(0, 0));
    EXPECT_EQ(mid.ringRadius, std::nullopt);
}

TEST(ForceSimulationInputsTest, ChildrenSeedAroundAParentSeenEarlierElseAtTheOrigin)
{
    DodorMapGraph graph;
    graph.nodes = {mapNode(u"early-doc"_s, DodorMapNode::Kind::document(u"theme"_s), 0, 6.5),
                   mapNode(u"P"_s, DodorMapNode::Kind::project(), 4, 30),
                   mapNode(u"theme"_s, DodorMapNode::Kind::theme(u"P"_s), 0, 5),
                   mapNode(u"late-doc"_s, DodorMapNode::Kind::document(u"theme"_s), 0, 6.5),
                   mapNode(u"task"_s, DodorMapNode::Kind::task(u"late-doc"_s), 0, 3.5),
                   mapNode(u"orphan"_s, DodorMapNode::Kind::task(u"nowhere"_s), 0, 3.5)};
    const QList<SimNode> nodes = ForceSimulation::makeInputs(graph).nodes;
    // P is the one project and therefore sits at the origin, so the theme's position equals its
    // offset from P: a ring of 30 + 22 = 52 at an angle hashed from the theme's own id.
    const double themeAngle =
        StableHash::millionths(StableHash::hash(u"theme") ^ 0xcc623af8783354e7ULL) * 2 * std::numbers::pi;
    EXPECT_NEAR(nodes.at(2).position.x(), 52 * std::cos(themeAngle), 1e-9);
    EXPECT_NEAR(nodes.at(2).position.y(), 52 * std::sin(themeAngle), 1e-9);
    // Seeded before its folder was: stays at the origin. After: on a ring of 5 + 22 around it.
    EXPECT_EQ(nodes.at(0).position, QPointF(0, 0));
    EXPECT_NEAR(distance(nodes.at(3).position, nodes.at(2).position), 27, 1e-9);
    // The ring grows with the direct parent, here the document's 6.5 + 22.
    EXPECT_NEAR(distance(nodes.at(4).position, nodes.at(3).position), 28.5, 1e-9);
    // A parent id that is not in the graph does not drop the node; it starts at the origin.
    EXPECT_EQ(nodes.at(5).position, QPointF(0, 0));

    const struct
    {
        qsizetype index;
        double charge;
        double collisionRadius;
    } kinds[] = {{2, -140, 7}, {3, -300, 8.5}, {4, -120, 5.5}};
    for (const auto &kind : kinds) {
        EXPECT_EQ(nodes.at(kind.index).charge, kind.charge) << kind.index;
        EXPECT_EQ(nodes.at(kind.index).collisionRadius, kind.collisionRadius) << kind.index;
        EXPECT_FALSE(nodes.at(kind.index).isProject) << kind.index;
    }
}

TEST(ForceSimulationInputsTest, GraphWithoutProjectsStartsEverythingAtTheOrigin)
{
    DodorMapGraph graph;
    graph.nodes = {mapNode(u"t"_s, DodorMapNode::Kind::theme(u"P"_s)), mapNode(u"d"_s, DodorMapNode::Kind::document(u"t"_s))};
    const ForceSimulation::Inputs inputs = ForceSimulation::makeInputs(graph);
    for (const SimNode &node : inputs.nodes)
        EXPECT_EQ(node.position, QPointF(0, 0)) << node.id.toStdString();

    // The simulation's hashed directions take them apart.
    ForceSimulation simulation(inputs.nodes, inputs.springs);
    simulation.step(1.0 / 60);
    // Both nodes start on the same point, where their positions give no direction to push in.
    // Directions taken from the ids separate them within one step.
    EXPECT_GT(distance(*simulation.position(u"t"_s), *simulation.position(u"d"_s)), 1);
}

TEST(ForceSimulationInputsTest, SpringsForRelatedAndParentEdgesOnly)
{
    DodorMapGraph graph;
    // Springs name nodes by their place in this list: P 0, Q 1, a 2, b 3, c 4, d 5, x 6.
    graph.nodes = {mapNode(u"P"_s, DodorMapNode::Kind::project(), 10, 30), mapNode(u"Q"_s, DodorMapNode::Kind::project()),
                   mapNode(u"a"_s, DodorMapNode::Kind::theme(u"P"_s)), mapNode(u"b"_s, DodorMapNode::Kind::theme(u"P"_s)),
                   mapNode(u"c"_s, DodorMapNode::Kind::theme(u"P"_s)), mapNode(u"d"_s, DodorMapNode::Kind::document(u"P"_s)),
                   mapNode(u"x"_s, DodorMapNode::Kind::document(u"lost"_s))};
    graph.edges = {mapEdge(u"P"_s, u"Q"_s, DodorMapEdge::Kind::related(std::nullopt, {}, 2), 0.5),
                   mapEdge(u"a"_s, u"P"_s, DodorMapEdge::Kind::parent()),
                   mapEdge(u"d"_s, u"a"_s, DodorMapEdge::Kind::semantic(0.9, {})),
                   mapEdge(u"b"_s, u"gone"_s, DodorMapEdge::Kind::parent()),
                   mapEdge(u"Q"_s, u"P"_s, DodorMapEdge::Kind::related(0.1, {}, 1), 2.5),
                   mapEdge(u"a"_s, u"x"_s, DodorMapEdge::Kind::parent())};
    const ForceSimulation::Inputs inputs = ForceSimulation::makeInputs(graph);
    // Six edges give four springs, in edge order. The semantic edge makes none, and neither does
    // the parent edge whose target "gone" is not a node.
    ASSERT_EQ(inputs.springs.size(), 4);
    // The edge's strength shortens the rest length, 180 - 0.5 × 90 = 135, and leaves the last
    // value alone: 0.25 for both related edges, 0.9 for both parent edges.
    EXPECT_EQ(inputs.springs.at(0), (SimSpring{0, 1, 135, 0.25}));
    // P has four children (a, b, c, d): sqrt(4) × 11 + 30 + 26.
    EXPECT_EQ(inputs.springs.at(1), (SimSpring{2, 0, 78, 0.9}));
    // Not clamped: a strength above 2 gives a negative rest length.
    EXPECT_EQ(inputs.springs.at(2), (SimSpring{1, 0, 180 - 2.5 * 90, 0.25}));
    // x names no child of its own: a count of 1.
    EXPECT_EQ(inputs.springs.at(3), (SimSpring{2, 6, 11 + 10 + 26, 0.9}));
}
