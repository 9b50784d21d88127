#pragma once

#include "CompanionPanelGeometry.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>

#include <optional>

// Where the call panel goes, in Qt's y-down coordinates over the displays' available areas. Wayland places
// windows itself, so there these positions are only wishes.
namespace quorvel::TuvoCallPanelGeometry {

using Displays = CompanionPanelGeometry::Displays;

inline constexpr double rightInset = 16;
inline constexpr double topInset = 12;
inline constexpr double edgeInset = 8;
// Size changes this small leave the window alone.
inline constexpr double fitTolerance = 0.5;

// The rectangle moved inside the available area (inset 8) of the first display it meets, else the main
// one; wider or taller than that area, its left or bottom edge lands on the area's edge. Size unchanged;
// with no display it is returned as is.
QRectF clampedToScreen(const Displays &displays, const QRectF &rect);

// A first showing: top right of the display under the pointer, 16 in from the right and 12 below the top.
// With a remembered top-left corner: that corner, clamped. None with no display and no corner.
std::optional<QRectF> placement(const Displays &displays, QPointF pointer, const std::optional<QPointF> &lastTopLeft,
                                QSizeF size);

// The frame for a card of `fitting` size: the top-left corner stays, clamped; none when the card is not laid
// out yet or the size moved by at most half a unit each way.
std::optional<QRectF> fitted(const Displays &displays, const QRectF &frame, QSizeF fitting);

} // namespace quorvel::TuvoCallPanelGeometry
