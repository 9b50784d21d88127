/*
 * Hashes a constellation over the same fields its equality compares, folding the nodes in one by
 * one so that their order counts.
 */
#include "dodormap/Constellation.h"

#include <QtCore/QHashFunctions>

namespace quorvel {

size_t qHash(const Constellation &constellation, size_t seed) noexcept
{
    seed = qHashMulti(seed, constellation.centerId, constellation.rings, constellation.nodes.size());
    for (const DodorMapNode &node : constellation.nodes)
        seed = qHash(node, seed);
    return qHashMulti(seed, constellation.edges, constellation.withheldCount, constellation.ringRadii);
}

} // namespace quorvel
