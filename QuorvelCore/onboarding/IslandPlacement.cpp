/*
 * Maps each island placement to the short label shown on the coach card, with the pill's wording
 * as the fallback for a value outside the enum.
 */
#include "onboarding/IslandPlacement.h"

namespace quorvel::IslandPlacements {

QString label(IslandPlacement placement)
{
    switch (placement) {
    case IslandPlacement::notch: return QStringLiteral("Under your camera");
    case IslandPlacement::shelf: return QStringLiteral("The strip at the top of your screen");
    case IslandPlacement::floating: return QStringLiteral("The pill at the top of your screen");
    }
    return QStringLiteral("The pill at the top of your screen");
}

} // namespace quorvel::IslandPlacements
