/*
 * Turns a network's document nodes and semantic edges into tables of numbers. The nodes are walked
 * first, because the edge pass keeps a link only when both its ends already have an id number.
 * Numbers run from 0 without gaps, so they can serve directly as positions in a vector.
 */
#include "dodormap/DodorMapSummaryIndex.h"

#include "dodormap/DodorMapNetwork.h"
#include "dodormap/DodorMapSummary.h"

namespace quorvel {

namespace {

// The number of `key` in `numbers`, the next one when it has none yet.
int numberOf(QHash<QString, int> &numbers, const QString &key)
{
    const auto known = numbers.constFind(key);
    if (known != numbers.cend())
        return *known;
    // Taken before the insert, so the first key gets 0.
    const int next = int(numbers.size());
    numbers.insert(key, next);
    return next;
}

} // namespace

DodorMapSummaryIndex DodorMapSummaryIndex::make(const DodorMapNetwork &network)
{
    const QList<DodorMapNode> &nodes = network.graph.nodes;
    DodorMapSummaryIndex index;
    index.idNumbers.reserve(nodes.size());
    QHash<QString, int> sourceNumbers;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const DodorMapNode &node = nodes.at(i);
        if (!node.isDocument())
            continue;
        const int source = numberOf(sourceNumbers, DodorMapSummary::sourceKey(node.sourceType));
        index.records.append({i, numberOf(index.idNumbers, node.id), source});
    }
    index.sourceKeys.resize(sourceNumbers.size());
    // A hash is walked in no fixed order, so each key is placed by its number.
    for (auto it = sourceNumbers.cbegin(); it != sourceNumbers.cend(); ++it)
        index.sourceKeys[it.value()] = it.key();
    for (const DodorMapEdge &edge : network.graph.edges) {
        if (edge.kind.kind != DodorMapEdge::Kind::Case::semantic)
            continue;
        // Repeated edges are each kept and so count separately.
        const auto source = index.idNumbers.constFind(edge.sourceId);
        const auto target = index.idNumbers.constFind(edge.targetId);
        if (source != index.idNumbers.cend() && target != index.idNumbers.cend())
            index.links.emplace_back(*source, *target);
    }
    return index;
}

} // namespace quorvel
