/*
 * Checks DodorMapGraph::build, which turns projects, themes, an opened board's notes and search
 * hits into nodes joined by parent and related edges. Inputs gathers the arguments, and its build
 * adds the fixed time and the default tuning, so a test states just what it varies. Strengths,
 * pruning, radii, filtering and search ranks are compared with worked values. The last test also
 * passes a DodorMapRelatedEdgesMemo and expects the same graph as a build without one after each
 * change to the inputs.
 */
#include "DodorMapNetworkFixture.h"

#include "boards/ThemeAreaBoard.h"
#include "dodormap/DocumentFilter.h"
#include "dodormap/DodorMapGraph.h"
#include "dodormap/DodorMapInputs.h"
#include "dodormap/DodorMapRelatedEdges.h"
#include "dodormap/EntryLinkIndex.h"
#include "support/CanvasTuning.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace dodor_graph_build {

using namespace quorvel::test;

const QDateTime kNow(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

// The tests fill this by position, often only the first few members, so the order of the fields is
// part of how it is used. For bridges, unset and empty differ: an empty list takes the effect of
// cosines away, an unset one leaves it.
struct Inputs
{
    HomeBoard home;
    std::optional<ThemeAreaBoard> areas;
    QList<ProjectLink> links;
    std::optional<QList<ProjectBridge>> bridges;
    std::optional<FocusedBoard> focused;
    QList<SearchHitDocument> hits;
    DocumentFilter filter;

    DodorMapGraph build() const
    {
        return DodorMapGraph::build(home, areas, links, bridges, focused, hits, filter, kNow,
                                    DodorMapTuning::defaultTuning());
    }
};

// Each project gets one entry and no themes, so related edges can be tested without theme nodes.
// "unfiled" counts as a project only when it has notes, which is why tests that link to it pass a
// count.
HomeBoard homeOf(const QStringList &ids, qint64 unfiled = 0)
{
    HomeBoard home;
    for (const QString &id : ids)
        home.projects.append(homeRow(id, {}, 1));
    home.unfiled.entryCount = unfiled;
    return home;
}

// An absent id stands for the unfiled notes.
ProjectLink link(std::optional<QString> a, std::optional<QString> b, double cosine)
{
    return ProjectLink{std::move(a), std::move(b), cosine};
}

// The name doubles as the id, so areas on one board need different names. Two areas that hold the
// same pair of projects are what raises that pair to full strength.
ThemeArea area(const QString &name, const QList<std::optional<QString>> &projects)
{
    ThemeArea made;
    made.id = name;
    made.name = name;
    for (const auto &project : projects) {
        ThemeAreaMember member;
        member.themeId = name + u"-theme"_s;
        member.projectId = project;
        made.members.append(member);
    }
    return made;
}

// Drops the parent edges and keeps the graph's order, which the pruning test relies on.
QList<DodorMapEdge> relatedEdges(const DodorMapGraph &graph)
{
    QList<DodorMapEdge> related;
    for (const DodorMapEdge &edge : graph.edges)
        if (edge.isRelated())
            related.append(edge);
    return related;
}

SearchHitDocument hit(const QString &id, const QString &project, std::optional<QString> theme = {},
                      std::optional<QString> sourceType = {})
{
    return SearchHitDocument(id, u"Hit "_s + id, u"snippet"_s, std::move(sourceType), std::nullopt, project,
                             std::move(theme));
}

TEST(DodorMapGraphBuildTest, RelatedStrengthWorkedValues)
{
    const std::optional<QString> unfiled;
    const struct
    {
        // Worked by case: a lone cosine gives 0.5 whatever its value, and 0.3 towards the unfiled
        // notes. Cosines 0.9, 0.5 and 0.1 are spread over their own range, so 0.9 becomes 1 and
        // 0.1 becomes 0, which makes no edge. One shared area gives 0.5 and two give 1. A bridge
        // of 6 gives 6 / 15 = 0.4 between projects but no edge to the unfiled notes.
        const char *situation;
        Inputs inputs;
        // The pair as the edge must show it, smaller id first, even where the bridge or area lists
        // the two the other way round.
        QString a, b;
        std::optional<double> strength; // none: no edge
    } cases[] = {
        {"one link, fewer than three", {homeOf({u"p"_s, u"q"_s}), {}, {link(u"p"_s, u"q"_s, 0.8)}}, u"p"_s, u"q"_s, 0.5},
        {"one link to the unfiled notes", {homeOf({u"p"_s}, 2), {}, {link(u"p"_s, unfiled, 0.8)}}, u"p"_s, u"unfiled"_s, 0.3},
        {"the highest of three spread links", {homeOf({u"p"_s, u"q"_s, u"r"_s, u"s"_s}), {},
          {link(u"p"_s, u"q"_s, 0.9), link(u"p"_s, u"r"_s, 0.5), link(u"q"_s, u"s"_s, 0.1)}}, u"p"_s, u"q"_s, 1.0},
        {"the lowest of three spread links", {homeOf({u"p"_s, u"q"_s, u"r"_s, u"s"_s}), {},
          {link(u"p"_s, u"q"_s, 0.9), link(u"p"_s, u"r"_s, 0.5), link(u"q"_s, u"s"_s, 0.1)}}, u"q"_s, u"s"_s, {}},
        {"an empty bridge list zeroes the cosine", {homeOf({u"p"_s, u"q"_s}), {}, {link(u"p"_s, u"q"_s, 0.8)},
          QList<ProjectBridge>{}}, u"p"_s, u"q"_s, {}},
        {"one shared area", {homeOf({u"p"_s, u"q"_s}), ThemeAreaBoard{{area(u"A"_s, {u"p"_s, u"q"_s})}, 0, 0, {}}},
         u"p"_s, u"q"_s, 0.5},
        {"two shared areas", {homeOf({u"p"_s, u"q"_s}),
          ThemeAreaBoard{{area(u"B"_s, {u"q"_s, u"p"_s}), area(u"A"_s, {u"p"_s, u"q"_s})}, 0, 0, {}}},
         u"p"_s, u"q"_s, 1.0},
        {"bridge of 6", {homeOf({u"p"_s, u"q"_s}), {}, {}, QList<ProjectBridge>{{u"q"_s, u"p"_s, 6, {}, 0}}},
         u"p"_s, u"q"_s, 0.4},
        {"bridge of 15", {homeOf({u"p"_s, u"q"_s}), {}, {}, QList<ProjectBridge>{{u"p"_s, u"q"_s, 15, {}, 0}}},
         u"p"_s, u"q"_s, 1.0},
        {"bridge of 6 to the unfiled notes", {homeOf({u"p"_s}, 2), {}, {},
          QList<ProjectBridge>{{u"p"_s, u"unfiled"_s, 6, {}, 0}}}, u"p"_s, u"unfiled"_s, {}},
        {"a link to a project not on the home board", {homeOf({u"p"_s, u"q"_s}), {}, {link(u"p"_s, u"x"_s, 0.8)}},
         u"p"_s, u"x"_s, {}},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.situation);
        const QList<DodorMapEdge> related = relatedEdges(testCase.inputs.build());
        // The search goes by exact direction, so an edge from b to a would count as missing.
        const auto found = std::find_if(related.cbegin(), related.cend(), [&](const DodorMapEdge &edge) {
            return edge.sourceId == testCase.a && edge.targetId == testCase.b;
        });
        if (!testCase.strength) {
            EXPECT_EQ(found, related.cend());
            continue;
        }
        ASSERT_NE(found, related.cend());
        // The strengths come from divisions and differences of decimals, so a tiny rounding error
        // is allowed.
        EXPECT_NEAR(found->strength, *testCase.strength, 1e-12);
    }
}

