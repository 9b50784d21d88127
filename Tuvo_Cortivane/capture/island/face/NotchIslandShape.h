#pragma once

#include <QtCore/QRectF>
#include <QtGui/QPainterPath>

namespace quorvel {

// The island's outline. With a positive flare its top corners flare outwards by `flare` on each side, so a
// docked island reads as one piece with the bar it hangs from; otherwise it is a rectangle with rounded
// corners. Radii are clamped to half the rectangle; the flare is not.
struct NotchIslandShape
{
    double flare = 0;
    double topRadius = 0;
    double bottomRadius = 0;

    // Filled, clipped and hit-tested with: the outline closed by a straight top edge.
    QPainterPath path(const QRectF &rect) const;
    // A 1 px rim along the same outline inside `rect`, open along the top when flared.
    QPainterPath rimPath(const QRectF &rect) const;
    // The outline from the top left round to the top right, not closed.
    QPainterPath outline(const QRectF &rect) const;

    bool operator==(const NotchIslandShape &) const = default;
};

} // namespace quorvel
