#pragma once

#include <QtCore/QPointF>

namespace quorvel {

// The drag in progress on the map canvas, chosen once at a drag's first movement.
struct DragMode
{
    enum class Kind { none, panning, marquee };

    Kind kind = Kind::none;
    QPointF startOffset; // panning: the camera offset when the drag began
    QPointF origin;      // marquee: where the drag began

    static DragMode panning(QPointF startOffset) { return {Kind::panning, startOffset, {}}; }
    static DragMode marquee(QPointF origin) { return {Kind::marquee, {}, origin}; }

    bool isNone() const { return kind == Kind::none; }
    friend bool operator==(const DragMode &, const DragMode &) = default;
};

} // namespace quorvel
