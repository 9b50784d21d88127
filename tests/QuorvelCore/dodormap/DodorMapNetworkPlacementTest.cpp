/*
 * Checks the coordinates DodorMapNetwork gives to nodes, first with placeNodes and then with
 * compactPositions. placeNodes puts projects on fixed anchors or a spiral, themes around their
 * project and documents around their theme, with stable hash fractions from phase() varying the
 * result. compactPositions starts from positions already stored in the network and returns a
 * narrower two-column arrangement. Expected values are literal coordinates, so a change to a
 * constant or to the sort order shows up here.
 */
#include "dodormap/DodorMapNetwork.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace dodor_network_placement {

DodorMapNode node(const QString &id, DodorMapNode::Kind kind = DodorMapNode::Kind::project(), qint64 entryCount = 0)
{
    DodorMapNode made;
    made.id = id;
    made.kind = std::move(kind);
    made.entryCount = entryCount;
    return made;
}

QList<DodorMapNode> projects(int count)
{
    QList<DodorMapNode> nodes;
    // The ids are padded to two digits so that text order matches numeric order; unpadded, p10
    // would sort before p2.
    for (int i = count - 1; i >= 0; --i) // reversed: placement sorts by id itself
        nodes.append(node(u"p%1"_s.arg(i, 2, 10, QLatin1Char('0'))));
    return nodes;
}

void expectNear(const QHash<QString, QPointF> &positions, const QString &id, double x, double y, double tolerance)
{
    // A missing id would read as the point (0, 0) and give a misleading failure. ASSERT leaves
    // this helper alone, so the calling test goes on.
    ASSERT_TRUE(positions.contains(id)) << id.toStdString();
    EXPECT_NEAR(positions.value(id).x(), x, tolerance) << id.toStdString();
    EXPECT_NEAR(positions.value(id).y(), y, tolerance) << id.toStdString();
}


TEST(DodorMapNetworkPlacementTest, PhaseIsTheStableHashFraction)
{
    EXPECT_DOUBLE_EQ(DodorMapNetwork::phase(u""), 61795.0 / 100003.0);
    EXPECT_DOUBLE_EQ(DodorMapNetwork::phase(u"abc"), 10076.0 / 100003.0);
}

TEST(DodorMapNetworkPlacementTest, WorkedProjectWithThemesAndDocuments)
{
    // The nodes are listed out of order, so a parent may come after its children. Relative to a,
    // theme b lies at about (-133.4, -17.5) and c at (123.0, 16.1), on opposite sides. The
    // documents d and e are placed around b.
    const QList<DodorMapNode> nodes{node(u"e"_s, DodorMapNode::Kind::document(u"b"_s)),
                                    node(u"c"_s, DodorMapNode::Kind::theme(u"a"_s)),
                                    node(u"a"_s, DodorMapNode::Kind::project(), 16),
                                    node(u"d"_s, DodorMapNode::Kind::document(u"b"_s)),
                                    node(u"b"_s, DodorMapNode::Kind::theme(u"a"_s))};
    const QHash<QString, QPointF> positions = DodorMapNetwork::placeNodes(nodes);
    EXPECT_EQ(positions.size(), 5);
    EXPECT_EQ(positions.value(u"a"_s), QPointF(-410, -355));
    expectNear(positions, u"b"_s, -543.412683, -372.499003, 1e-6);
    expectNear(positions, u"c"_s, -286.973055, -338.863236, 1e-6);
    expectNear(positions, u"d"_s, -522.199641, -396.348000, 1e-6);
    expectNear(positions, u"e"_s, -534.526921, -338.345247, 1e-6);
}

TEST(DodorMapNetworkPlacementTest, TwelveProjectsUseTheAnchorsThirteenTheSpiral)
{
    const QHash<QString, QPointF> twelve = DodorMapNetwork::placeNodes(projects(12));
    EXPECT_EQ(twelve.value(u"p00"_s), QPointF(-410, -355));
    EXPECT_EQ(twelve.value(u"p11"_s), QPointF(230, -80));

    const QHash<QString, QPointF> thirteen = DodorMapNetwork::placeNodes(projects(13));
    EXPECT_EQ(thirteen.size(), 13);
    // With thirteen projects, even p00 leaves its anchor. Consecutive ids form mirrored pairs with
    // the same y, the even one on the left and the odd one on the right.
    const struct { const char16_t *id; double x, y; } spiral[] = {
        {u"p00", -555.667568, 0},          {u"p01", 555.667568, 0},
        {u"p02", -615.442069, 209.431824}, {u"p03", 615.442069, 209.431824},
        {u"p04", -382.160823, -398.732695}, {u"p05", 382.160823, -398.732695},
    };
    for (const auto &expected : spiral)
        expectNear(thirteen, QString::fromUtf16(expected.id), expected.x, expected.y, 1e-6);
}

TEST(DodorMapNetworkPlacementTest, UnplacedKindsAndEmptyInputs)
{
    EXPECT_TRUE(DodorMapNetwork::placeNodes({}).isEmpty());
    EXPECT_TRUE(DodorMapNetwork::placeNodes({node(u"t"_s, DodorMapNode::Kind::theme(u"p"_s))}).isEmpty());

    // A node needs a placed parent of the right kind. The task, the document directly under a
    // project and the theme with an unknown parent get no position at all, not a default one.
    const QList<DodorMapNode> nodes{node(u"p"_s), node(u"t"_s, DodorMapNode::Kind::theme(u"p"_s)),
                                    node(u"task"_s, DodorMapNode::Kind::task(u"t"_s)),
                                    node(u"loose"_s, DodorMapNode::Kind::document(u"p"_s)),
                                    node(u"orphan"_s, DodorMapNode::Kind::theme(u"nobody"_s))};
    const QHash<QString, QPointF> positions = DodorMapNetwork::placeNodes(nodes);
    EXPECT_EQ(QSet<QString>(positions.keyBegin(), positions.keyEnd()), (QSet<QString>{u"p"_s, u"t"_s}));
}