TEST(DodorMapGraphBuildTest, RelatedEdgeCarriesItsSignals)
{
    // The link and one area name q first, yet both signals must land on the single edge of the
    // pair.
    Inputs inputs{homeOf({u"p"_s, u"q"_s}), ThemeAreaBoard{{area(u"Zeta"_s, {u"p"_s, u"q"_s}), area(u"Alpha"_s, {u"q"_s, u"p"_s})}, 0, 0, {}},
                  {link(u"q"_s, u"p"_s, 0.7)}};
    const QList<DodorMapEdge> related = relatedEdges(inputs.build());
    ASSERT_EQ(related.size(), 1);
    // The edge keeps the raw cosine, not the value it was scaled to for the strength. Area names
    // are sorted, and without bridges the link count is 0.
    EXPECT_EQ(related[0].kind.cosine, 0.7);
    EXPECT_EQ(related[0].kind.sharedAreaNames, (QStringList{u"Alpha"_s, u"Zeta"_s}));
    EXPECT_EQ(related[0].kind.linkCount, 0);
}

TEST(DodorMapGraphBuildTest, ALinkFromAProjectToItselfMakesNoEdge)
{
    // Two absent ids mean a link from the unfiled notes to themselves; the count of 3 makes sure
    // that project exists, so the link is not dropped merely for lack of a node.
    Inputs inputs{homeOf({u"p"_s}, 3), {}, {link(std::nullopt, std::nullopt, 0.9), link(u"p"_s, u"p"_s, 0.9)}};
    EXPECT_TRUE(relatedEdges(inputs.build()).isEmpty());
}

