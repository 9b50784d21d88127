/*
 * Narrows a set of app keys to those call detection may act on under the user's settings.
 */
#include "meetings/CallDetectionSettings.h"

#include "meetings/CallAppRegistry.h"

namespace quorvel {

std::set<QString> CallDetectionSettings::filter(const std::set<QString> &keys) const
{
    std::set<QString> kept;
    if (!enabled)
        return kept;
    for (const auto &key : keys) {
        if (disabledAppKeys.contains(key))
            continue;
        // The catalogue is consulted only while browsers are off.
        if (!browsersEnabled) {
            const auto row = CallAppRegistry::match(key);
            if (row && row->isBrowser())
                continue;
        }
        kept.insert(key);
    }
    return kept;
}

} // namespace quorvel
