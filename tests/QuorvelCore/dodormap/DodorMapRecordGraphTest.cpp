/*
 * Exercises the step that adds entry cards, search hits and entry links to a loaded network's
 * graph, and the step that then finds positions for the nodes the network did not place.
 * RecordGraphFixture holds the network and the overview, and its build method passes them on
 * together with the cards, links and filter of the test. The graph that comes back is also the
 * input for the position check. Many assertions slice the result by index, so they depend on the
 * network's four nodes and two edges staying at the front, in their own order.
 */
#include "dodormap/DocumentFilter.h"
#include "dodormap/DodorMapNetwork.h"
#include "dodormap/DodorMapRecordGraph.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace dodor_record_graph {

// Serves both as the default card timestamp and as the current time handed to the graph builder,
// so window results do not shift with the day the tests run.
const QDateTime kRecordNow(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

DodorMapNode recordGraphNode(const QString &id, DodorMapNode::Kind kind, std::optional<QString> color = {})
{
    DodorMapNode node;
    node.id = id;
    node.kind = std::move(kind);
    node.colorHex = std::move(color);
    return node;
}

// The defaults give a voice card dated now and without a theme. Pass std::nullopt for source or at
// to get a card that lacks the value, which the filter test needs.
EntryCard recordCard(const QString &id, std::optional<QString> project, std::optional<QString> theme = {},
                     std::optional<QString> source = u"voice"_s, std::optional<QDateTime> at = kRecordNow)
{
    EntryCard card;
    card.id = id;
    card.title = u"Card "_s + id;
    card.snippet = u"about "_s + id;
    card.sourceType = std::move(source);
    card.timestamp = std::move(at);
    card.projectId = std::move(project);
    card.themeId = std::move(theme);
    card.openTaskCount = 3;
    return card;
}

DodorEntryLink recordLink(const QString &source, const QString &target, double cosine, bool oneSided = false)
{
    DodorEntryLink link;
    link.sourceEntryId = source;
    link.targetEntryId = target;
    link.cosine = cosine;
    // The tag carries the source id, so a test can tell which of two links for the same pair
    // produced the edge: the link b to a leaves "tag-b".
    link.sharedTags = {u"tag-"_s + source};
    link.isOneSided = oneSided;
    return link;
}

// Project P (placed) with theme T and note n1, the unfiled bucket, and one overview search hit.
struct RecordGraphFixture
{
    DodorMapNetwork network;
    DodorMapGraph overview;

    RecordGraphFixture()
    {
        using Kind = DodorMapNode::Kind;
        network.graph.nodes = {recordGraphNode(u"P"_s, Kind::project(), u"#abc"_s),
                               recordGraphNode(u"T"_s, Kind::theme(u"P"_s)),
                               recordGraphNode(u"dodor-unsorted:P"_s, Kind::theme(u"P"_s)),
                               recordGraphNode(u"n1"_s, Kind::document(u"T"_s))};
        // The bucket node has no parent edge here, so the network has exactly two edges and mid(2)
        // on a built graph yields the added ones.
        network.graph.edges = {{u"T"_s, u"P"_s, DodorMapEdge::Kind::parent(), 1.0, false},
                               {u"n1"_s, u"T"_s, DodorMapEdge::Kind::parent(), 1.0, false}};
        network.positions = {{u"P"_s, QPointF(100, 0)}, {u"T"_s, QPointF(130, 10)},
                             {u"dodor-unsorted:P"_s, QPointF(90, -20)}, {u"n1"_s, QPointF(140, 20)}};
        // Its text source and current timestamp decide which filters let the hit through. Rank 0
        // is a set optional and differs from having no rank.
        DodorMapNode hit = recordGraphNode(u"h1"_s, Kind::document(u"T"_s));
        hit.searchRank = 0;
        hit.sourceType = u"text"_s;
        hit.timestamp = kRecordNow;
        // P appears here again but without its colour. Comparing a built graph with the network's
        // graph therefore also shows that the network's P is kept and not replaced or doubled.
        overview.nodes = {recordGraphNode(u"P"_s, Kind::project()), hit};
    }

    DodorMapGraph build(const QHash<QString, EntryCard> &cards, const QList<DodorEntryLink> &links = {},
                        const DocumentFilter &filter = {}) const
    {
        return DodorMapRecordGraph::build(network, overview, cards, filter, links, kRecordNow);
    }
};

QStringList recordGraphIds(const DodorMapGraph &graph)
{
    QStringList ids;
    for (const DodorMapNode &node : graph.nodes)
        ids.append(node.id);
    return ids;
}

QStringList recordGraphEdgeIds(const QList<DodorMapEdge> &edges)
{
    QStringList ids;
    for (const DodorMapEdge &edge : edges)
        ids.append(edge.id());
    return ids;
}

TEST(DodorMapRecordGraph, CardBecomesRecordNode)
{
    const RecordGraphFixture fixture;
    // The card has no colour of its own. The expected "#abc" comes from node P of the graph passed
    // in, found through the card's project id.
    const DodorMapNode themed = DodorMapRecordGraph::recordNode(recordCard(u"c1"_s, u"P"_s, u"T"_s), fixture.network.graph);
    EXPECT_EQ(themed.kind, DodorMapNode::Kind::document(u"T"_s));
    EXPECT_EQ(themed.label, u"Card c1"_s);
    EXPECT_EQ(themed.colorHex, u"#abc"_s);
    EXPECT_EQ(themed.openTaskCount, 3);
    EXPECT_EQ(themed.displayRadius, 10.0);
    EXPECT_EQ(themed.snippet, u"about c1"_s);
    EXPECT_EQ(themed.projectId, u"P"_s);
    EXPECT_FALSE(themed.isUnfiled);
    EXPECT_FALSE(themed.searchRank);

    // With neither project nor theme, the node falls back to the pseudo-project "unfiled" and to a
    // parent id made of "dodor-unsorted:" plus that project id. No colour is found for it, and
    // isUnfiled still stays false.
    EntryCard untitled = recordCard(u"c2"_s, std::nullopt);
    untitled.title.clear();
    const DodorMapNode loose = DodorMapRecordGraph::recordNode(untitled, fixture.network.graph);
    EXPECT_EQ(loose.label, u"Untitled record"_s);
    EXPECT_EQ(loose.kind, DodorMapNode::Kind::document(u"dodor-unsorted:unfiled"_s));
    EXPECT_EQ(loose.projectId, u"unfiled"_s);
    EXPECT_FALSE(loose.colorHex);
    EXPECT_FALSE(loose.isUnfiled);
}

TEST(DodorMapRecordGraph, AddsHitsAndCardsOnceUnderTheirParents)
{
    const RecordGraphFixture fixture;
    // Even without cards the overview's hit joins the graph, with one parent edge to T. The whole
    // graph is compared, so any further node or edge would fail here.
    EXPECT_EQ(fixture.build({}), [&] {
        DodorMapGraph expected = fixture.network.graph;
        expected.nodes.append(fixture.overview.nodes.last());
        expected.edges.append({u"h1"_s, u"T"_s, DodorMapEdge::Kind::parent(), 1.0, false});
        return expected;
    }());

    const QHash<QString, EntryCard> cards = {
        {u"c2"_s, recordCard(u"c2"_s, u"P"_s)},           // bucket of P
        {u"c1"_s, recordCard(u"c1"_s, std::nullopt)},     // unfiled bucket is not on the map: no parent edge
        {u"n1"_s, recordCard(u"n1"_s, u"P"_s, u"T"_s)},   // already in the network
        {u"h1"_s, recordCard(u"h1"_s, u"P"_s, u"T"_s)},   // the search hit wins
    };
    const DodorMapGraph graph = fixture.build(cards);
    // A QHash has no fixed iteration order, so c1 before c2 requires the added cards to be put in
    // id order. The hit comes before them, and n1 is not repeated.
    EXPECT_EQ(recordGraphIds(graph), (QStringList{u"P"_s, u"T"_s, u"dodor-unsorted:P"_s, u"n1"_s, u"h1"_s, u"c1"_s, u"c2"_s}));
    // Equality with the overview's node means the card for h1 changes nothing: rank and text
    // source survive, and the card's title is not taken over.
    EXPECT_EQ(graph.nodes.at(4), fixture.overview.nodes.last());
    EXPECT_EQ(recordGraphEdgeIds(graph.edges.mid(2)), (QStringList{u"h1→T"_s, u"c2→dodor-unsorted:P"_s}));
}

TEST(DodorMapRecordGraph, FilterLeavesOutAddedRecordsOnly)
{
    const RecordGraphFixture fixture;
    const QHash<QString, EntryCard> cards = {
        {u"old"_s, recordCard(u"old"_s, u"P"_s, {}, u"voice"_s, kRecordNow.addDays(-40))},
        {u"undated"_s, recordCard(u"undated"_s, u"P"_s, {}, u"voice"_s, std::nullopt)},
        {u"fresh"_s, recordCard(u"fresh"_s, u"P"_s, {}, u"voice"_s, kRecordNow.addDays(-2))},
        {u"nosource"_s, recordCard(u"nosource"_s, u"P"_s, {}, std::nullopt)},
    };
    struct FilterCase
    {
        DocumentFilter filter;
        QStringList added;
    };
    // A set source rejects both a different source and a missing one, so voice drops h1 and
    // nosource. A set window rejects undated cards and those before its cutoff, so month drops
    // undated and the card of 40 days ago. With text and week together, fresh passes the window
    // but fails on its source, which leaves h1.
    const QList<FilterCase> cases = {
        {{}, {u"h1"_s, u"fresh"_s, u"nosource"_s, u"old"_s, u"undated"_s}},
        {{EntrySourceType::voice, std::nullopt}, {u"fresh"_s, u"old"_s, u"undated"_s}},
        {{std::nullopt, TimeWindow::month}, {u"h1"_s, u"fresh"_s, u"nosource"_s}},
        {{EntrySourceType::text, TimeWindow::week}, {u"h1"_s}},
    };
    for (const FilterCase &c : cases) {
        const QStringList ids = recordGraphIds(fixture.build(cards, {}, c.filter));
        EXPECT_EQ(ids.mid(4), c.added);
        // The network's own nodes carry neither source nor timestamp and would fail every active
        // filter here, yet they remain.
        EXPECT_EQ(ids.mid(0, 4), recordGraphIds(fixture.network.graph));
    }
}

TEST(DodorMapRecordGraph, JoinsLinkedRecordsOncePerPair)
{
    const RecordGraphFixture fixture;
    const QHash<QString, EntryCard> cards = {{u"b"_s, recordCard(u"b"_s, u"P"_s, u"T"_s)},
                                             {u"a"_s, recordCard(u"a"_s, u"P"_s, u"T"_s)}};
    // Of the two links between a and b, the first supplies all values and the 0.9 is dropped. A
    // link from a record to itself, or to an id that is not on the graph, yields no edge.
    const QList<DodorEntryLink> links = {
        recordLink(u"b"_s, u"a"_s, 0.42, true), // the first of a pair wins, lesser id first
        recordLink(u"a"_s, u"b"_s, 0.9),
        recordLink(u"n1"_s, u"T"_s, 0.7),      // joined by a network edge already
        recordLink(u"h1"_s, u"T"_s, 0.7),      // joined by a parent edge already
        recordLink(u"a"_s, u"a"_s, 1.0),
        recordLink(u"a"_s, u"elsewhere"_s, 1.0),
        recordLink(u"n1"_s, u"h1"_s, 1.7),     // strength unclamped
    };
    const DodorMapGraph graph = fixture.build(cards, links);
    // Link edges are appended after the parent edges, so the last two are the semantic ones.
    const QList<DodorMapEdge> semantic = graph.edges.mid(graph.edges.size() - 2);
    EXPECT_EQ(recordGraphEdgeIds(graph.edges.mid(2)),
              (QStringList{u"h1→T"_s, u"a→T"_s, u"b→T"_s, u"a→b"_s, u"h1→n1"_s}));
    // The link ran from b to a but the edge runs from a to b. Cosine, tags and the one-sided flag
    // are carried over unchanged by the swap, and the cosine fills both the kind and the strength.
    EXPECT_EQ(semantic.at(0), (DodorMapEdge{u"a"_s, u"b"_s, DodorMapEdge::Kind::semantic(0.42, {u"tag-b"_s}), 0.42, true}));
    EXPECT_EQ(semantic.at(1).strength, 1.7);
}

TEST(DodorMapRecordGraph, PlacesUnplacedNodesAroundTheirAnchors)
{
    const RecordGraphFixture fixture;
    const QHash<QString, EntryCard> cards = {{u"c1"_s, recordCard(u"c1"_s, std::nullopt)},
                                             {u"c2"_s, recordCard(u"c2"_s, u"P"_s, u"T"_s)},
                                             {u"c3"_s, recordCard(u"c3"_s, u"P"_s, u"gone"_s)}};
    const DodorMapGraph graph = fixture.build(cards);
    const QHash<QString, QPointF> placed = DodorMapRecordGraph::positions(fixture.network, graph);

    // Positions the network already has must come through exactly, or nodes on screen would jump
    // when records are added.
    for (auto it = fixture.network.positions.begin(); it != fixture.network.positions.end(); ++it)
        EXPECT_EQ(placed.value(it.key()), it.value()) << it.key().toStdString();
    // The anchor is the parent if it is placed, else the project, else the origin. Card c3 names
    // theme "gone", which has no node, so it is measured from P at (100, 0).
    const QList<std::pair<QString, QPointF>> anchors = {
        {u"c1"_s, QPointF(0, 0)},     // no parent, no project placed
        {u"c2"_s, QPointF(130, 10)},  // its theme
        {u"c3"_s, QPointF(100, 0)},   // unknown theme: its project
        {u"h1"_s, QPointF(130, 10)},
    };
    for (const auto &[id, anchor] : anchors) {
        ASSERT_TRUE(placed.contains(id)) << id.toStdString();
        // Added nodes must lie in a ring around the anchor, at least 45 away and less than 110, so
        // they neither cover it nor drift off.
        const double distance = std::hypot(placed.value(id).x() - anchor.x(), placed.value(id).y() - anchor.y());
        EXPECT_GE(distance, 45.0) << id.toStdString();
        EXPECT_LT(distance, 110.0) << id.toStdString();
    }
    // The same input must give the same positions again, so placement may not draw on a changing
    // random state.
    EXPECT_EQ(placed, DodorMapRecordGraph::positions(fixture.network, graph));
}

} // namespace dodor_record_graph