TEST(DodorMapGraphBuildTest, PruningKeepsAnEdgeWhileOneEndHasRoom)
{
    // "hub" has five partners of strength 1.0 (two shared areas each); the partners have room.
    Inputs inputs{homeOf({u"hub"_s, u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s})};
    ThemeAreaBoard board;
    for (const QString &partner : {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}) {
        board.areas.append(area(u"x-"_s + partner, {u"hub"_s, partner}));
        board.areas.append(area(u"y-"_s + partner, {u"hub"_s, partner}));
    }
    inputs.areas = board;
    // Each partner has "hub" as its one neighbour, so its end has room and all five edges stay,
    // even though "hub" goes past three.
    EXPECT_EQ(relatedEdges(inputs.build()).size(), 5);

    // Both ends full: "hub" already has three strong partners and "d" three of its own, so their weaker
    // edge is dropped; "e" still has room and keeps its weak edge to "hub".
    ThemeAreaBoard busy;
    // Two areas make a pair of strength 1.0, while the single "weak" areas below make 0.5, so the
    // strong edges take up the room first.
    const auto strong = [&](const QString &x, const QString &y) {
        busy.areas.append(area(u"x"_s + x + y, {x, y}));
        busy.areas.append(area(u"y"_s + x + y, {x, y}));
    };
    for (const QString &partner : {u"a"_s, u"b"_s, u"c"_s})
        strong(u"hub"_s, partner);
    for (const QString &partner : {u"f"_s, u"g"_s, u"h"_s})
        strong(u"d"_s, partner);
    busy.areas.append(area(u"weak-d"_s, {u"hub"_s, u"d"_s}));
    busy.areas.append(area(u"weak-e"_s, {u"hub"_s, u"e"_s}));
    Inputs crowded{homeOf({u"hub"_s, u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s, u"h"_s}), busy};
    QStringList ids;
    for (const DodorMapEdge &edge : relatedEdges(crowded.build()))
        ids.append(edge.id());
    // Three edges at "hub", three at "d" and the one to "e"; d→hub is the one that is gone.
    EXPECT_EQ(ids, (QStringList{u"a→hub"_s, u"b→hub"_s, u"c→hub"_s, u"d→f"_s, u"d→g"_s, u"d→h"_s, u"e→hub"_s}));
}

TEST(DodorMapGraphBuildTest, RadiiScaleWithTheLargestCount)
{
    HomeBoard home = homeOf({});
    // The themes are scaled by the largest theme count on the whole home board: t3 lies in another
    // project than t8 but is still measured against its 9 notes, 3 + 5 × √(1/9) ≈ 4.67.
    home.projects = {homeRow(u"big"_s, {networkTheme(u"t8"_s, 9), networkTheme(u"t0"_s, 0)}, 100),
                     homeRow(u"none"_s, {networkTheme(u"t3"_s, 1)}, 0)};
    const DodorMapGraph graph = Inputs{home}.build();
    const auto radius = [&](const QString &id) { return firstDodorMapNodeWithId(graph.nodes, id)->displayRadius; };
    EXPECT_DOUBLE_EQ(radius(u"big"_s), 26);
    EXPECT_DOUBLE_EQ(radius(u"none"_s), 9);
    EXPECT_DOUBLE_EQ(radius(u"t8"_s), 8);
    EXPECT_DOUBLE_EQ(radius(u"t3"_s), 3 + 5 * std::sqrt(1.0 / 9.0));
    EXPECT_FALSE(firstDodorMapNodeWithId(graph.nodes, u"t0"_s)); // no notes, no node
    // One parent edge for each theme that has a node, t8 and t3.
    EXPECT_EQ(graph.edges.size(), 2);

    // Every count at most 1: the divisor is 1.
    EXPECT_DOUBLE_EQ(Inputs{homeOf({u"one"_s})}.build().nodes[0].displayRadius, 26);
    // Without projects on the home board, neither the link nor the search hit can add anything.
    EXPECT_EQ(DodorMapGraph::build(HomeBoard{}, {}, {link(u"p"_s, u"q"_s, 1)}, {}, {}, {hit(u"h"_s, u"p"_s)}, {},
                                   kNow, DodorMapTuning::defaultTuning()),
              DodorMapGraph::empty());
}

