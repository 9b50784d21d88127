/*
 * Hashes an identity from the two fields its equality compares, so equal identities get equal
 * hashes.
 */
#include "AskSurfaceIdentity.h"

namespace quorvel {

size_t qHash(const AskSurfaceIdentity &identity, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, identity.pinned.size());
    for (const QUuid &id : identity.pinned)
        seed = combine(seed, id);
    // The 1 or 0 records whether a seed is present, so none and an empty one are combined
    // differently.
    if (identity.seed) {
        seed = combine(seed, 1);
        seed = combine(seed, *identity.seed);
    } else {
        seed = combine(seed, 0);
    }
    return seed;
}

} // namespace quorvel
