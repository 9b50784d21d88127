/*
 * Pins down the value types and small queries of the dodor map: note filters, time windows, edges,
 * nodes, graphs, pair keys, decoded inputs and tuning defaults. The tests are independent of each
 * other; they share a fixed time and two helpers that build an edge or a node from plain strings.
 * Filter and scope rules are laid out as tables whose rows pair an input with the expected answer.
 * Equality and hashing are checked along with the queries, since these types are compared as whole
 * values.
 */
#include "dodormap/DocumentFilter.h"
#include "dodormap/DodorMapGraph.h"
#include "dodormap/DodorMapInputs.h"
#include "support/CanvasTuning.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// Filters take the current time as an argument, so a fixed value lets the window edges be tested
// to the second.
const QDateTime mapNow(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);

// The strength is separate from any score inside the kind, and the ordering of related edges below
// depends on that. The one-sided flag starts as false.
DodorMapEdge edge(const char *source, const char *target, DodorMapEdge::Kind kind, double strength = 0.5)
{
    return DodorMapEdge{QString::fromUtf8(source), QString::fromUtf8(target), std::move(kind), strength, false};
}

// Without a projectId the node belongs to no project, even if its parent is one; the scope and
// document queries below rely on the difference.
DodorMapNode node(const char *id, DodorMapNode::Kind kind, std::optional<QString> projectId = {}, const char *label = "")
{
    DodorMapNode n;
    n.id = QString::fromUtf8(id);
    n.kind = std::move(kind);
    n.label = QString::fromUtf8(label);
    n.projectId = std::move(projectId);
    return n;
}

} // namespace

TEST(DocumentFilterTest, SourceAndWindowEachRejectNotesThatLackOrMissTheirValue)
{
    // With neither part set, the filter accepts even a note that has no source and no date.
    const DocumentFilter all;
    EXPECT_FALSE(all.isActive());
    EXPECT_TRUE(all.matches(std::nullopt, std::nullopt, mapNow));

    // 604800 seconds are 7 × 86400, so the week that ends at mapNow starts on 29 December 2025 at
    // 09:00 UTC.
    const QDateTime start = mapNow.addSecs(-604800);
    // Sources are compared case-sensitively, so "Meeting" fails. The window includes its first
    // second and rejects the one before it. It has no upper end, so a note three days ahead
    // passes. If both parts are set, both must match.
    const struct
    {
        DocumentFilter filter;
        std::optional<QString> source;
        std::optional<QDateTime> timestamp;
        bool passes;
    } cases[] = {
        {{EntrySourceType::meeting, {}}, u"meeting"_s, {}, true},
        {{EntrySourceType::meeting, {}}, u"Meeting"_s, {}, false},
        {{EntrySourceType::meeting, {}}, std::nullopt, {}, false},
        {{EntrySourceType::ixa, {}}, u"ixa"_s, {}, true},
        {{{}, TimeWindow::week}, {}, start, true},
        {{{}, TimeWindow::week}, {}, start.addSecs(-1), false},
        {{{}, TimeWindow::week}, {}, std::nullopt, false},
        {{{}, TimeWindow::week}, {}, mapNow.addDays(3), true},
        {{EntrySourceType::voice, TimeWindow::week}, u"voice"_s, mapNow, true},
        {{EntrySourceType::voice, TimeWindow::week}, u"text"_s, mapNow, false},
        {{EntrySourceType::voice, TimeWindow::week}, u"voice"_s, start.addSecs(-1), false},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(c.filter.isActive());
        EXPECT_EQ(c.filter.matches(c.source, c.timestamp, mapNow), c.passes)
            << c.source.value_or(u"-"_s).toStdString() << " " << (c.timestamp ? c.timestamp->toString(Qt::ISODate).toStdString() : "-");
    }

    const DocumentFilter a{EntrySourceType::voice, TimeWindow::month};
    DocumentFilter b = a;
    EXPECT_EQ(a, b);
    // Equal filters must hash alike to work as hash keys. For the changed copy just inequality is
    // checked, since different values may share a hash.
    EXPECT_EQ(qHash(a), qHash(b));
    b.window.reset();
    EXPECT_NE(a, b);
}