TEST(DodorMapGraphBuildTest, OpenedBoardAndSearchHits)
{
    HomeBoard home = homeOf({});
    home.projects = {homeRow(u"p"_s, {networkTheme(u"t"_s, 2)}, 2), homeRow(u"q"_s, {networkTheme(u"u"_s, 1)}, 1)};
    // e2 lies in u, a theme of q, although the board is p's, and is placed under u. e3 names an
    // unknown theme and falls back to the project, and e4 is text, so the voice filter removes it
    // along with its link to e1.
    ProjectBoard board = projectBoard(u"p"_s, {}, {networkEntry(u"e1"_s, u"t"_s, u"voice"_s), networkEntry(u"e2"_s, u"u"_s, u"voice"_s),
                                                    networkEntry(u"e3"_s, u"gone"_s, u"voice"_s), networkEntry(u"e4"_s, {}, u"text"_s)});
    board.links = {BoardLink{u"e1"_s, u"e2"_s, 0.75}, BoardLink{u"e1"_s, u"e4"_s, 0.9}, BoardLink{u"e2"_s, u"e3"_s, 0.4}};
    Inputs inputs{home};
    inputs.focused = FocusedBoard{u"p"_s, board};
    inputs.filter.sourceType = EntrySourceType::voice;
    // x1 names an unknown project and gets neither a node nor a rank, so e2 has rank 0. x2 fails
    // the filter. x3 falls back to its project because its theme is unknown, and its second hit
    // makes no second node.
    inputs.hits = {hit(u"x1"_s, u"nowhere"_s, {}, u"voice"_s), hit(u"e2"_s, u"p"_s, {}, u"voice"_s),
                   hit(u"x2"_s, u"q"_s, u"u"_s, u"text"_s), hit(u"x3"_s, u"q"_s, u"missing"_s, u"voice"_s),
                   hit(u"x3"_s, u"q"_s, {}, u"voice"_s)};
    const DodorMapGraph graph = inputs.build();

    QStringList nodes;
    // Writes each node as id<parent#rank, with "-" for no rank, so one list checks order, parent
    // and rank together.
    for (const DodorMapNode &node : graph.nodes)
        nodes.append(node.id + u'<' + node.kind.parentId + u'#'
                     + (node.searchRank ? QString::number(*node.searchRank) : u"-"_s));
    EXPECT_EQ(nodes, (QStringList{u"p<#-"_s, u"q<#-"_s, u"t<p#-"_s, u"u<q#-"_s, u"e1<t#-"_s, u"e2<u#0"_s,
                                  u"e3<p#-"_s, u"x3<q#2"_s}));
    QStringList edges;
    for (const DodorMapEdge &edge : graph.edges)
        edges.append(edge.id());
    EXPECT_EQ(edges, (QStringList{u"t→p"_s, u"u→q"_s, u"e1→t"_s, u"e2→u"_s, u"e3→p"_s, u"e1→e2"_s, u"e2→e3"_s,
                                  u"x3→q"_s}));
    const auto node = [&](const QString &id) { return *firstDodorMapNodeWithId(graph.nodes, id); };
    // A cosine of 0.75 gives 0.5, and 0.4 falls to 0. Between notes a strength of 0 still leaves
    // an edge, unlike between projects.
    EXPECT_DOUBLE_EQ(graph.edges[5].strength, 0.5);
    EXPECT_DOUBLE_EQ(graph.edges[6].strength, 0.0);
    // A note found by the search is drawn larger, 8 instead of 6.5.
    EXPECT_EQ(node(u"e2"_s).displayRadius, 8);
    EXPECT_EQ(node(u"e2"_s).label, u"Note e2"_s); // changed in place, not replaced
    EXPECT_EQ(node(u"e1"_s).displayRadius, 6.5);
    EXPECT_EQ(node(u"e1"_s).colorHex, u"#p"_s);
    EXPECT_EQ(node(u"x3"_s).colorHex, u"#q"_s);
    EXPECT_EQ(node(u"x3"_s).projectId, u"q"_s);
}

