/*
 * Checks where ConstellationLayout puts each node when a constellation is drawn as a tree around
 * its centre. The layout first gives each ring member one parent, then counts leaves from the
 * outside in, and finally divides the full turn into wedges, placing a node in the middle of its
 * wedge. The radius comes from the ring number alone. Expected points are worked out by hand,
 * starting at -π/2 and going through children in id order.
 */
#include "dodormap/ConstellationLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

DodorMapEdge edge(const QString &source, const QString &target,
                  DodorMapEdge::Kind kind = DodorMapEdge::Kind::parent())
{
    return DodorMapEdge{source, target, std::move(kind), 1.0, false};
}

// Nodes and ring radii stay empty because the layout works from the ids in the rings and the
// edges; distances come from the tuning's treeRadius. The centre is C in each test.
Constellation tree(QList<QStringList> rings, QList<DodorMapEdge> edges)
{
    return Constellation{u"C"_s, std::move(rings), {}, std::move(edges), 0, {}};
}

// atan2 gives angles from -π to π, while wedges start at -π/2, so angles need unwrapping before
// they are compared along a wedge.
double angleOf(QPointF point)
{
    return std::atan2(point.y(), point.x());
}

double radiusOf(QPointF point)
{
    return std::hypot(point.x(), point.y());
}

} // namespace

TEST(ConstellationLayoutTest, EmptyRingLeavesOnlyTheCentre)
{
    const QHash<QString, QPointF> points = ConstellationLayout::positions(tree({{}}, {}));
    EXPECT_EQ(points, (QHash<QString, QPointF>{{u"C"_s, QPointF(0, 0)}}));
}

TEST(ConstellationLayoutTest, ThreeLeavesShareTheTurnEvenlyInIdOrder)
{
    // Listed out of order, and one edge pointing the other way: order and direction play no part.
    const QHash<QString, QPointF> points = ConstellationLayout::positions(
        tree({{u"c"_s, u"a"_s, u"b"_s}}, {edge(u"a"_s, u"C"_s), edge(u"C"_s, u"b"_s), edge(u"c"_s, u"C"_s)}));
    ASSERT_EQ(points.size(), 4);
    // Each leaf gets a third of the turn. The wedge of a runs from -90 to 30 degrees, so a sits at
    // -30 degrees on radius 300: x = 300 * cos(30°) = 259.81 and y = -150.
    EXPECT_NEAR(points.value(u"a"_s).x(), 259.8076, 1e-4);
    EXPECT_NEAR(points.value(u"a"_s).y(), -150, 1e-4);
    EXPECT_NEAR(points.value(u"b"_s).x(), 0, 1e-4);
    EXPECT_NEAR(points.value(u"b"_s).y(), 300, 1e-4);
    EXPECT_NEAR(points.value(u"c"_s).x(), -259.8076, 1e-4);
    EXPECT_NEAR(points.value(u"c"_s).y(), -150, 1e-4);
}

TEST(ConstellationLayoutTest, WedgesFollowLeafCountsAboveTheFloor)
{
    // Parent, semantic and related edges are mixed here, in both directions, because the tree uses
    // a link of any of these kinds.
    const Constellation constellation =
        tree({{u"b"_s, u"a"_s}, {u"a3"_s, u"a1"_s, u"a2"_s}},
             {edge(u"a"_s, u"C"_s), edge(u"b"_s, u"C"_s, DodorMapEdge::Kind::semantic(0.5, {})),
              edge(u"a1"_s, u"a"_s), edge(u"a"_s, u"a2"_s, DodorMapEdge::Kind::related(0.5, {}, 1)),
              edge(u"a3"_s, u"a"_s)});
    ConstellationLayout layout(constellation, ConstellationTuning::standard());
    // A node without children counts as one leaf, so C has the three under a plus b itself.
    EXPECT_EQ(layout.leafCount(u"C"_s), 4);
    EXPECT_EQ(layout.leafCount(u"a"_s), 3);
    EXPECT_EQ(layout.leafCount(u"b"_s), 1);

    const QHash<QString, QPointF> points = ConstellationLayout::positions(constellation);
    EXPECT_EQ(ConstellationLayout::positions(constellation), points);
    // Each of the two children first gets a floor of 0.1 radians. The remaining 2π - 0.2 is shared
    // by leaves, three parts for a and one for b.
    const double first = 0.1 + (2 * std::numbers::pi - 0.2) * 3 / 4;
    const double second = 0.1 + (2 * std::numbers::pi - 0.2) / 4;
    EXPECT_NEAR(first, 4.6624, 1e-4);
    EXPECT_NEAR(second, 1.6208, 1e-4);
    // The middle of a's wedge is -π/2 + 4.6624 / 2 = 0.7604. The two wedges fill the turn, so
    // their middles lie half a turn apart and b is exactly opposite a.
    EXPECT_NEAR(angleOf(points.value(u"a"_s)), 0.7604, 1e-4);
    EXPECT_NEAR(points.value(u"a"_s).x(), 217.37, 1e-2);
    EXPECT_NEAR(points.value(u"a"_s).y(), 206.76, 1e-2);
    EXPECT_NEAR(points.value(u"b"_s).x(), -217.37, 1e-2);
    EXPECT_NEAR(points.value(u"b"_s).y(), -206.76, 1e-2);
    // The leaves lie on radius 560 inside a's wedge, in id order.
    double previous = -std::numbers::pi / 2;
    for (const QString &leaf : {u"a1"_s, u"a2"_s, u"a3"_s}) {
        const QPointF point = points.value(leaf);
        EXPECT_NEAR(radiusOf(point), 560, 1e-9) << leaf.toStdString();
        double angle = angleOf(point);
        // Angles below the start of the wedge belong at its far end, so a full turn is added to
        // keep them increasing along the wedge.
        if (angle < -std::numbers::pi / 2)
            angle += 2 * std::numbers::pi;
        EXPECT_GT(angle, previous) << leaf.toStdString();
        // The wedge of a ends at -1.5708 + 4.6624 = 3.0916; a leaf beyond that would lie in b's
        // part.
        EXPECT_LT(angle, -std::numbers::pi / 2 + first) << leaf.toStdString();
        previous = angle;
    }
}

