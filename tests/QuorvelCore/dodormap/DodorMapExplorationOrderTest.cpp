/*
 * Tests the rules that put exploration nodes and edges in order, the filters that select edges
 * around a centre, and the functions that turn search hits and rings into points. Small builders
 * make edges and nodes with just the fields a rule reads, and ids() reduces results to id lists so
 * that whole orders can be compared at once. The orderings are plain less-than predicates run
 * through a stable sort, so items a rule holds equal stay in input order, and some cases depend on
 * that.
 */
#include "dodormap/DodorMapExploration.h"
#include "dodormap/EntryLinkIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace dodor_exploration_order {

using X = DodorMapExploration;

// The strength goes into both the kind and the edge's own field, so the two agree whichever one a
// rule reads.
DodorMapEdge edge(const QString &source, const QString &target, double strength = 0.5)
{
    return DodorMapEdge{source, target, DodorMapEdge::Kind::semantic(strength, {}), strength, false};
}

DodorMapNode node(const QString &id, qint64 entryCount = 0, std::optional<QDateTime> timestamp = {},
                  std::optional<int> rank = {}, std::optional<QString> projectId = {})
{
    DodorMapNode made;
    made.id = id;
    made.kind = DodorMapNode::Kind::document(u"t"_s);
    made.entryCount = entryCount;
    made.timestamp = std::move(timestamp);
    made.searchRank = rank;
    made.projectId = std::move(projectId);
    return made;
}

// The kind stays at its default, which searchHitPositions below treats as the head of a column,
// unlike the documents that node() makes.
DodorMapNode project(const QString &id)
{
    DodorMapNode made;
    made.id = id;
    return made;
}

QStringList ids(const QList<DodorMapEdge> &edges)
{
    QStringList list;
    for (const DodorMapEdge &e : edges)
        list.append(e.id());
    return list;
}

QStringList ids(const QList<DodorMapNode> &nodes)
{
    QStringList list;
    for (const DodorMapNode &n : nodes)
        list.append(n.id);
    return list;
}

template<typename T, typename Less>
QList<T> sorted(QList<T> items, Less less)
{
    // Stability makes ties visible: with an unstable sort, the case where two nodes compare equal
    // could come out in either order.
    std::stable_sort(items.begin(), items.end(), less);
    return items;
}

