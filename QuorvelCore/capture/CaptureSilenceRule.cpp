/*
 * Times one unbroken silent stretch: the first silent sample starts it, a louder one clears it.
 */
#include "capture/CaptureSilenceRule.h"

namespace quorvel {

bool CaptureSilenceRule::observe(float peak, double now)
{
    if (peak < floor) {
        if (!silentSince)
            silentSince = now;
        return now - *silentSince >= warnAfter;
    }
    silentSince.reset();
    return false;
}

} // namespace quorvel