TEST(DodorMapNetworkPlacementTest, RingBaseGrowsWithTheCountUpToItsCap)
{
    // A single theme sits at angle 2π × phase(project), so its distance gives the base back.
    const auto themeDistance = [](qint64 count) {
        const QHash<QString, QPointF> positions = DodorMapNetwork::placeNodes(
            {node(u"p"_s, DodorMapNode::Kind::project(), count), node(u"t"_s, DodorMapNode::Kind::theme(u"p"_s))});
        const QPointF offset = positions.value(u"t"_s) - positions.value(u"p"_s);
        const double angle = 2 * 3.141592653589793 * DodorMapNetwork::phase(u"p");
        // Dividing x by the cosine gives the full distance, and phase × 24 is the theme's own
        // share on top of the base. The bases below fit 95 + 5 × √count with a cap of 165: 16
        // gives 115, and 196 reaches the cap exactly. Another project id needs a phase whose
        // cosine is not close to zero, or the division magnifies rounding errors.
        return offset.x() / std::cos(angle) - DodorMapNetwork::phase(u"t") * 24;
    };
    EXPECT_NEAR(themeDistance(0), 95, 1e-9);
    EXPECT_NEAR(themeDistance(16), 115, 1e-9);
    EXPECT_NEAR(themeDistance(196), 165, 1e-9);
    EXPECT_NEAR(themeDistance(10000), 165, 1e-9);
}

TEST(DodorMapNetworkPlacementTest, IdsSortInCanonicalCodePointOrder)
{
    // The first anchor shows which id sorted first. As code points U+FF5E is below U+1F600, but
    // the emoji's leading UTF-16 unit 0xD83D is below 0xFF5E. In the second case the composed form
    // U+00E9 is above "f" (U+0066), although a plain "e" is below it.
    const QString fullwidthTilde = u"\uFF5E"_s;
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    // UTF-16 units would put the surrogate pair first.
    EXPECT_EQ(DodorMapNetwork::placeNodes({node(emoji), node(fullwidthTilde)}).value(fullwidthTilde),
              QPointF(-410, -355));
    // A decomposed "é" sorts after "f", as its composed form does.
    EXPECT_EQ(DodorMapNetwork::placeNodes({node(u"e\u0301"_s), node(u"f"_s)}).value(u"f"_s), QPointF(-410, -355));
}

TEST(DodorMapNetworkPlacementTest, CompactPositionsPutProjectsInTwoColumns)
{
    // Ids fill the rows from left to right. Rows are 335 apart and centred on y = 0, so five
    // projects make three rows with p04 alone on the left of the last. The outer rows sit closer
    // to the middle, at 280.1041 instead of 305.
    const struct { int count; QList<QPointF> expected; } cases[] = {
        {1, {{-305, 0}}},
        {2, {{-305, 0}, {305, 0}}},
        {5, {{-280.1041, -335}, {280.1041, -335}, {-305, 0}, {305, 0}, {-280.1041, 335}}},
    };
    for (const auto &testCase : cases) {
        DodorMapNetwork network;
        network.graph.nodes = projects(testCase.count);
        network.positions = DodorMapNetwork::placeNodes(network.graph.nodes);
        const QHash<QString, QPointF> compact = network.compactPositions();
        ASSERT_EQ(compact.size(), testCase.count);
        for (int i = 0; i < testCase.count; ++i)
            expectNear(compact, u"p%1"_s.arg(i, 2, 10, QLatin1Char('0')), testCase.expected[i].x(),
                       testCase.expected[i].y(), 1e-4);
    }
}

TEST(DodorMapNetworkPlacementTest, CompactPositionsPullChildrenInAroundTheirAnchor)
{
    DodorMapNode document = node(u"d"_s, DodorMapNode::Kind::document(u"t"_s));
    document.projectId = u"p"_s;
    DodorMapNode stray = node(u"s"_s, DodorMapNode::Kind::document(u"t"_s)); // no project id
    DodorMapNetwork network;
    network.graph.nodes = {node(u"p"_s), node(u"t"_s, DodorMapNode::Kind::theme(u"p"_s)), document, stray,
                           node(u"unplaced"_s, DodorMapNode::Kind::theme(u"p"_s))};
    // Offsets from the project shrink to 0.72: t at (100, -50) from p becomes (72, -36), and d at
    // (0, -100) becomes (0, -72). The document s has a position but no project id, and "unplaced"
    // has no position, so both are missing from the three results.
    network.positions = {{u"p"_s, {100, 100}}, {u"t"_s, {200, 50}}, {u"d"_s, {100, 0}}, {u"s"_s, {0, 0}}};
    const DodorMapNetwork before = network;

    const QHash<QString, QPointF> compact = network.compactPositions();
    EXPECT_EQ(compact.size(), 3);
    expectNear(compact, u"p"_s, -305, 0, 1e-9);
    expectNear(compact, u"t"_s, -305 + 72, -36, 1e-9);
    expectNear(compact, u"d"_s, -305, -72, 1e-9);
    EXPECT_EQ(network, before);
}

} // namespace dodor_network_placement
