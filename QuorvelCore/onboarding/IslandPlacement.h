#pragma once

#include <QtCore/QString>

namespace quorvel {

// Where the capture island sits: welded under the camera housing, docked as a strip along the top edge
// of the screen, or a separate pill near the top.
enum class IslandPlacement { notch, shelf, floating };

namespace IslandPlacements {

// The short name the island's coach card shows ("Under your camera").
QString label(IslandPlacement placement);

} // namespace IslandPlacements

} // namespace quorvel