TEST(ConstellationLayoutTest, ManyChildrenGetEqualWedgesBelowTheFloor)
{
    QStringList ring;
    QList<DodorMapEdge> edges;
    for (int i = 0; i < 100; ++i) {
        ring.append(u"n"_s + QString::number(i).rightJustified(3, u'0'));
        edges.append(edge(ring.last(), u"C"_s));
    }
    const QHash<QString, QPointF> points = ConstellationLayout::positions(tree({ring}, edges));
    // A floor of 0.1 for 100 children would need 10 radians, more than the 6.28 of a full turn, so
    // the floor is dropped and each child gets 0.0628.
    const double step = 2 * std::numbers::pi / 100;
    for (int i = 0; i < 100; ++i) {
        const double mid = -std::numbers::pi / 2 + step * (i + 0.5);
        EXPECT_NEAR(points.value(ring.at(i)).x(), 300 * std::cos(mid), 1e-9) << i;
        EXPECT_NEAR(points.value(ring.at(i)).y(), 300 * std::sin(mid), 1e-9) << i;
    }
}

TEST(ConstellationLayoutTest, ParentIsTheSmallestIdOfTheRingBeforeElseTheCentre)
{
    // x links to b and a of ring 1: it hangs under a, its only child, so it shares a's angle.
    // y links only to z of its own ring: it hangs under the centre, still on radius 560.
    const Constellation constellation = tree({{u"b"_s, u"a"_s}, {u"x"_s, u"y"_s, u"z"_s}},
                                             {edge(u"a"_s, u"C"_s), edge(u"b"_s, u"C"_s), edge(u"x"_s, u"b"_s),
                                              edge(u"a"_s, u"x"_s), edge(u"y"_s, u"z"_s), edge(u"z"_s, u"b"_s),
                                              edge(u"stranger"_s, u"a"_s)});
    const QHash<QString, QPointF> points = ConstellationLayout::positions(constellation);
    // An only child receives its parent's whole wedge, so both middles coincide.
    EXPECT_NEAR(angleOf(points.value(u"x"_s)), angleOf(points.value(u"a"_s)), 1e-12);
    EXPECT_NEAR(radiusOf(points.value(u"x"_s)), 560, 1e-9);
    // y is a child of the centre but listed in the second ring, and the ring decides the distance,
    // not the depth in the tree.
    EXPECT_NEAR(radiusOf(points.value(u"y"_s)), 560, 1e-9);
    // An edge to an id that is in no ring must not create a point.
    EXPECT_FALSE(points.contains(u"stranger"_s));

    ConstellationLayout layout(constellation, ConstellationTuning::standard());
    // The centre's children: a, b (ring 1) and y; a's leaves: x; b's: z.
    EXPECT_EQ(layout.leafCount(u"C"_s), 3);

    // Candidates are the neighbours in the wanted ring, in the order given: x is in ring 2 and
    // nowhere has no number. The smallest id is chosen afterwards, which is why b may still come
    // before a here.
    const QHash<QString, int> ringNumbers{{u"C"_s, 0}, {u"a"_s, 1}, {u"b"_s, 1}, {u"x"_s, 2}};
    EXPECT_EQ(ConstellationLayout::parentCandidates({u"x"_s, u"b"_s, u"nowhere"_s, u"a"_s}, ringNumbers, 1),
              (QStringList{u"b"_s, u"a"_s}));
}

TEST(ConstellationLayoutTest, ACentreListedInARingStaysTheRoot)
{
    // Not something the builder makes, but a hand-made constellation must not loop.
    const QHash<QString, QPointF> points =
        ConstellationLayout::positions(tree({{u"a"_s, u"C"_s}}, {edge(u"a"_s, u"C"_s)}));
    EXPECT_EQ(points.value(u"C"_s), QPointF(0, 0));
    EXPECT_NEAR(radiusOf(points.value(u"a"_s)), 300, 1e-9);
}
