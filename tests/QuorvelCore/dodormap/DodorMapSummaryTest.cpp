/*
 * Checks the figures DodorMapSummary reports for the whole map or for one chosen centre, and the
 * index it can count from. One fixed network and one fixed home board feed the tests, and their
 * numbers disagree, so an expected figure shows which of the two it came from. The main table runs
 * make without an index; the next test builds the index, inspects it and passes it to the other
 * form of make. The last test covers the source keys that both rely on.
 */
#include "boards/HomeBoard.h"
#include "dodormap/DocumentFilter.h"
#include "dodormap/DodorMapNetwork.h"
#include "dodormap/DodorMapSummary.h"
#include "dodormap/DodorMapSummaryIndex.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace dodor_map_summary {

DodorMapNode summaryNode(const QString &id, DodorMapNode::Kind kind, std::optional<QString> project = {},
                         std::optional<QString> source = {}, qint64 openTasks = 0)
{
    DodorMapNode node;
    node.id = id;
    node.kind = std::move(kind);
    node.projectId = std::move(project);
    node.sourceType = std::move(source);
    node.openTaskCount = openTasks;
    return node;
}

// Semantic is the default kind because connections are counted from semantic edges; the other
// kinds are passed in explicitly to show that they are left out.
DodorMapEdge summaryEdge(const QString &a, const QString &b, DodorMapEdge::Kind kind = DodorMapEdge::Kind::semantic(0.8, {}))
{
    return {a, b, std::move(kind), 0.8, false};
}

// Two projects with a theme, a bucket and a task, the unfiled notes; record r2's source differs from a raw
// value only in case and r3 has none. One semantic edge runs to a project, one related edge between projects.
DodorMapNetwork summaryNetwork(QSet<QString> loaded)
{
    using Kind = DodorMapNode::Kind;
    DodorMapNetwork network;
    // The five records carry 2 + 1 + 0 + 4 + 0 = 7 open tasks, the figure expected wherever the
    // home board is not used. For p1 alone it is 3.
    network.graph.nodes = {
        summaryNode(u"p1"_s, Kind::project()),
        summaryNode(u"t1"_s, Kind::theme(u"p1"_s), u"p1"_s),
        summaryNode(u"r1"_s, Kind::document(u"t1"_s), u"p1"_s, u"voice"_s, 2),
        summaryNode(u"r2"_s, Kind::document(u"t1"_s), u"p1"_s, u"Voice"_s, 1),
        summaryNode(u"r3"_s, Kind::document(u"dodor-unsorted:p1"_s), u"p1"_s, {}, 0),
        summaryNode(u"k1"_s, Kind::task(u"p1"_s), u"p1"_s),
        summaryNode(u"p2"_s, Kind::project()),
        summaryNode(u"r4"_s, Kind::document(u"dodor-unsorted:p2"_s), u"p2"_s, u"text"_s, 4),
        summaryNode(u"unfiled"_s, Kind::project()),
        summaryNode(u"r5"_s, Kind::document(u"dodor-unsorted:unfiled"_s), u"unfiled"_s, u"claude"_s),
    };
    // Three of these edges join two records semantically: r1–r2, r1–r4 and r3–r2. That is the
    // connection count for the whole map.
    network.graph.edges = {
        summaryEdge(u"r1"_s, u"r2"_s),
        summaryEdge(u"r1"_s, u"r4"_s),
        summaryEdge(u"r3"_s, u"r2"_s),
        summaryEdge(u"r1"_s, u"p2"_s),
        summaryEdge(u"p1"_s, u"p2"_s, DodorMapEdge::Kind::related(0.5, {}, 3)),
        summaryEdge(u"r1"_s, u"t1"_s, DodorMapEdge::Kind::parent()),
    };
    // The loaded set is independent of the nodes: a project can have records in the graph and
    // still count as not loaded, which affects completeness and the choice of record count.
    network.loadedProjectIDs = std::move(loaded);
    return network;
}

HomeBoard summaryHome()
{
    HomeBoard home;
    HomeBoardProject p1;
    p1.projectId = u"p1"_s;
    p1.entryCount = 10;
    p1.openTaskCount = 7;
    HomeBoardProject p2;
    p2.projectId = u"p2"_s;
    p2.entryCount = 3;
    p2.openTaskCount = 4;
    home.projects = {p1, p2};
    home.unfiled.entryCount = 2;
    home.unfiled.openTaskCount = 1;
    // The totals are not the sums of the rows: 10 + 3 + 2 notes make 15, not 20, and 7 + 4 + 1
    // tasks make 12, not 15. A summary that added up the rows would fail.
    home.totals.noteCount = 20;
    home.totals.openTaskCount = 15;
    return home;
}

