/*
 * Builds the island's outline as one open path, which path() closes for filling and rimPath()
 * insets for stroking. Both go through outline(), so the fill and the rim share the same corners
 * and flare.
 */
#include "NotchIslandShape.h"

#include <algorithm>

namespace quorvel {

QPainterPath NotchIslandShape::outline(const QRectF &r) const
{
    // A 300 by 20 rectangle gives halfSide 10, so a bottom radius of 18 is drawn as 10 and the two
    // arcs on one side can't overlap.
    const double halfSide = std::min(r.height() / 2, r.width() / 2);
    const double tr = std::min(topRadius, halfSide);
    const double br = std::min(bottomRadius, halfSide);
    const double f = flare;
    QPainterPath path;
    if (f > 0) {
        path.moveTo(r.left() - f, r.top());
        path.quadTo(r.topLeft(), {r.left(), r.top() + f});
    } else {
        path.moveTo(r.left() + tr, r.top());
        path.arcTo(QRectF(r.left(), r.top(), 2 * tr, 2 * tr), 90, 90);
    }
    path.lineTo(r.left(), r.bottom() - br);
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * br, 2 * br, 2 * br), 180, 90);
    path.lineTo(r.right() - br, r.bottom());
    path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 270, 90);
    if (f > 0) {
        path.lineTo(r.right(), r.top() + f);
        path.quadTo(r.topRight(), {r.right() + f, r.top()});
    } else {
        path.lineTo(r.right(), r.top() + tr);
        path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 0, 90);
    }
    return path;
}

QPainterPath NotchIslandShape::path(const QRectF &rect) const
{
    QPainterPath shape = outline(rect);
    shape.closeSubpath();
    return shape;
}

QPainterPath NotchIslandShape::rimPath(const QRectF &rect) const
{
    // Half a pixel inwards centres a 1 px pen so that its outer edge falls on the edge of the
    // rectangle.
    QPainterPath rim = outline(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    if (flare <= 0)
        rim.closeSubpath();
    return rim;
}

} // namespace quorvel