TEST(TimeWindowTest, RawValuesLabelsAndDays)
{
    // Parsing takes the exact lower-case raw value. The capitalised form is a label for display
    // and is not accepted back.
    EXPECT_EQ(parseTimeWindow(u"Week"), std::nullopt);
    EXPECT_EQ(parseTimeWindow(u"quarter"), TimeWindow::quarter);
    EXPECT_EQ(label(TimeWindow::quarter), u"Quarter"_s);
    EXPECT_EQ(days(TimeWindow::quarter), 90);
    // Offsets are negative because they are added to the current time to get the cutoff: a week is
    // -7 × 86400, a year -365 × 86400 = -31536000.
    EXPECT_EQ(cutoffOffsetSeconds(TimeWindow::week), -604800);
    EXPECT_EQ(cutoffOffsetSeconds(TimeWindow::year), -31536000);
    EXPECT_EQ(allTimeWindows(), (QList<TimeWindow>{TimeWindow::week, TimeWindow::month, TimeWindow::quarter, TimeWindow::year}));
}

TEST(DodorMapEdgeTest, IdsAreDirectedAndOtherEndFallsBackToTheSource)
{
    const DodorMapEdge xy = edge("x", "y", DodorMapEdge::Kind::parent());
    EXPECT_EQ(xy.id(), u"x→y"_s);
    // Since the id keeps the direction, the same two nodes have two possible edge ids. Code that
    // wants one entry per pair needs PairKey instead.
    EXPECT_NE(xy.id(), edge("y", "x", DodorMapEdge::Kind::parent()).id());
    EXPECT_EQ(xy.otherEnd(u"x"_s), u"y"_s);
    EXPECT_EQ(edge("y", "x", DodorMapEdge::Kind::parent()).otherEnd(u"x"_s), u"y"_s);
    // The id x is at neither end of p→q and still gets p back. The result therefore does not prove
    // that the edge touches the id; involves answers that.
    EXPECT_EQ(edge("p", "q", DodorMapEdge::Kind::parent()).otherEnd(u"x"_s), u"p"_s);
    EXPECT_TRUE(xy.involves(u"y"_s));
    EXPECT_FALSE(xy.involves(u"z"_s));

    DodorMapEdge oneSided = xy;
    oneSided.isOneSided = true;
    EXPECT_NE(xy, oneSided);
    // Holds because the hash takes in the one-sided flag as well as the ends.
    EXPECT_NE(qHash(xy), qHash(oneSided));
    // An absent first value is not the same as 0.0, and in the next check the same tags in another
    // order make a different kind.
    EXPECT_NE(DodorMapEdge::Kind::related(std::nullopt, {}, 0), DodorMapEdge::Kind::related(0.0, {}, 0));
    EXPECT_NE(DodorMapEdge::Kind::semantic(0.5, {u"a"_s, u"b"_s}), DodorMapEdge::Kind::semantic(0.5, {u"b"_s, u"a"_s}));
}

TEST(DodorMapNodeTest, KindsCompareWithTheirParentAndNodesOverEveryField)
{
    const DodorMapNode theme = node("t", DodorMapNode::Kind::theme(u"p"_s));
    EXPECT_TRUE(theme.isTheme());
    EXPECT_EQ(theme.parentId(), u"p"_s);
    EXPECT_EQ(node("p", DodorMapNode::Kind::project()).parentId(), std::nullopt);
    // A theme and a document under the same parent p differ, so the comparison covers the kind as
    // well as the parent id.
    EXPECT_NE(DodorMapNode::Kind::theme(u"p"_s), DodorMapNode::Kind::document(u"p"_s));
    EXPECT_NE(DodorMapNode::Kind::theme(u"p"_s), DodorMapNode::Kind::theme(u"q"_s));

    DodorMapNode wider = theme;
    wider.displayRadius = 4;
    EXPECT_NE(theme, wider);
    EXPECT_NE(qHash(theme), qHash(wider));
    // Starts again from the unchanged theme, so that the rank is the single difference. A node
    // counts as a search hit through having a rank.
    wider = theme;
    wider.searchRank = 1;
    EXPECT_TRUE(wider.isSearchHit());
    EXPECT_FALSE(theme.isSearchHit());
}

