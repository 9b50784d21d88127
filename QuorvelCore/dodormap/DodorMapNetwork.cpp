/*
 * Counts, compares and hashes a laid-out network. Positions need special care in both equality and
 * hash: coordinates are compared exactly, and the hash table's iteration order must not influence
 * the result. The counts are taken from the graph's lists on each call.
 */
#include "dodormap/DodorMapNetwork.h"

#include "support/StableHash.h"

#include <QtCore/QHashFunctions>

#include <algorithm>

namespace quorvel {

const DodorMapNetwork &DodorMapNetwork::empty()
{
    static const DodorMapNetwork network;
    return network;
}

qsizetype DodorMapNetwork::documentCount() const
{
    return std::count_if(graph.nodes.cbegin(), graph.nodes.cend(),
                         [](const DodorMapNode &node) { return node.isDocument(); });
}

qsizetype DodorMapNetwork::themeCount() const
{
    return std::count_if(graph.nodes.cbegin(), graph.nodes.cend(),
                         [](const DodorMapNode &node) { return node.isTheme(); });
}

qsizetype DodorMapNetwork::semanticEdgeCount() const
{
    return std::count_if(graph.edges.cbegin(), graph.edges.cend(), [](const DodorMapEdge &edge) {
        return edge.kind.kind == DodorMapEdge::Kind::Case::semantic;
    });
}

double DodorMapNetwork::phase(QStringView text)
{
    // Qt's own hash seed can differ between processes, so angles and radii drawn from qHash would
    // move from run to run.
    return StableHash::fraction(text);
}

namespace {

// Exact per component: QPointF's own == is fuzzy.
bool samePositions(const QHash<QString, QPointF> &a, const QHash<QString, QPointF> &b)
{
    // With equal sizes, finding each key of `a` in `b` proves the key sets equal; without this
    // check extra positions in `b` would go unnoticed.
    if (a.size() != b.size())
        return false;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        const auto other = b.constFind(it.key());
        if (other == b.cend() || other->x() != it->x() || other->y() != it->y())
            return false;
    }
    return true;
}

} // namespace

bool operator==(const DodorMapNetwork &a, const DodorMapNetwork &b)
{
    return a.graph == b.graph && samePositions(a.positions, b.positions) && a.loadedProjectIDs == b.loadedProjectIDs
        && a.expectedRecordCount == b.expectedRecordCount;
}

size_t qHash(const DodorMapNetwork &network, size_t seed) noexcept
{
    seed = qHashMulti(seed, network.graph.nodes.size());
    seed = qHashMulti(seed, network.graph);
    // Equal tables may be walked in different orders, so each entry is hashed from seed 0 and the
    // results are added, which gives the same sum in any order. Chaining the seed here would let
    // equal networks hash differently.
    size_t positions = 0;
    for (auto it = network.positions.cbegin(); it != network.positions.cend(); ++it)
        positions += qHashMulti(0, it.key(), it->x(), it->y());
    seed = qHashMulti(seed, positions, network.loadedProjectIDs, network.expectedRecordCount);
    return seed;
}

} // namespace quorvel
