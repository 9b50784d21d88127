/*
 * Converts between world and view coordinates, and derives the scale and offset for fitting and
 * zooming, both of which keep the scale within its limits.
 */
#include "dodormap/DodorMapCamera.h"

#include <algorithm>

namespace quorvel {

QPointF DodorMapCamera::screenPoint(QPointF world, QSizeF size) const
{
    return {size.width() / 2 + offset.x() + scale * world.x(), size.height() / 2 + offset.y() + scale * world.y()};
}

QPointF DodorMapCamera::worldPoint(QPointF view, QSizeF size) const
{
    return {(view.x() - size.width() / 2 - offset.x()) / scale, (view.y() - size.height() / 2 - offset.y()) / scale};
}

double DodorMapCamera::clampedScale(double value)
{
    // Lower bound first, then the upper.
    return std::min(std::max(value, minScale), maxScale);
}

void DodorMapCamera::fit(const QRectF &world, QSizeF size, double padding)
{
    // Written as negated comparisons so that a NaN extent also returns here.
    if (!(world.width() > 0) || !(world.height() > 0) || !(size.width() > 0) || !(size.height() > 0))
        return;
    const double s = clampedScale(
        std::min((size.width() - 2 * padding) / world.width(), (size.height() - 2 * padding) / world.height()));
    // A 100 × 100 world centred on (50, 50) in a 240 × 240 view with padding 20 gives scale 2 and
    // offset (-100, -100).
    scale = s;
    offset = QPointF(-s * world.center().x(), -s * world.center().y());
}

void DodorMapCamera::zoom(double factor, QPointF anchor, QSizeF size)
{
    const double s0 = scale;
    const double s1 = clampedScale(s0 * factor);
    const QPointF q = anchor - QPointF(size.width() / 2, size.height() / 2);
    // (q - offset) / s0 is the world point under the anchor; s1 is already clamped, so at a limit
    // nothing shifts.
    offset = q - s1 * (q - offset) / s0;
    scale = s1;
}

} // namespace quorvel
