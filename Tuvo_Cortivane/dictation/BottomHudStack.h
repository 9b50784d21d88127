#pragma once

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>

namespace quorvel::BottomHudStack {

// The bottom cards share one column above the screen's usable bottom: the dictation card at the base, the
// polish card one step up while a dictation shows, the link-save card a step up for each of the two that
// shows. Distances are from the usable bottom to the card's bottom edge, in px.
inline constexpr int base = 32;
inline constexpr int baseOverIsland = 116;
inline constexpr int step = 92;

int dictationOffset(bool islandVisible);
int polishOffset(bool islandVisible, bool dictationShowing);
int linkSaveOffset(bool islandVisible, bool dictationShowing, bool polishShowing);

// Horizontally centred on the usable area, its bottom edge `offset` above the area's bottom.
QPoint origin(const QRect &available, const QSize &panel, int offset);

} // namespace quorvel::BottomHudStack