TEST(DodorMapNodeTest, CenterScopeTakesTheCentreItsChildrenAndForAProjectItsRecords)
{
    using Kind = DodorMapNode::Kind;
    const DodorMapNode project = node("p", Kind::project());
    const DodorMapNode theme = node("t", Kind::theme(u"p"_s));
    const DodorMapNode note = node("n", Kind::document(u"t"_s), u"p"_s);
    const DodorMapNode otherNote = node("m", Kind::document(u"x"_s), u"q"_s);
    const DodorMapNode loose = node("l", Kind::document(u"dodor-unsorted:p"_s));
    const DodorMapNode otherProject = node("q", Kind::project());
    // A node is in scope if it is the centre, if its parent is the centre, or, for a project
    // centre alone, if its projectId is the centre's id. Note n under theme t is thus in scope of
    // p through its project. The loose note is not: it has no projectId, and its parent id
    // "dodor-unsorted:p" is not taken apart to find p.
    const struct
    {
        const char *name;
        DodorMapNode node;
        std::optional<DodorMapNode> center;
        bool inScope;
    } cases[] = {
        {"no centre takes all", otherNote, std::nullopt, true},
        {"the centre itself", theme, theme, true},
        {"a child of a theme centre", note, theme, true},
        {"a note of the project under another parent", note, project, true},
        {"a theme of the project", theme, project, true},
        {"a note of another project", otherNote, project, false},
        {"no parent match and no project", loose, project, false},
        {"another project", otherProject, project, false},
        {"a theme centre takes its notes, not its project's", otherNote, node("x", Kind::theme(u"q"_s)), true},
        {"a theme centre leaves the project's other notes", note, node("x", Kind::theme(u"p"_s)), false},
        {"a note centre takes no siblings", loose, note, false},
        {"a project id is no scope for a note centre", node("k", Kind::task(u"z"_s), u"n"_s), note, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DodorMapNode::isInCenterScope(c.node, c.center), c.inScope) << c.name;
}

TEST(DodorMapGraphTest, QueriesOverNodesAndEdges)
{
    DodorMapGraph graph;
    // The list holds d1 twice, d2 with p as parent but no projectId, and d3 in another project.
    // These cases tell the queries below apart.
    graph.nodes = {node("p", DodorMapNode::Kind::project()), node("t", DodorMapNode::Kind::theme(u"p"_s), u"p"_s),
                   node("d1", DodorMapNode::Kind::document(u"t"_s), u"p"_s, "first"),
                   node("d2", DodorMapNode::Kind::document(u"p"_s)), node("d3", DodorMapNode::Kind::document(u"q"_s), u"q"_s),
                   node("d1", DodorMapNode::Kind::document(u"t"_s), u"p"_s, "second")};
    const auto related = DodorMapEdge::Kind::related(0.7, {}, 0);
    graph.edges = {edge("p", "q", related, 0.4), edge("p", "t", DodorMapEdge::Kind::parent(), 0.9),
                   edge("r", "p", related, 0.9), edge("p", "s", related, 0.4),
                   edge("p", "d1", DodorMapEdge::Kind::semantic(0.8, {}), 1.0), edge("p", "p", DodorMapEdge::Kind::parent())};

    QStringList relatedIds;
    for (const DodorMapEdge &e : graph.relatedEdges(u"p"_s))
        relatedIds.append(e.id());
    // Related edges count in either direction and come strongest first: r→p with 0.9, then the two
    // with 0.4. The semantic edge is left out in spite of its strength of 1.0, because its kind is
    // different.
    EXPECT_EQ(relatedIds, (QStringList{u"r→p"_s, u"p→q"_s, u"p→s"_s}));

    // Neighbours are gathered over every kind of edge and in both directions. The edge p→p makes p
    // its own neighbour.
    EXPECT_EQ(graph.neighborIds(u"p"_s), (QSet<QString>{u"q"_s, u"t"_s, u"r"_s, u"s"_s, u"d1"_s, u"p"_s}));

    QStringList documents;
    for (const DodorMapNode &n : graph.documentNodes(u"p"_s))
        documents.append(n.id);
    // Documents are picked by projectId, not by parent, so d2 is missing. Duplicates are not
    // merged, so both d1 nodes are returned.
    EXPECT_EQ(documents, (QStringList{u"d1"_s, u"d1"_s}));

    // With duplicate ids the earlier node in the list wins. The lookup is case-sensitive, so "D1"
    // finds nothing.
    EXPECT_EQ(firstDodorMapNodeWithId(graph.nodes, u"d1"_s)->label, u"first"_s);
    EXPECT_EQ(firstDodorMapNodeWithId(graph.nodes, u"D1"_s), std::nullopt);

    DodorMapGraph copy = graph;
    EXPECT_EQ(copy, graph);
    EXPECT_EQ(qHash(copy), qHash(graph));
    EXPECT_TRUE(DodorMapGraph::empty().nodes.isEmpty());
    EXPECT_TRUE(DodorMapGraph::empty().edges.isEmpty());
}

TEST(DodorMapGraphTest, PairKeysKeepTheSmallerIdFirst)
{
    // Putting the two ids in order lets links found as a–b and as b–a share one key, which is what
    // allows them to be deduplicated.
    const auto key = DodorMapGraph::PairKey::of(u"b"_s, u"a"_s);
    EXPECT_EQ(key.a, u"a"_s);
    EXPECT_EQ(key.b, u"b"_s);
    EXPECT_EQ(key, DodorMapGraph::PairKey::of(u"a"_s, u"b"_s));
    EXPECT_EQ(qHash(key), qHash(DodorMapGraph::PairKey::of(u"a"_s, u"b"_s)));
    // Plain string order: capitals before lower case; "unfiled" pairs like any key.
    EXPECT_EQ(DodorMapGraph::PairKey::of(u"unfiled"_s, u"Z"_s).a, u"Z"_s);
    // Two equal ids are accepted and give a key with the same id twice, so a caller that wants no
    // self-links has to drop them itself.
    const auto same = DodorMapGraph::PairKey::of(u"x"_s, u"x"_s);
    EXPECT_EQ(same.a, same.b);
}

TEST(DodorMapInputsTest, ProjectLinksNeedACosineAndSearchHitsLowerCaseTheirUuids)
{
    // Either end may be absent or null and then decodes to nullopt. The cosine is required and
    // must be a number: an integer 1 is accepted, the string "0.4" throws.
    EXPECT_EQ(ProjectLink::fromJson(Json::parse(R"({"cosine":0.4})")), (ProjectLink{std::nullopt, std::nullopt, 0.4}));
    EXPECT_EQ(ProjectLink::fromJson(Json::parse(R"({"a":null,"b":"p","cosine":1})")).a, std::nullopt);
    EXPECT_THROW(ProjectLink::fromJson(Json::parse(R"({"a":"p","b":"q"})")), JsonDecodingError);
    EXPECT_THROW(ProjectLink::fromJson(Json::parse(R"({"cosine":"0.4"})")), JsonDecodingError);

    // The constructor lower-cases ids that are UUIDs, so they can match ids written in lower case
    // elsewhere. An id of another form is accepted as it stands, and a missing theme stays
    // missing.
    const SearchHitDocument hit(u"3F9A2C4E-1B7D-4E8F-A0C6-5D2B9E1F7A30"_s, u"T"_s, u"S"_s, std::nullopt, std::nullopt,
                                u"not-a-uuid"_s, std::nullopt);
    EXPECT_EQ(hit.id, u"3f9a2c4e-1b7d-4e8f-a0c6-5d2b9e1f7a30"_s);
    EXPECT_EQ(hit.projectId, u"not-a-uuid"_s);
    EXPECT_EQ(hit.themeId, std::nullopt);
    const SearchHitDocument themed(u"e"_s, u"T"_s, u"S"_s, std::nullopt, std::nullopt, u"P"_s,
                                   u"A0000000-0000-4000-8000-00000000000B"_s);
    EXPECT_EQ(themed.themeId, u"a0000000-0000-4000-8000-00000000000b"_s);
}

TEST(DodorMapTuningTest, TheSharedDefaultHoldsTheDefaults)
{
    const DodorMapTuning &tuning = DodorMapTuning::defaultTuning();
    // Comparing addresses shows that repeated calls return the same object, so holding a reference
    // to it is fine.
    EXPECT_EQ(&tuning, &DodorMapTuning::defaultTuning());
    EXPECT_EQ(tuning, DodorMapTuning{});
    // These literals fix three of the defaults, so a change to one of them has to be made here
    // too.
    EXPECT_EQ(tuning.maxRelatedPerProject, 3);
    EXPECT_EQ(tuning.semanticCosineFloor, 0.5);
    EXPECT_EQ(tuning.bridgeSaturationCount, 15);
}
