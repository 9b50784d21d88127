#pragma once

#include "IslandConditions.h"
#include "NotchIslandShape.h"

namespace quorvel {

// How wide and tall each region of the island is, in px (one point each). The ears hug the centre (the
// housing when welded) and grow evenly when the tray needs more width than the top row has.
struct IslandSizes
{
    double housingWidth = 0;
    double earSize = 36;
    double leftEarWidth = 36;
    double rightEarWidth = 36;
    double barHeight = 32;
    double trayWidth = 0;
    double earExtension = 0;
    double islandWidth = 72;
    NotchIslandShape shape;
    double fillOpacity = 1;
    // The surface is padded so that the housing lies on the widget's centre whichever ear is wider.
    double leftPadding = 0;
    double rightPadding = 0;
    double topPadding = 0;

    static IslandSizes of(const IslandInputs &inputs, const IslandConditions &conditions);
    // The side of each ear's square: 36, or the free space right of a welded housing less 2, 24 to 36.
    static double earSizeFor(const IslandGeometry::DockState &dock);
    bool operator==(const IslandSizes &) const = default;
};

} // namespace quorvel
