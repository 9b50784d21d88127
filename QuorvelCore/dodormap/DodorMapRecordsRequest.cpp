/*
 * Derives all parts of a DodorMapRecords from the copies one request holds, the graph first
 * because positions and engine are made from it.
 */
#include "dodormap/DodorMapRecordsRequest.h"

#include "dodormap/DodorMapRecordGraph.h"

namespace quorvel {

DodorMapRecords DodorMapRecordsRequest::build() const
{
    DodorMapRecords made;
    made.graph = DodorMapRecordGraph::build(network, overview, cards, filter, links, now);
    made.positions = DodorMapRecordGraph::positions(network, made.graph);
    made.networkIndex = dodorMapFirstIndex(network.graph.nodes);
    // Has to exist before the summary, which reads it on the next line.
    made.summaryIndex = std::make_shared<const DodorMapSummaryIndex>(DodorMapSummaryIndex::make(network));
    made.summary = DodorMapSummary::make(network, *made.summaryIndex, home, centerId, filter);
    made.engine = std::make_shared<const DodorMapEngineGraph>(DodorMapEngineGraph::make(made.graph));
    // Without both, the optional stays empty, which is distinct from an empty table.
    if (boards && home)
        made.exclusiveBoards = DodorMapNetwork::exclusiveBoards(*home, *boards);
    return made;
}

QHash<QString, qsizetype> dodorMapFirstIndex(const QList<DodorMapNode> &nodes)
{
    QHash<QString, qsizetype> first;
    first.reserve(nodes.size());
    // Keeps the first index: ids A, B, A give A = 0, B = 1.
    for (qsizetype i = 0; i < nodes.size(); ++i)
        if (!first.contains(nodes.at(i).id))
            first.insert(nodes.at(i).id, i);
    return first;
}

} // namespace quorvel
