/*
 * Answers questions about a finished map by walking its node and edge lists, and hashes its values
 * in step with their defaulted equality. There is no index beside the lists, so a lookup costs up
 * to a full pass, and where an id repeats the earliest node wins. The hashes are nested: a node or
 * edge hash includes that of its kind, and the graph hash chains those of its nodes and edges.
 */
#include "dodormap/DodorMapGraph.h"

#include "boards/BoardDecoding.h"
#include "support/TextRules.h"

#include <QtCore/QHashFunctions>

#include <algorithm>

namespace quorvel {

std::optional<QString> DodorMapNode::parentId() const
{
    // A project reports no parent whatever its parentId text holds, so comparing the result with
    // an id, even an empty one, is false.
    if (isProject())
        return std::nullopt;
    return kind.parentId;
}

bool DodorMapNode::isInCenterScope(const DodorMapNode &node, const std::optional<DodorMapNode> &center)
{
    if (!center || node.id == center->id)
        return true;
    if (node.parentId() == center->id)
        return true;
    // A note filed under theme T of project P has T as its parent, so the test above misses it
    // when P is the centre; its projectId brings it in.
    return center->isProject() && node.projectId == center->id;
}

size_t qHash(const DodorMapNode::Kind &kind, size_t seed) noexcept
{
    seed = qHashMulti(seed, int(kind.kind));
    return kind.kind == DodorMapNode::Kind::Case::project ? seed : qHashMulti(seed, kind.parentId);
}

size_t qHash(const DodorMapNode &node, size_t seed) noexcept
{
    // All fields of the defaulted equality are folded in. One left out would only add collisions,
    // since equal nodes would still hash alike.
    seed = qHashMulti(seed, node.id, node.kind, node.label);
    seed = qHashOptional(node.emoji, seed);
    seed = qHashOptional(node.colorHex, seed);
    seed = qHashMulti(seed, node.entryCount, node.openTaskCount, node.overdueTaskCount);
    seed = qHashOptional(node.lastActivity, seed);
    seed = qHashMulti(seed, node.isUnfiled, node.displayRadius);
    seed = qHashOptional(node.sourceType, seed);
    seed = qHashOptional(node.snippet, seed);
    seed = qHashOptional(node.timestamp, seed);
    seed = qHashOptional(node.projectId, seed);
    seed = qHashOptional(node.searchRank, seed);
    seed = qHashMulti(seed, node.isOverdue);
    return qHashOptional(node.priority, seed);
}

QString DodorMapEdge::id() const
{
    // The id has a direction, so A→B and B→A differ; PairKey is the form that ignores it.
    return sourceId + QChar(0x2192) + targetId;
}

size_t qHash(const DodorMapEdge::Kind &kind, size_t seed) noexcept
{
    seed = qHashMulti(seed, int(kind.kind));
    switch (kind.kind) {
    case DodorMapEdge::Kind::Case::parent:
        return seed;
    case DodorMapEdge::Kind::Case::related:
        seed = qHashOptional(kind.cosine, seed);
        return qHashMulti(seed, kind.sharedAreaNames, kind.linkCount);
    case DodorMapEdge::Kind::Case::semantic:
        return qHashMulti(seed, kind.cosine.value_or(0), kind.sharedTags);
    }
    return seed;
}

size_t qHash(const DodorMapEdge &edge, size_t seed) noexcept
{
    return qHashMulti(seed, edge.sourceId, edge.targetId, edge.kind, edge.strength, edge.isOneSided);
}

DodorMapGraph::PairKey DodorMapGraph::PairKey::of(const QString &x, const QString &y)
{
    // of("b", "a") and of("a", "b") both give {a, b}, so one hash entry serves a link seen from
    // either end.
    return compareCanonical(x, y) <= 0 ? PairKey{x, y} : PairKey{y, x};
}

size_t qHash(const DodorMapGraph::PairKey &key, size_t seed) noexcept
{
    return qHashMulti(seed, key.a, key.b);
}

const DodorMapGraph &DodorMapGraph::empty()
{
    static const DodorMapGraph graph;
    return graph;
}

QSet<QString> DodorMapGraph::neighborIds(const QString &nodeId) const
{
    QSet<QString> ids;
    for (const DodorMapEdge &edge : edges) {
        // otherEnd() gives the source even for an edge that does not touch the id, so involves()
        // must be asked first. Several edges to one neighbour leave a single id.
        if (edge.involves(nodeId))
            ids.insert(edge.otherEnd(nodeId));
    }
    return ids;
}

QList<DodorMapEdge> DodorMapGraph::relatedEdges(const QString &nodeId) const
{
    QList<DodorMapEdge> related;
    for (const DodorMapEdge &edge : edges) {
        if (edge.isRelated() && edge.involves(nodeId))
            related.append(edge);
    }
    std::stable_sort(related.begin(), related.end(),
                     [](const DodorMapEdge &a, const DodorMapEdge &b) { return a.strength > b.strength; });
    return related;
}

QList<DodorMapNode> DodorMapGraph::documentNodes(const QString &projectId) const
{
    QList<DodorMapNode> documents;
    for (const DodorMapNode &node : nodes) {
        if (node.isDocument() && node.projectId && *node.projectId == projectId)
            documents.append(node);
    }
    return documents;
}

size_t qHash(const DodorMapGraph &graph, size_t seed) noexcept
{
    seed = qHashMulti(seed, graph.nodes.size());
    // Each node's hash seeds the next, so node order counts, as it does in the list equality.
    for (const DodorMapNode &node : graph.nodes)
        seed = qHash(node, seed);
    return qHashMulti(seed, graph.edges);
}

std::optional<DodorMapNode> firstDodorMapNodeWithId(const QList<DodorMapNode> &nodes, const QString &id)
{
    // The result is a copy and stays valid when the list later grows.
    for (const DodorMapNode &node : nodes) {
        if (node.id == id)
            return node;
    }
    return std::nullopt;
}

} // namespace quorvel
