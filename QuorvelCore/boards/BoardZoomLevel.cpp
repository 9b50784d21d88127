/*
 * Picks a board level from a zoom scale or a raw integer.
 */
#include "boards/BoardZoomLevel.h"

namespace quorvel {

BoardZoomLevel boardZoomLevelForScale(double scale)
{
    if (scale < 0.6)
        return BoardZoomLevel::continents;
    if (scale < 1.4)
        return BoardZoomLevel::cards;
    return BoardZoomLevel::detail;
}

std::optional<BoardZoomLevel> boardZoomLevelFromRaw(int raw)
{
    // Checked before the cast, which would accept any int.
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return static_cast<BoardZoomLevel>(raw);
}

} // namespace quorvel
