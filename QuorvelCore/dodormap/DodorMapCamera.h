#pragma once

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>

namespace quorvel {

// Maps the map's layout ("world") coordinates to view points: the world origin sits at the view
// centre plus `offset`, and one world unit is `scale` view points.
struct DodorMapCamera
{
    static constexpr double minScale = 0.06;
    static constexpr double maxScale = 5.0;

    double scale = 1;
    QPointF offset; // view-space displacement of the world origin from the view centre

    QPointF screenPoint(QPointF world, QSizeF size) const;
    QPointF worldPoint(QPointF view, QSizeF size) const;
    // Fills the view with the rectangle, `padding` on every side; ignored for an empty rectangle or view.
    void fit(const QRectF &world, QSizeF size, double padding);
    // Scales by the factor within the limits, keeping the world point under the anchor fixed.
    void zoom(double factor, QPointF anchor, QSizeF size);

    static double clampedScale(double scale);

    friend bool operator==(const DodorMapCamera &, const DodorMapCamera &) = default;
};

} // namespace quorvel
