/*
 * Runs one medium-sized set of boards through the graph, exploration and network builders and
 * compares the results with written-out lines. MediumFixture holds the raw inputs: graph() feeds
 * them to DodorMapGraph::build, context() wraps that graph with indexed links and cards for
 * explorations, and boards() supplies the board map for the network layout. The describe overloads
 * turn nodes and edges into short strings, so a failed comparison prints readable lists. The last
 * test builds the same values from differently filled maps and expects equal results and equal
 * hashes.
 */
#include "DodorMapNetworkFixture.h"

#include "boards/ThemeAreaBoard.h"
#include "dodormap/DocumentFilter.h"
#include "dodormap/DodorMapExploration.h"
#include "dodormap/DodorMapInputs.h"
#include "dodormap/DodorMapNetwork.h"
#include "dodormap/EntryLinkIndex.h"
#include "support/CanvasTuning.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace dodor_medium_fixture {

using namespace quorvel::test;

// The cards and the builder calls take this fixed instant as the current time, so expected numbers
// cannot drift with the day of the run or the machine's time zone.
const QDateTime kNow(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

ThemeAreaMember member(const QString &theme, std::optional<QString> project)
{
    ThemeAreaMember made;
    made.themeId = theme;
    made.projectId = std::move(project);
    return made;
}

ThemeArea area(const QString &name, QList<ThemeAreaMember> members)
{
    ThemeArea made;
    made.id = name;
    made.name = name;
    made.members = std::move(members);
    return made;
}

DodorEntryLink noteLink(const QString &source, const QString &target, double cosine,
                        std::optional<QString> sourceProject, std::optional<QString> targetProject)
{
    DodorEntryLink link;
    link.sourceEntryId = source;
    link.targetEntryId = target;
    link.cosine = cosine;
    link.sourceProjectId = std::move(sourceProject);
    link.targetProjectId = std::move(targetProject);
    return link;
}

// The braces fill EntryCard by position, so inserting or moving a field there shifts these values.
EntryCard card(const QString &id, std::optional<QString> project, std::optional<QString> theme)
{
    return EntryCard{id, u"Card "_s + id, u"snippet"_s, u"text"_s, kNow.addDays(-1), std::move(project),
                     std::move(theme), 0};
}

// Three projects and the unfiled notes; themes with and without notes; two areas; project links with one
// to a project not on the board; bridges; beta's board opened with links; search hits, one dropped.
struct MediumFixture
{
    HomeBoard home;
    ThemeAreaBoard areas;
    QList<ProjectLink> projectLinks;
    QList<ProjectBridge> bridges;
    ProjectBoard beta;
    ProjectBoard alpha;
    QList<SearchHitDocument> hits;
    QList<DodorEntryLink> noteLinks;
    QList<EntryCard> cards;

    MediumFixture()
    {
        // The rows start with gamma, so the alpha, beta, gamma order expected later comes from the
        // builder. The counts 1 + 4 + 6 plus 2 unfiled notes make up the total of 13. Theme b2 has
        // no notes: it gets no graph node but does appear in beta's exploration.
        home.projects = {homeRow(u"gamma"_s, {networkTheme(u"g1"_s, 1)}, 1),
                         homeRow(u"alpha"_s, {networkTheme(u"a1"_s, 3), networkTheme(u"a2"_s, 1)}, 4),
                         homeRow(u"beta"_s, {networkTheme(u"b1"_s, 2), networkTheme(u"b2"_s, 0)}, 6)};
        home.unfiled.entryCount = 2;
        home.totals.noteCount = 13;
        // Writing joins alpha and beta. Lab joins gamma, the unfiled notes (the absent project)
        // and alpha, which makes three pairs; beta and gamma share no area.
        areas.areas = {area(u"Writing"_s, {member(u"a1"_s, u"alpha"_s), member(u"b1"_s, u"beta"_s)}),
                       area(u"Lab"_s, {member(u"g1"_s, u"gamma"_s), member(u"u"_s, std::nullopt),
                                       member(u"a2"_s, u"alpha"_s)})};
        projectLinks = {ProjectLink{u"alpha"_s, u"beta"_s, 0.9}, ProjectLink{u"beta"_s, u"gamma"_s, 0.5},
                        ProjectLink{u"alpha"_s, std::nullopt, 0.2}, ProjectLink{u"gamma"_s, u"zzz"_s, 0.7}};
        bridges = {ProjectBridge{u"alpha"_s, u"beta"_s, 6, {u"ink"_s}, 0.7},
                   ProjectBridge{u"beta"_s, u"unfiled"_s, 15, {}, 0.6}};
        // Entry e3 is on beta's board but names alpha's theme a1. The graph hangs it under a1,
        // while beta's exploration puts it with the unsorted notes, because beta lists just b1 and
        // b2. The board holds 4 entries against 6 on the home row, so a result shows which source
        // it used.
        beta = projectBoard(u"beta"_s, {networkTheme(u"b1"_s, 2), networkTheme(u"b2"_s)},
                            {networkEntry(u"e1"_s, u"b1"_s, u"voice"_s), networkEntry(u"e2"_s, {}, u"text"_s),
                             networkEntry(u"e3"_s, u"a1"_s, u"voice"_s), networkEntry(u"e4"_s, u"b1"_s, u"text"_s)});
        beta.links = {BoardLink{u"e1"_s, u"e2"_s, 0.8}, BoardLink{u"e2"_s, u"e3"_s, 0.4}};
        beta.tasks = {BoardTask{u"k1"_s, u"Call"_s, false, {}, {}, u"e1"_s, {}}};
        alpha = projectBoard(u"alpha"_s, {networkTheme(u"a1"_s, 3)},
                             {networkEntry(u"n1"_s, u"a1"_s), networkEntry(u"n2"_s, u"a1"_s)});
        // Entry e2 is already on the board, so it gains a rank instead of a second node. h1 names
        // a project without a home row and is dropped before ranks are given, which leaves h2 with
        // 1 and h3 with 2. h3 names alpha but a theme of beta, and the theme decides its parent.
        hits = {SearchHitDocument(u"e2"_s, u"Hit"_s, u"s"_s, {}, {}, u"beta"_s, {}),
                SearchHitDocument(u"h1"_s, u"Hit"_s, u"s"_s, {}, {}, u"nowhere"_s, {}),
                SearchHitDocument(u"h2"_s, u"Hit"_s, u"s"_s, {}, {}, u"gamma"_s, u"g1"_s),
                SearchHitDocument(u"h3"_s, u"Hit"_s, u"s"_s, {}, {}, u"alpha"_s, u"b1"_s)};
        noteLinks = {noteLink(u"e1"_s, u"n1"_s, 0.9, u"beta"_s, u"alpha"_s),
                     noteLink(u"e4"_s, u"e1"_s, 0.7, u"beta"_s, u"beta"_s),
                     noteLink(u"e1"_s, u"far"_s, 0.6, u"beta"_s, std::nullopt)};
        // The context holds beta's board but not alpha's, so n1 gets its parent a1 from this card.
        // There is no card for "far", which therefore lands among the unsorted unfiled notes.
        cards = {card(u"n1"_s, u"alpha"_s, u"a1"_s), card(u"n2"_s, u"alpha"_s, u"a1"_s), card(u"u1"_s, {}, {})};
    }

    DodorMapGraph graph() const
    {
        return DodorMapGraph::build(home, areas, projectLinks, bridges, FocusedBoard{u"beta"_s, beta}, hits, {}, kNow,
                                    DodorMapTuning::defaultTuning());
    }

    // The maps are filled forward or backward, with different reserved sizes, so their iteration orders differ.
    ConstellationContext context(bool reversed) const
    {
        ConstellationContext made;
        made.graph = graph();
        made.links = EntryLinkIndex::build(noteLinks);
        made.board = beta;
        // These bridges come from the note links indexed above, so links must be set first. The
        // fixture's own bridges list reaches a context through the graph alone.
        made.bridges = made.links.projectBridges();
        made.now = kNow;
        // Reversing this copy detaches it from the member, so the fixture keeps its order for
        // later calls.
        QList<EntryCard> ordered = cards;
        if (reversed) {
            std::reverse(ordered.begin(), ordered.end());
            made.cards.reserve(500);
        }
        // The prefix makes a key differ from its card's id, so a lookup by bare entry id finds
        // nothing; a card has to be matched by its id field.
        for (const EntryCard &entry : std::as_const(ordered))
            made.cards.insert(u"key-"_s + entry.id, entry);
        return made;
    }

    QHash<QString, ProjectBoard> boards(bool reversed) const
    {
        QHash<QString, ProjectBoard> map;
        if (reversed) {
            map.reserve(300);
            map.insert(u"alpha"_s, alpha);
            map.insert(u"beta"_s, beta);
        } else {
            map.insert(u"beta"_s, beta);
            map.insert(u"alpha"_s, alpha);
        }
        return map;
    }
};

// Four significant digits hide differences in the last bits of a radius. A project has an empty
// parent, so its line shows two spaces in a row.
QStringList describe(const QList<DodorMapNode> &nodes)
{
    QStringList lines;
    for (const DodorMapNode &node : nodes) {
        QString line = node.id + u' ' + node.kind.parentId + u' ' + QString::number(node.displayRadius, 'g', 4);
        if (node.searchRank)
            line += u" #"_s + QString::number(*node.searchRank);
        lines.append(line);
    }
    return lines;
}

QStringList describe(const QList<DodorMapEdge> &edges)
{
    QStringList lines;
    for (const DodorMapEdge &edge : edges)
        lines.append(edge.id() + u' ' + QString::number(edge.strength, 'g', 4));
    return lines;
}

TEST(DodorMapMediumFixtureTest, GraphHasTheExpectedNodesAndEdges)
{
    // The expected radii follow the square root of the note count. Projects fit 9 + 17 × √(count /
    // 6), where 6 is the largest project count: alpha's 4 gives 22.88. Themes fit 3 + 5 × √(count
    // / 3), where 3 is the largest theme count: b1's 2 gives 7.082.
    const DodorMapGraph graph = MediumFixture().graph();
    // Projects in home-board order (equal scores: by name) with the unfiled row last; themes with notes in
    // project order; the board's entries (e3 under alpha's theme, e2 under its project); new hits only.
    EXPECT_EQ(describe(graph.nodes), (QStringList{
                                         u"alpha  22.88"_s,
                                         u"beta  26"_s,
                                         u"gamma  15.94"_s,
                                         u"unfiled  18.81"_s,
                                         u"a1 alpha 8"_s,
                                         u"a2 alpha 5.887"_s,
                                         u"b1 beta 7.082"_s,
                                         u"g1 gamma 5.887"_s,
                                         u"e1 b1 6.5"_s,
                                         u"e2 beta 8 #0"_s,
                                         u"e3 a1 6.5"_s,
                                         u"e4 b1 6.5"_s,
                                         u"h2 g1 8 #1"_s,
                                         u"h3 b1 8 #2"_s,
                                     }));
    // Theme parents; the board's parents then its links (one below the floor at 0); hit parents; related
    // edges strongest first. The bridge list zeroes every link cosine, so beta–gamma has no edge.
    EXPECT_EQ(describe(graph.edges), (QStringList{
                                         u"a1→alpha 1"_s,
                                         u"a2→alpha 1"_s,
                                         u"b1→beta 1"_s,
                                         u"g1→gamma 1"_s,
                                         u"e1→b1 1"_s,
                                         u"e2→beta 1"_s,
                                         u"e3→a1 1"_s,
                                         u"e4→b1 1"_s,
                                         u"e1→e2 0.6"_s,
                                         u"e2→e3 0"_s,
                                         u"h2→g1 1"_s,
                                         u"h3→b1 1"_s,
                                         u"beta→unfiled 0.6"_s,
                                         u"alpha→beta 0.5"_s,
                                         u"alpha→gamma 0.5"_s,
                                         u"alpha→unfiled 0.5"_s,
                                         u"gamma→unfiled 0.5"_s,
                                     }));
    const DodorMapEdge &alphaBeta = graph.edges[13];
    // The kind keeps the project link's cosine of 0.9, not the bridge's 0.7, next to the shared
    // area and the bridge's count of 6, although the edge's strength is 0.5.
    EXPECT_EQ(alphaBeta.kind, DodorMapEdge::Kind::related(0.9, {u"Writing"_s}, 6));
}

TEST(DodorMapMediumFixtureTest, ExplorationsAroundTheFixture)
{
    const MediumFixture fixture;
    const ConstellationContext context = fixture.context(false);

    // Theme b1 holds e1 and e4, the unsorted group e2 and e3, hence the equal radii. The board
    // link e1–e2 is the one link in the fixture that crosses between the two groups.
    const DodorMapExploration beta = *DodorMapExploration::build(u"beta"_s, context, {}, 0, false, 10);
    EXPECT_EQ(describe(beta.items), (QStringList{u"b1 beta 24.26"_s, u"dodor-unsorted:beta beta 24.26"_s, u"b2 beta 22"_s}));
    EXPECT_EQ(describe(beta.relationships), (QStringList{u"b1→dodor-unsorted:beta 0.1"_s}));
    EXPECT_EQ(describe(beta.externalProjects), (QStringList{u"alpha→beta 1"_s, u"beta→unfiled 1"_s}));
    EXPECT_EQ(beta.recordCount, 4);
    EXPECT_EQ(beta.tasks.size(), 1);

    // Neighbours from beta come first, then those from elsewhere, each group strongest first: 0.8
    // and 0.7, then 0.9 and 0.6. The e1–e2 link keeps its raw cosine of 0.8 here, while the graph
    // rescales it to 0.6.
    const DodorMapExploration e1 = *DodorMapExploration::build(u"e1"_s, context, {}, 0, true, 10);
    EXPECT_EQ(describe(e1.items), (QStringList{u"e2 dodor-unsorted:beta 10"_s, u"e4 b1 10"_s, u"n1 a1 10"_s,
                                               u"far dodor-unsorted:unfiled 10"_s}));
    EXPECT_EQ(describe(e1.relationships), (QStringList{u"e1→e2 0.8"_s, u"e1→e4 0.7"_s, u"e1→n1 0.9"_s, u"e1→far 0.6"_s}));
    EXPECT_EQ(e1.externalRecordCount, 2);
}

TEST(DodorMapMediumFixtureTest, MapsFilledInOtherOrdersGiveTheSameResults)
{
    const MediumFixture fixture;
    EXPECT_EQ(fixture.graph(), MediumFixture().graph());
    EXPECT_EQ(qHash(fixture.graph()), qHash(MediumFixture().graph()));

    const ConstellationContext forward = fixture.context(false);
    const ConstellationContext backward = fixture.context(true);
    // The centres cover a project, a theme and an entry on the context's board, then a project
    // whose board is not in the context, and a note known from its card alone.
    for (const QString &centre : {u"beta"_s, u"b1"_s, u"e1"_s, u"alpha"_s, u"u1"_s}) {
        SCOPED_TRACE(centre.toStdString());
        for (const bool others : {false, true}) {
            const std::optional<DodorMapExploration> a = DodorMapExploration::build(centre, forward, {}, 0, others, 6);
            const std::optional<DodorMapExploration> b = DodorMapExploration::build(centre, backward, {}, 0, others, 6);
            // Both optionals are dereferenced below, so an empty one has to end the test here.
            ASSERT_TRUE(a && b);
            EXPECT_EQ(*a, *b);
            EXPECT_EQ(qHash(*a), qHash(*b));
        }
    }

    const DodorMapNetwork network =
        DodorMapNetwork::layout(fixture.home, fixture.boards(false), fixture.noteLinks, {}, kNow);
    const DodorMapNetwork other =
        DodorMapNetwork::layout(fixture.home, fixture.boards(true), fixture.noteLinks, {}, kNow);
    EXPECT_EQ(network, other);
    EXPECT_EQ(qHash(network), qHash(other));
    // Two empty networks would also compare equal, so this keeps the checks above meaningful.
    EXPECT_FALSE(network.graph.nodes.isEmpty());
}

} // namespace dodor_medium_fixture
