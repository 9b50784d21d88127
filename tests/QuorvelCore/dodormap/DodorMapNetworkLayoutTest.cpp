/*
 * Checks the network that DodorMapNetwork::layout builds from home rows, loaded boards, note links
 * and a document filter. MediumFixture keeps those inputs and its layout() runs them with a fixed
 * clock; the first two tests compare nodes, edges and fields in detail, and the third repeats the
 * run with a filter. The remaining tests use small inputs for rejected boards and edge order, and
 * reordered inputs to show that the result does not depend on the order of rows or map insertion.
 */
#include "DodorMapNetworkFixture.h"

#include "dodormap/DodorMapNetwork.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace dodor_network_layout {

using namespace quorvel::test;

const QDateTime kNow(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

DodorEntryLink noteLink(const QString &source, const QString &target, double cosine, QStringList tags = {},
                        bool oneSided = false)
{
    DodorEntryLink link;
    link.sourceEntryId = source;
    link.targetEntryId = target;
    link.cosine = cosine;
    link.sharedTags = std::move(tags);
    link.isOneSided = oneSided;
    return link;
}

// Two projects (one loaded, one not), the unfiled notes, a theme listed by both projects, notes without
// or with a vanished theme, note links and board links.
struct MediumFixture
{
    HomeBoard home;
    // A list of pairs rather than a map, so boardMap() can control the order in which the boards
    // are inserted.
    QList<std::pair<QString, ProjectBoard>> boards;
    QList<DodorEntryLink> links;

    MediumFixture()
    {
        // Beta's row has no themes and a count of 0, so what the network shows for beta must come
        // from its board. Alpha has no board, so its row is the sole source for it. The total of
        // 42 matches no sum of counts here; it shows that expectedRecordCount is read from the
        // home totals.
        home.projects = {homeRow(u"beta"_s), homeRow(u"alpha"_s, {networkTheme(u"ta1"_s, 4), networkTheme(u"shared"_s, 1)}, 5)};
        home.unfiled.entryCount = 1;
        home.totals.noteCount = 42;
        // Each entry covers a case: n2 and n1 have a listed theme, n4 names a theme that the board
        // lacks and has an empty title, and n3 has no theme. The last two end up in the unsorted
        // group.
        ProjectBoard beta = projectBoard(
            u"beta"_s, {networkTheme(u"shared"_s, 0, u"#theme"_s), networkTheme(u"tb"_s)},
            {networkEntry(u"n2"_s, u"tb"_s, u"voice"_s), networkEntry(u"n1"_s, u"shared"_s, u"text"_s),
             networkEntry(u"n4"_s, u"gone"_s, u"voice"_s, u""_s), networkEntry(u"n3"_s, {}, u"text"_s)});
        // The n1–n2 link has a higher cosine than both note links for that pair, yet it must lose
        // to them. The n2–n2 link joins a note to itself and gives no edge.
        beta.links = {BoardLink{u"n3"_s, u"n1"_s, 0.9}, BoardLink{u"n1"_s, u"n2"_s, 0.99},
                      BoardLink{u"n2"_s, u"n2"_s, 0.5}};
        boards = {{u"beta"_s, beta}, {u"unfiled"_s, projectBoard({}, {}, {networkEntry(u"u1"_s)})}};
        // The first two links describe the same pair in opposite directions. The last two are left
        // out of the network: one joins n1 to itself, the other leads to a note that has no node.
        links = {noteLink(u"n1"_s, u"n2"_s, 0.4, {u"old"_s}), noteLink(u"n2"_s, u"n1"_s, 0.6, {u"new"_s}, true),
                 noteLink(u"n1"_s, u"n1"_s, 1.0), noteLink(u"n1"_s, u"elsewhere"_s, 1.0)};
    }

    QHash<QString, ProjectBoard> boardMap(bool reversed = false) const
    {
        QHash<QString, ProjectBoard> map;
        auto ordered = boards;
        if (reversed)
            std::reverse(ordered.begin(), ordered.end());
        for (const auto &[key, board] : ordered)
            map.insert(key, board);
        return map;
    }

    DodorMapNetwork layout(const DocumentFilter &filter = {}) const
    {
        return DodorMapNetwork::layout(home, boardMap(), links, filter, kNow);
    }
};

struct ExpectedNode
{
    const char16_t *id;
    DodorMapNode::Kind::Case kind;
    const char16_t *parent;
    qint64 entryCount;
};

// The " ~" suffix marks a semantic edge, so a list of these strings also separates links between
// notes from parent edges.
QString describe(const DodorMapEdge &edge)
{
    return edge.id() + (edge.kind.kind == DodorMapEdge::Kind::Case::semantic ? u" ~"_s : u""_s);
}


TEST(DodorMapNetworkLayoutTest, MediumFixtureGivesTheExpectedNodesAndEdges)
{
    using Case = DodorMapNode::Kind::Case;
    const DodorMapNetwork network = MediumFixture().layout();
    // Projects come in id order, each followed by its themes with their documents directly below.
    // Loaded rows are counted from their entries: beta has 4, split into 2 unsorted, 1 shared and
    // 1 tb. The theme "shared" goes to beta although alpha is listed earlier, because a loaded
    // board takes precedence over an unloaded row.
    const ExpectedNode expected[] = {
        {u"alpha", Case::project, u"", 5},
        {u"ta1", Case::theme, u"alpha", 4}, // "shared" belongs to beta's loaded board
        {u"beta", Case::project, u"", 4},
        {u"dodor-unsorted:beta", Case::theme, u"beta", 2},
        {u"n3", Case::document, u"dodor-unsorted:beta", 0},
        {u"n4", Case::document, u"dodor-unsorted:beta", 0},
        {u"shared", Case::theme, u"beta", 1},
        {u"n1", Case::document, u"shared", 0},
        {u"tb", Case::theme, u"beta", 1},
        {u"n2", Case::document, u"tb", 0},
        {u"unfiled", Case::project, u"", 1},
        {u"dodor-unsorted:unfiled", Case::theme, u"unfiled", 1},
        {u"u1", Case::document, u"dodor-unsorted:unfiled", 0},
    };
    ASSERT_EQ(network.graph.nodes.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < network.graph.nodes.size(); ++i) {
        const DodorMapNode &node = network.graph.nodes[i];
        SCOPED_TRACE(node.id.toStdString());
        EXPECT_EQ(node.id, QString::fromUtf16(expected[i].id));
        EXPECT_EQ(node.kind.kind, expected[i].kind);
        EXPECT_EQ(node.kind.parentId, QString::fromUtf16(expected[i].parent));
        EXPECT_EQ(node.entryCount, expected[i].entryCount);
        EXPECT_EQ(node.displayRadius, 10.0);
        EXPECT_TRUE(network.positions.contains(node.id));
    }

    QStringList edges;
    for (const DodorMapEdge &edge : network.graph.edges)
        edges.append(describe(edge));
    // Ten parent edges come first, one for each node that is not a project. The two semantic edges
    // follow in id order, not by strength: n1→n2 with 0.6 stands before n1→n3 with 0.9.
    EXPECT_EQ(edges, (QStringList{u"ta1→alpha"_s, u"dodor-unsorted:beta→beta"_s, u"n3→dodor-unsorted:beta"_s,
                                  u"n4→dodor-unsorted:beta"_s, u"shared→beta"_s, u"n1→shared"_s, u"tb→beta"_s,
                                  u"n2→tb"_s, u"dodor-unsorted:unfiled→unfiled"_s,
                                  u"u1→dodor-unsorted:unfiled"_s, u"n1→n2 ~"_s, u"n1→n3 ~"_s}));

    // The stronger note link wins over the weaker one and over the board link; the board link fills a gap.
    const DodorMapEdge &noteEdge = network.graph.edges[10];
    EXPECT_EQ(noteEdge.strength, 0.6);
    EXPECT_EQ(noteEdge.kind.sharedTags, QStringList{u"new"_s});
    EXPECT_TRUE(noteEdge.isOneSided);
    EXPECT_EQ(network.graph.edges[11].strength, 0.9);
    EXPECT_TRUE(network.graph.edges[11].kind.sharedTags.isEmpty());

    EXPECT_EQ(network.loadedProjectIDs, (QSet<QString>{u"beta"_s, u"unfiled"_s}));
    EXPECT_EQ(network.expectedRecordCount, 42);
    EXPECT_EQ(network.documentCount(), 5);
    EXPECT_EQ(network.themeCount(), 5);
    EXPECT_EQ(network.semanticEdgeCount(), 2);
    EXPECT_EQ(network.positions, DodorMapNetwork::placeNodes(network.graph.nodes));
}

TEST(DodorMapNetworkLayoutTest, NodeFieldsComeFromRowsThemesAndNotes)
{
    const DodorMapNetwork network = MediumFixture().layout();
    // The result is dereferenced without a check, so pass just ids that the network is known to
    // contain.
    const auto byId = [&](const QString &id) { return *firstDodorMapNodeWithId(network.graph.nodes, id); };
    EXPECT_EQ(byId(u"beta"_s).colorHex, u"#beta"_s);
    EXPECT_EQ(byId(u"shared"_s).colorHex, u"#theme"_s);
    EXPECT_EQ(byId(u"tb"_s).colorHex, u"#beta"_s);   // a theme without colour takes the row's
    EXPECT_EQ(byId(u"n1"_s).colorHex, u"#beta"_s);   // notes always carry the row's
    EXPECT_EQ(byId(u"n4"_s).label, u"Untitled record"_s);
    EXPECT_EQ(byId(u"n1"_s).projectId, u"beta"_s);
    EXPECT_EQ(byId(u"n1"_s).sourceType, u"text"_s);
    EXPECT_EQ(byId(u"dodor-unsorted:beta"_s).label, u"Unsorted"_s);
    EXPECT_TRUE(byId(u"unfiled"_s).isUnfiled);
    EXPECT_EQ(byId(u"u1"_s).projectId, u"unfiled"_s);
    EXPECT_FALSE(byId(u"beta"_s).isUnfiled);
}

TEST(DodorMapNetworkLayoutTest, FilterTrimsLoadedAndUnloadedRows)
{
    DocumentFilter voiceOnly;
    voiceOnly.sourceType = EntrySourceType::voice;
    // Of beta's notes, n2 and n4 are voice notes; u1 has no source type and does not pass either.
    // The project rows stay even at a count of 0. Both semantic edges need n1, a text note, so
    // none is left.
    const DodorMapNetwork network = MediumFixture().layout(voiceOnly);
    QStringList ids;
    for (const DodorMapNode &node : network.graph.nodes)
        ids.append(node.id + u':' + QString::number(node.entryCount));
    // Unloaded rows lose their themes and counts; loaded themes without a passing note disappear.
    EXPECT_EQ(ids, (QStringList{u"alpha:0"_s, u"beta:2"_s, u"dodor-unsorted:beta:1"_s, u"n4:0"_s, u"tb:1"_s,
                                u"n2:0"_s, u"unfiled:0"_s}));
    EXPECT_EQ(network.semanticEdgeCount(), 0);
}

TEST(DodorMapNetworkLayoutTest, EmptyHomeAndMismatchedBoardsContributeNothing)
{
    HomeBoard home;
    home.totals.noteCount = 7;
    const DodorMapNetwork empty = DodorMapNetwork::layout(home, {}, {}, {}, kNow);
    EXPECT_TRUE(empty.graph.nodes.isEmpty());
    EXPECT_TRUE(empty.positions.isEmpty());
    EXPECT_EQ(empty.expectedRecordCount, 7);
    EXPECT_EQ(DodorMapNetwork::empty(), DodorMapNetwork{});

    home.projects = {homeRow(u"p1"_s, {networkTheme(u"t"_s, 3)}, 3)};
    // The board under p1 says it belongs to p2 and is ignored, together with its note. Row p1 then
    // counts as unloaded and shows the theme and the count of 3 from the home board.
    const DodorMapNetwork mismatched = DodorMapNetwork::layout(
        home, {{u"p1"_s, projectBoard(u"p2"_s, {}, {networkEntry(u"n"_s)})}}, {}, {}, kNow);
    EXPECT_TRUE(mismatched.loadedProjectIDs.isEmpty());
    ASSERT_EQ(mismatched.graph.nodes.size(), 2);
    EXPECT_EQ(mismatched.graph.nodes[1].entryCount, 3);
}

TEST(DodorMapNetworkLayoutTest, SemanticEdgesSortByTheWholeEdgeId)
{
    HomeBoard home;
    home.projects = {homeRow(u"p"_s)};
    const ProjectBoard board = projectBoard(
        u"p"_s, {}, {networkEntry(u"a"_s), networkEntry(u"b"_s), networkEntry(u"ab"_s), networkEntry(u"c"_s)});
    // Both links have the same strength and are turned round so that the smaller id leads.
    // Comparing sources first would put "a" before "ab". Comparing whole ids decides at the second
    // character, where "b" is smaller than the arrow (U+2192), so ab→c comes first.
    const DodorMapNetwork network = DodorMapNetwork::layout(
        home, {{u"p"_s, board}}, {noteLink(u"b"_s, u"a"_s, 0.5), noteLink(u"c"_s, u"ab"_s, 0.5)}, {}, kNow);
    const QList<DodorMapEdge> edges = network.graph.edges.mid(network.graph.edges.size() - 2);
    EXPECT_EQ(edges[0].id(), u"ab→c"_s);
    EXPECT_EQ(edges[1].id(), u"a→b"_s);
}

TEST(DodorMapNetworkLayoutTest, SameInputsInOtherOrdersGiveTheSameNetwork)
{
    const MediumFixture fixture;
    const DodorMapNetwork reference = fixture.layout();

    MediumFixture shuffled;
    // Changing this separate fixture leaves the reference inputs alone. The home rows and the
    // board insertion order are reversed; the note links keep their order.
    std::reverse(shuffled.home.projects.begin(), shuffled.home.projects.end());
    const DodorMapNetwork other =
        DodorMapNetwork::layout(shuffled.home, shuffled.boardMap(true), shuffled.links, {}, kNow);
    EXPECT_EQ(other, reference);
    EXPECT_EQ(qHash(other), qHash(reference));
    EXPECT_EQ(DodorMapNetwork::layout(fixture.home, fixture.boardMap(), fixture.links, {}, kNow), reference);
}

} // namespace dodor_network_layout