// A kept memo hands back the edges it made while their inputs stay, and makes them again, as a fresh
// build would, once any input changes; a new focus or search between builds changes none of them.
TEST(DodorMapGraphBuildTest, KeptRelatedEdgesFollowEveryChangeOfWhatTheyAreMadeOf)
{
    HomeBoard home = homeOf({u"p"_s, u"q"_s, u"r"_s});
    home.projects[0].themes = {networkTheme(u"t"_s, 1)};
    Inputs inputs{home, ThemeAreaBoard{{area(u"A"_s, {u"p"_s, u"q"_s})}, 0, 0, {}},
                  {link(u"p"_s, u"q"_s, 0.9), link(u"q"_s, u"r"_s, 0.5), link(u"p"_s, u"r"_s, 0.1)}};
    const ProjectBoard board = projectBoard(u"p"_s, {}, {networkEntry(u"e1"_s, u"t"_s, u"voice"_s)});
    // One memo lives through all the steps, so each build meets what the step before left in it.
    DodorMapRelatedEdgesMemo memo;
    const auto buildWithMemo = [&] {
        return DodorMapGraph::build(inputs.home, inputs.areas, inputs.links, inputs.bridges, inputs.focused,
                                    inputs.hits, inputs.filter, kNow, DodorMapTuning::defaultTuning(), &memo);
    };
    const auto keptEdges = [&] {
        // The id set includes "unfiled" once it has notes, so their appearance changes the memo's
        // inputs just as a new project does.
        QSet<QString> ids;
        for (const HomeBoardProject &project : inputs.home.projectsWithUnfiled())
            ids.insert(project.id());
        return memo.edges(ids, inputs.areas, inputs.links, inputs.bridges, DodorMapTuning::defaultTuning());
    };

    const struct
    {
        // The steps add up: each one changes the inputs that earlier steps left, so their order
        // matters. For example, the area's members must be changed before the areas are removed.
        // The step with equal links in another list expects no remake, which means inputs are
        // compared by value and not by where they are stored.
        const char *change;
        std::function<void()> apply;
        bool remakes;
    } steps[] = {
        {"the first build", [] {}, true},
        {"a focused board", [&] { inputs.focused = FocusedBoard{u"p"_s, board}; }, false},
        {"a search hit", [&] { inputs.hits = {hit(u"x"_s, u"q"_s)}; }, false},
        {"equal links in another list", [&] { inputs.links = QList<ProjectLink>(inputs.links.cbegin(), inputs.links.cend()); }, false},
        {"a link's cosine", [&] { inputs.links[2].cosine = 0.7; }, true},
        {"bridges arriving empty", [&] { inputs.bridges = QList<ProjectBridge>{}; }, true},
        {"a bridge", [&] { inputs.bridges = QList<ProjectBridge>{{u"q"_s, u"r"_s, 15, {}, 0}}; }, true},
        {"an area's members", [&] { inputs.areas->areas[0] = area(u"A"_s, {u"q"_s, u"r"_s}); }, true},
        {"the areas gone", [&] { inputs.areas.reset(); }, true},
        {"a project added", [&] { inputs.home.projects.append(homeRow(u"s"_s, {}, 1)); }, true},
        {"unfiled notes appearing", [&] { inputs.home.unfiled.entryCount = 3; }, true},
        {"the focus cleared", [&] { inputs.focused.reset(); }, false},
    };
    const QList<DodorMapEdge> *last = nullptr;
    const DodorMapEdge *lastData = nullptr;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.change);
        step.apply();
        const DodorMapGraph built = buildWithMemo();
        // The expected graph is built from the same inputs without a memo, so edges kept too long
        // show up as a difference.
        EXPECT_EQ(built.nodes, inputs.build().nodes);
        EXPECT_EQ(built.edges, inputs.build().edges);
        const QList<DodorMapEdge> &kept = keptEdges();
        EXPECT_EQ(kept, relatedEdges(inputs.build()));
        if (last) {
            EXPECT_EQ(&kept, last);
            // Kept edges are the very list made before; remade ones a new one.
            EXPECT_EQ(kept.constData() != lastData, step.remakes);
        }
        last = &kept;
        lastData = kept.constData();
    }
}

} // namespace dodor_graph_build