struct SummaryCase
{
    const char *name;
    bool emptyNetwork;
    QSet<QString> loaded;
    bool withHome;
    std::optional<QString> center;
    DocumentFilter filter;
    // The rows below fill this by position: records, loaded records, connections, open actions,
    // source counts, complete, known totals.
    DodorMapSummary expected;
};

TEST(DodorMapSummary, CountsTheScopeOfEachCentre)
{
    // Leaves out "unfiled", which also has to be loaded before the whole map counts as complete.
    const QSet<QString> partly{u"p1"_s, u"p2"_s};
    const QSet<QString> all{u"p1"_s, u"p2"_s, u"unfiled"_s};
    // "Other" is 2 because r2 has "Voice" with a capital and r3 has no source at all.
    const QHash<QString, qint64> everySource{{u"voice"_s, 1}, {u"other"_s, 2}, {u"text"_s, 1}, {u"claude"_s, 1}};
    const DocumentFilter voiceOnly{EntrySourceType::voice, std::nullopt};
    const DocumentFilter lastWeek{std::nullopt, TimeWindow::week};

    // Without a centre or filter, records come from the home total of 20 until everything is
    // loaded, and then from the 5 loaded ones, while open actions stay at the board's 15. A filter
    // or a missing home board switches both to loaded figures, 5 and 7. The filter itself removes
    // no records here: with voice set, all 5 and all their sources are still counted.
    const QList<SummaryCase> cases = {
        {"empty network, no home", true, {}, false, {}, {}, {}},
        {"empty network, home not loaded", true, {}, true, {}, {}, {20, 0, 0, 15, {}, false, true}},
        {"whole network, unfiled not loaded", false, partly, true, {}, {}, {20, 5, 3, 15, everySource, false, true}},
        {"whole network, all loaded", false, all, true, {}, {}, {5, 5, 3, 15, everySource, true, true}},
        {"source filter counts loaded", false, partly, true, {}, voiceOnly, {5, 5, 3, 7, everySource, false, false}},
        {"window filter, all loaded", false, all, true, {}, lastWeek, {5, 5, 3, 7, everySource, true, false}},
        {"unknown centre is no centre", false, partly, true, u"zzz"_s, {}, {20, 5, 3, 15, everySource, false, true}},
        {"no home board is never complete", false, all, false, {}, {}, {5, 5, 3, 7, everySource, false, false}},
        {"record centre", false, partly, true, u"r1"_s, {}, {1, 1, 2, 2, {{u"voice"_s, 1}}, false, false}},
        {"task centre", false, partly, true, u"k1"_s, {}, {0, 0, 0, 0, {}, true, false}},
        {"task centre, project not loaded", false, {}, true, u"k1"_s, {}, {0, 0, 0, 0, {}, false, false}},
        {"theme centre", false, partly, true, u"t1"_s, {}, {2, 2, 1, 3, {{u"voice"_s, 1}, {u"other"_s, 1}}, true, false}},
        {"project centre loaded", false, partly, true, u"p1"_s, {},
         {3, 3, 2, 7, {{u"voice"_s, 1}, {u"other"_s, 2}}, true, true}},
        {"project centre not loaded", false, {u"p2"_s}, true, u"p1"_s, {},
         {10, 3, 2, 7, {{u"voice"_s, 1}, {u"other"_s, 2}}, false, true}},
        {"project centre without home row", false, {}, false, u"p1"_s, {},
         {3, 3, 2, 3, {{u"voice"_s, 1}, {u"other"_s, 2}}, false, false}},
        {"unfiled centre matches its pseudo-row", false, partly, true, u"unfiled"_s, {},
         {2, 1, 0, 1, {{u"claude"_s, 1}}, false, true}},
        {"project centre with filter", false, partly, true, u"p1"_s, voiceOnly,
         {3, 3, 2, 3, {{u"voice"_s, 1}, {u"other"_s, 2}}, true, false}},
    };
    // With a centre, a connection counts if both ends are in scope: theme t1 has r1–r2 and so 1,
    // project p1 also has r3–r2 and so 2. A record centre is the exception and counts each link
    // that touches it, so r1 has 2. Project p1 reports 10 records from its home row while not
    // loaded and 3 once loaded; its open actions are the row's 7, or the loaded 3 if a filter is
    // set or the board is missing.
    for (const SummaryCase &c : cases) {
        SCOPED_TRACE(c.name);
        const DodorMapNetwork network = c.emptyNetwork ? DodorMapNetwork{} : summaryNetwork(c.loaded);
        const std::optional<HomeBoard> home = c.withHome ? std::optional(summaryHome()) : std::nullopt;
        // An unknown centre id such as "zzz" is treated as no centre and gives the figures for the
        // whole map.
        const DodorMapSummary got = DodorMapSummary::make(network, home, c.center, c.filter);
        EXPECT_EQ(got.recordCount, c.expected.recordCount);
        EXPECT_EQ(got.loadedRecordCount, c.expected.loadedRecordCount);
        EXPECT_EQ(got.connectionCount, c.expected.connectionCount);
        EXPECT_EQ(got.openActionCount, c.expected.openActionCount);
        EXPECT_EQ(got.sourceCounts, c.expected.sourceCounts);
        EXPECT_EQ(got.isComplete, c.expected.isComplete);
        EXPECT_EQ(got.hasKnownTotals, c.expected.hasKnownTotals);
    }
}

