#pragma once

#include <optional>

namespace quorvel {

// How much of a board the canvas shows at a zoom scale; ordered by raw value.
enum class BoardZoomLevel { continents = 0, cards = 1, detail = 2 };

// continents below 0.6, cards below 1.4, detail from there (and for NaN).
BoardZoomLevel boardZoomLevelForScale(double scale);
// None outside 0…2.
std::optional<BoardZoomLevel> boardZoomLevelFromRaw(int raw);

} // namespace quorvel
