#pragma once

#include "support/Color.h"

namespace quorvel {

// The network's six colours for one appearance.
struct DodorNetworkPalette
{
    Color backgroundCenter; // background centre; label plates and the "You" disc
    Color backgroundEdge;
    Color label;
    Color labelSecondary;
    Color edgeTint; // fallback for nodes and edges, tendril ends, the marquee
    Color unfiledFill;

    static DodorNetworkPalette forColorScheme(ColorAppearance scheme);

    friend bool operator==(const DodorNetworkPalette &, const DodorNetworkPalette &) = default;
};

// Travelling signals on non-parent edges: how often, how long, on which share of edges, how bright.
struct DodorMapSignalStyle
{
    double cycle = 0;
    double activeFraction = 0;
    double proportion = 0;
    double opacity = 0;

    static DodorMapSignalStyle style(bool crossesProjects);

    friend bool operator==(const DodorMapSignalStyle &, const DodorMapSignalStyle &) = default;
};

} // namespace quorvel