// The index numbers each record id once (records of one id share it), keeps each record's source key and
// only the semantic links whose both ends are records; a record id shared across projects puts its links in
// scope wherever one of its records is, as counting by id always did.
TEST(DodorMapSummary, TheIndexNumbersRecordIdsAndKeepsOnlyLinksBetweenRecords)
{
    DodorMapNetwork network = summaryNetwork({u"p1"_s, u"p2"_s});
    // Gives the id r1 a second record, in p2, with another source and 5 tasks. The index then has
    // 6 records but 5 distinct ids.
    network.graph.nodes.append(
        summaryNode(u"r1"_s, DodorMapNode::Kind::document(u"dodor-unsorted:p2"_s), u"p2"_s, u"text"_s, 5));
    const DodorMapSummaryIndex index = DodorMapSummaryIndex::make(network);

    ASSERT_EQ(index.records.size(), 6);
    EXPECT_EQ(index.idNumbers.size(), 5);
    EXPECT_EQ(index.records.first().id, index.records.last().id) << "both r1 records share one number";
    // A record holds positions: node points into the network's node list and source into
    // sourceKeys. An index therefore fits only the node list it was made from and has to be
    // rebuilt when that list changes.
    for (const DodorMapSummaryIndex::Record &record : index.records) {
        const DodorMapNode &node = network.graph.nodes.at(record.node);
        EXPECT_TRUE(node.isDocument());
        EXPECT_EQ(index.idNumbers.value(node.id), record.id);
        EXPECT_EQ(index.sourceKeys.at(record.source), DodorMapSummary::sourceKey(node.sourceType));
    }
    // Compared as sets, so the order of the source keys is left open.
    EXPECT_EQ(QSet<QString>(index.sourceKeys.cbegin(), index.sourceKeys.cend()),
              (QSet<QString>{u"voice"_s, u"other"_s, u"text"_s, u"claude"_s}));
    // r1–r2, r1–r4, r3–r2; not r1–p2 (a project), the related or the parent edge.
    const auto number = [&](const char *id) { return index.idNumbers.value(QString::fromLatin1(id)); };
    const std::vector<std::pair<int, int>> links{{number("r1"), number("r2")}, {number("r1"), number("r4")},
                                                 {number("r3"), number("r2")}};
    // Compared as a vector, so links must keep the order of the edges and the direction from
    // source to target.
    EXPECT_EQ(index.links, links);

    // Centred on p2: r4 and the second r1 are its records; r1–r4 joins two of them.
    const DodorMapSummary p2 = DodorMapSummary::make(network, index, summaryHome(), u"p2"_s, DocumentFilter());
    // The first r1 belongs to p1 and is not counted, although it shares its number with the second
    // one.
    EXPECT_EQ(p2.loadedRecordCount, 2);
    EXPECT_EQ(p2.connectionCount, 1);
    // The loaded records of p2 would give 4 + 5 = 9, so 4 can come only from the home row.
    EXPECT_EQ(p2.openActionCount, 4) << "the home row's count while no filter is set";
    // Sources are counted per record and not per id, so the voice source of the first r1 does not
    // show up here.
    EXPECT_EQ(p2.sourceCounts, (QHash<QString, qint64>{{u"text"_s, 2}}));
    // Centred on the record r1: every link touching it counts.
    EXPECT_EQ(DodorMapSummary::make(network, index, summaryHome(), u"r1"_s, DocumentFilter()).connectionCount, 2);
}

TEST(DodorMapSummary, SourceKeysAreExactRawValues)
{
    // Known raw values map to themselves. A different case, an unknown value or a missing source
    // goes to "other", so no record drops out of the source counts.
    const QList<std::pair<std::optional<QString>, QString>> cases = {
        {u"voice"_s, u"voice"_s}, {u"share"_s, u"share"_s}, {u"ixa"_s, u"ixa"_s}, {u"meeting"_s, u"meeting"_s},
        {u"Voice"_s, u"other"_s}, {u"email"_s, u"other"_s}, {u""_s, u"other"_s}, {std::nullopt, u"other"_s},
    };
    for (const auto &[source, key] : cases)
        EXPECT_EQ(DodorMapSummary::sourceKey(source), key) << source.value_or(u"<none>"_s).toStdString();
}

} // namespace dodor_map_summary