void expectNear(const QPointF &actual, const QPointF &expected)
{
    // Points on an ellipse come from sines and cosines, which give tiny non-zero values where the
    // exact result is 0, so exact comparison would fail.
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

TEST(DodorMapExplorationOrderTest, EdgeOrderings)
{
    // The two edges of strength 0.9 come first, ordered by id, and the one of 0.4 last.
    EXPECT_EQ(ids(sorted(QList<DodorMapEdge>{edge(u"p"_s, u"q"_s, 0.9), edge(u"a"_s, u"b"_s, 0.4), edge(u"a"_s, u"c"_s, 0.9)},
                         &X::strongestFirst)),
              (QStringList{u"a→c"_s, u"p→q"_s, u"a→b"_s}));
    EXPECT_EQ(ids(sorted(QList<DodorMapEdge>{edge(u"y"_s, u"x"_s), edge(u"x"_s, u"y"_s)}, &X::strongestFirst)),
              (QStringList{u"x→y"_s, u"y→x"_s}));
    // The whole id decides: "ab→c" before "a→b" because 'b' < '→'.
    EXPECT_EQ(ids(sorted(QList<DodorMapEdge>{edge(u"a"_s, u"b"_s), edge(u"ab"_s, u"c"_s)}, &X::strongestFirst)),
              (QStringList{u"ab→c"_s, u"a→b"_s}));

    const X::Catalog catalog = {{u"own"_s, node(u"own"_s, 0, {}, {}, u"p"_s)},
                                {u"bare"_s, node(u"bare"_s)},
                                {u"other"_s, node(u"other"_s, 0, {}, {}, u"q"_s)}};
    // The centre "c" is the source of some edges and the target of others, so the rule has to look
    // up whichever end is not the centre. "missing" is not in the catalog and counts as having no
    // project.
    const QList<DodorMapEdge> edges = {edge(u"c"_s, u"other"_s, 0.9), edge(u"missing"_s, u"c"_s, 0.2),
                                       edge(u"bare"_s, u"c"_s, 0.3), edge(u"c"_s, u"own"_s, 0.1)};
    const auto scopeSort = [&](const std::optional<QString> &scope) {
        return ids(sorted(edges, [&](const DodorMapEdge &a, const DodorMapEdge &b) {
            return X::scopeFirst(a, b, catalog, u"c"_s, scope);
        }));
    };
    // No scope: records without project and catalog misses first.
    EXPECT_EQ(scopeSort(std::nullopt), (QStringList{u"bare→c"_s, u"missing→c"_s, u"c→other"_s, u"c→own"_s}));
    // The edge to "own" leads although it is the weakest at 0.1, because being in scope outranks
    // strength. The rest follow by strength: 0.9, 0.3, 0.2.
    EXPECT_EQ(scopeSort(u"p"_s), (QStringList{u"c→own"_s, u"c→other"_s, u"bare→c"_s, u"missing→c"_s}));
    // Out of scope both: plain strength order.
    EXPECT_EQ(scopeSort(u"nowhere"_s), (QStringList{u"c→other"_s, u"bare→c"_s, u"missing→c"_s, u"c→own"_s}));

    // The two selections split the list between them and keep the input order; neither one sorts.
    const QList<DodorMapEdge> leaving = X::edgesLeavingScope(edges, catalog, u"c"_s, u"p"_s);
    const QList<DodorMapEdge> inScope = X::edgesInScope(edges, false, catalog, u"c"_s, u"p"_s);
    EXPECT_EQ(ids(leaving), (QStringList{u"c→other"_s, u"missing→c"_s, u"bare→c"_s}));
    EXPECT_EQ(ids(inScope), QStringList{u"c→own"_s});
    // With the flag set the list comes back whole, without needing the catalog.
    EXPECT_EQ(X::edgesInScope(edges, true, {}, u"c"_s, u"p"_s), edges);
}

TEST(DodorMapExplorationOrderTest, NodeOrderings)
{
    const QDateTime t0(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
    // The first day of year 1 is the date that an undated node is compared as.
    const QDateTime past(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    // Each input is out of order, and equal keys fall back to the id: the two nodes with 3 entries
    // come out as a, b. The two rank rules differ in where a node without a rank goes, last among
    // children and first, as rank 0, among loose hits.
    const struct
    {
        const char *name;
        bool (*less)(const DodorMapNode &, const DodorMapNode &);
        QList<DodorMapNode> input;
        QStringList expected;
    } cases[] = {
        {"busiest", &X::busiestFirst, {node(u"b"_s, 3), node(u"z"_s, 7), node(u"a"_s, 3)}, {u"z"_s, u"a"_s, u"b"_s}},
        {"newest",
         &X::newestFirst,
         {node(u"u2"_s), node(u"old"_s, 0, t0), node(u"u1"_s), node(u"b"_s, 0, t0.addDays(1)), node(u"a"_s, 0, t0.addDays(1))},
         {u"a"_s, u"b"_s, u"old"_s, u"u1"_s, u"u2"_s}},
        // A node dated at the distant past ties with an undated one: input order.
        {"newest, distant past", &X::newestFirst, {node(u"z"_s), node(u"a"_s, 0, past)}, {u"z"_s, u"a"_s}},
        {"byId", &X::byId, {node(u"b"_s), node(u"B"_s), node(u"a"_s)}, {u"B"_s, u"a"_s, u"b"_s}},
        {"rankedChildren", &X::rankedChildren, {node(u"r2"_s, 0, {}, 2), node(u"none"_s), node(u"r1"_s, 0, {}, 1)},
         {u"r1"_s, u"r2"_s, u"none"_s}},
        {"rankedLoose", &X::rankedLoose, {node(u"r2"_s, 0, {}, 2), node(u"none"_s), node(u"r1"_s, 0, {}, 1)},
         {u"none"_s, u"r1"_s, u"r2"_s}},
        {"rankedLoose, zero ties", &X::rankedLoose, {node(u"z"_s, 0, {}, 0), node(u"a"_s)}, {u"a"_s, u"z"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(sorted(c.input, c.less)), c.expected);
    }
}

TEST(DodorMapExplorationOrderTest, IdsCompareInCanonicalCodePointOrder)
{
    // U+FF5E is after every letter in UTF-16 as well as in code points, but a supplementary-plane
    // character is before it in UTF-16 and after it in code points.
    const QString emoji = u"\U0001F600"_s;
    // The emoji is stored as a surrogate pair starting with 0xD83D, which is below 0xFF5E, so
    // comparing UTF-16 units would reverse this result.
    EXPECT_TRUE(X::byId(node(u"\uFF5E"_s), node(emoji)));
    EXPECT_FALSE(X::byId(node(emoji), node(u"\uFF5E"_s)));
    // "é" composed and decomposed are the same id to the orderings.
    EXPECT_FALSE(X::byId(node(u"\u00E9"_s), node(u"e\u0301"_s)));
    // Neither direction being less is what makes the two spellings equal in a sort; "é" is U+00E9,
    // beyond "f", while its decomposed form begins with a plain "e", before "f".
    EXPECT_FALSE(X::byId(node(u"e\u0301"_s), node(u"\u00E9"_s)));
    // Composed, the decomposed text sorts after "f".
    EXPECT_TRUE(X::byId(node(u"f"_s), node(u"e\u0301"_s)));
}

TEST(DodorMapExplorationOrderTest, Selections)
{
    EXPECT_TRUE(X::parentEdges({}, u"c"_s).isEmpty());
    // The repeated node yields two equal edges, as nothing is merged. Each edge runs from the
    // given node, as the parent, to the centre.
    const QList<DodorMapEdge> parents = X::parentEdges({node(u"a"_s), node(u"a"_s)}, u"c"_s);
    ASSERT_EQ(parents.size(), 2);
    for (const DodorMapEdge &e : parents)
        EXPECT_EQ(e, (DodorMapEdge{u"a"_s, u"c"_s, DodorMapEdge::Kind::parent(), 1.0, false}));

    const QList<DodorMapEdge> edges = {edge(u"a"_s, u"b"_s), edge(u"b"_s, u"z"_s), edge(u"c"_s, u"a"_s)};
    EXPECT_TRUE(X::edgesWithin(edges, {}).isEmpty());
    // Both ends have to be in the set, so b→z is dropped although b is a member.
    EXPECT_EQ(ids(X::edgesWithin(edges, {u"a"_s, u"b"_s, u"c"_s})), (QStringList{u"a→b"_s, u"c→a"_s}));

    const X::Catalog catalog = {{u"b"_s, node(u"b"_s)}, {u"c"_s, node(u"c"_s)}};
    // The far ends seen from "a" are b, z and b. z is not in the catalog and is skipped, while b
    // is kept twice.
    EXPECT_EQ(ids(X::farEndNodes({edge(u"a"_s, u"b"_s), edge(u"z"_s, u"a"_s), edge(u"b"_s, u"a"_s)}, catalog, u"a"_s)),
              (QStringList{u"b"_s, u"b"_s}));

    X::PairEdges pairs;
    // Inserted out of order on purpose, including a pair of an id with itself.
    const QList<std::pair<QString, QString>> pairIds = {{u"c"_s, u"d"_s}, {u"a"_s, u"c"_s}, {u"a"_s, u"b"_s}, {u"c"_s, u"c"_s}};
    for (const auto &[a, b] : pairIds)
        pairs.insert(DodorMapGraph::PairKey::of(a, b), edge(a, b));
    // Ascending by pair, whatever the hash order.
    EXPECT_EQ(ids(X::pairEdgesWithin(pairs, {u"a"_s, u"b"_s, u"c"_s})), (QStringList{u"a→b"_s, u"a→c"_s, u"c→c"_s}));
    // c also has pairs with d and a, but neither of those is in the catalog, so just the pair with
    // itself remains.
    EXPECT_EQ(ids(X::pairEdgesAt(pairs, u"c"_s, catalog)), (QStringList{u"c→c"_s}));
    // "a" is missing from the catalog too, which does not matter, because the far end is the one
    // looked up.
    EXPECT_EQ(ids(X::pairEdgesAt(pairs, u"a"_s, catalog)), (QStringList{u"a→b"_s, u"a→c"_s}));
    EXPECT_TRUE(X::pairEdgesAt(pairs, u"a"_s, {}).isEmpty());

    const QList<ProjectBridge> bridges = {ProjectBridge{u"p"_s, u"q"_s, 5, {u"tag"_s}, 0.9},
                                          ProjectBridge{u"r"_s, u"s"_s, 2, {}, 0.9},
                                          ProjectBridge{u"p"_s, u"p"_s, 1, {}, 0.9}};
    EXPECT_TRUE(X::bridgeEdges(bridges, std::nullopt).isEmpty());
    // A bridge is taken when the project is at either end, and one joining p to itself is taken
    // once. The count 5 becomes the edge strength, not the 0.9.
    const QList<DodorMapEdge> bridged = X::bridgeEdges(bridges, u"p"_s);
    ASSERT_EQ(bridged.size(), 2);
    EXPECT_EQ(bridged[0],
              (DodorMapEdge{u"p"_s, u"q"_s, DodorMapEdge::Kind::related(std::nullopt, {u"tag"_s}, 5), 5.0, false}));
    EXPECT_EQ(bridged[1].id(), u"p→p"_s);
    // Asked from the other end, the edge keeps the bridge's own direction.
    EXPECT_EQ(ids(X::bridgeEdges(bridges, u"q"_s)), QStringList{u"p→q"_s});
}

TEST(DodorMapExplorationOrderTest, SearchHitPositionsInColumns)
{
    // Three projects fill two columns in id order, so c starts the second row. Hits sit 85 below
    // their project and 70 apart, ranked ones first: -110 + 85 = -25, then 45, then 115. "stray"
    // belongs to a project that is not among the nodes and gets no position, which leaves six
    // entries.
    QList<DodorMapNode> three = {project(u"c"_s), project(u"a"_s), project(u"b"_s),
                                 node(u"b2"_s, 0, {}, 2, u"b"_s), node(u"bx"_s, 0, {}, {}, u"b"_s),
                                 node(u"b1"_s, 0, {}, 1, u"b"_s), node(u"stray"_s, 0, {}, 1, u"nowhere"_s)};
    const QHash<QString, QPointF> positions = searchHitPositions(three);
    const struct
    {
        const char16_t *id;
        QPointF point;
    } expected[] = {{u"a", {-235, -110}}, {u"b", {235, -110}}, {u"c", {-235, 110}},
                    {u"b1", {235, -25}},  {u"b2", {235, 45}},  {u"bx", {235, 115}}};
    EXPECT_EQ(positions.size(), qsizetype(std::size(expected)));
    for (const auto &e : expected) {
        SCOPED_TRACE(QString::fromUtf16(e.id).toStdString());
        expectNear(positions.value(QString::fromUtf16(e.id)), e.point);
    }

    QList<DodorMapNode> eight;
    for (int i = 0; i < 8; ++i)
        eight.append(project(u"p%1"_s.arg(i)));
    const QHash<QString, QPointF> wide = searchHitPositions(eight);
    // Eight projects use four columns, and a row fills its inner pair before its outer pair, which
    // hangs 32 lower. The fifth project opens the next row 170 further down: -186 + 170 = -16.
    const QPointF first[] = {{-140, -186}, {140, -186}, {-345, -154}, {345, -154}, {-140, -16}, {140, -16}};
    for (int i = 0; i < int(std::size(first)); ++i)
        expectNear(wide.value(u"p%1"_s.arg(i)), first[i]);
    // Four rows or more centre on the middle row.
    QList<DodorMapNode> thirteen;
    // Padding the numbers to two digits makes id order match number order; unpadded, "p10" would
    // sort before "p2". Thirteen projects in four columns need four rows, so the first row is 1.5
    // rows above the middle, at -255 - 16 = -271.
    for (int i = 0; i < 13; ++i)
        thirteen.append(project(u"p%1"_s.arg(i, 2, 10, QLatin1Char('0'))));
    expectNear(searchHitPositions(thirteen).value(u"p00"_s), QPointF(-140, -1.5 * 170 - 16));
}

TEST(DodorMapExplorationOrderTest, SearchHitsWithoutProjectsAndRingMembersSitOnAnEllipse)
{
    const QHash<QString, QPointF> loose =
        searchHitPositions({node(u"d"_s), node(u"c"_s, 0, {}, 2), node(u"b"_s, 0, {}, 1), node(u"a"_s, 0, {}, 3)});
    // The sine and cosine of 45°, which scale the half-axes 345 and 295. The four hits stand 90°
    // apart in rank order d, b, c, a, whatever their input order.
    const double r = std::numbers::sqrt2 / 2;
    expectNear(loose.value(u"d"_s), QPointF(345 * r, -295 * r)); // −45°: no rank counts as 0
    expectNear(loose.value(u"b"_s), QPointF(345 * r, 295 * r));  // 45°
    expectNear(loose.value(u"c"_s), QPointF(-345 * r, 295 * r)); // 135°
    expectNear(loose.value(u"a"_s), QPointF(-345 * r, -295 * r)); // 225°

    Constellation constellation;
    constellation.centerId = u"c"_s;
    // Two members stand 180° apart, and the centre itself is placed at the origin.
    constellation.rings = {{u"x"_s, u"y"_s}};
    const QHash<QString, QPointF> ring = ellipsePositions(constellation);
    EXPECT_EQ(ring.size(), 3);
    expectNear(ring.value(u"c"_s), QPointF(0, 0));
    expectNear(ring.value(u"x"_s), QPointF(345, 0));
    expectNear(ring.value(u"y"_s), QPointF(-345, 0));
    // A ring member named like the centre takes the ring's point.
    constellation.rings = {{u"x"_s}, {u"c"_s}};
    // The angles run on across the rings: x is the first of two members and c the second, at 180°.
    // Spaced within its own ring, c would land at (345, 0).
    expectNear(ellipsePositions(constellation).value(u"c"_s), QPointF(-345, 0));
}

} // namespace dodor_exploration_order
