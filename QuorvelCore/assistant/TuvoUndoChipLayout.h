#pragma once

namespace quorvel {

// When the undo chip of a strip row switches to its large-type layout. The desktop's stand-in for the
// system type size is the app's font scale: the body size over its default. The largest standard
// size, "xxxLarge", sets body text at 23 points against the default 17, so the layout changes from a
// scale of 23/17 up (accessibility sizes included).
namespace TuvoUndoChipLayout {

inline constexpr double largeTypeScale = 23.0 / 17.0;

constexpr bool usesLargeTypeLayout(double fontScale)
{
    // A scale computed as 23.0 / 17.0 elsewhere may differ in its last bit.
    return fontScale >= largeTypeScale - 1e-9;
}

} // namespace TuvoUndoChipLayout

} // namespace quorvel
