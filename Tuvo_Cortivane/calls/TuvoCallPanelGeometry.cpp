/*
 * Computes where the call panel sits from plain rectangles, without touching a window. One
 * function picks the frame for a panel coming on screen and another the frame for a changed card
 * size; both use clampedToScreen to keep an existing corner inside a display. An empty result
 * tells the caller to leave the window as it is.
 */
#include "TuvoCallPanelGeometry.h"

#include <cmath>

namespace quorvel::TuvoCallPanelGeometry {

QRectF clampedToScreen(const Displays &displays, const QRectF &rect)
{
    const CompanionPanelGeometry::Display *screen = nullptr;
    for (const CompanionPanelGeometry::Display &display : displays.list) {
        // The full frame is tested, not the available area, so a panel lying wholly under a
        // taskbar still finds its display.
        if (display.frame.intersects(rect)) {
            screen = &display;
            break;
        }
    }
    if (!screen)
        screen = displays.mainOrFirst();
    if (!screen)
        return rect;
    const QRectF bounds = screen->visible.adjusted(edgeInset, edgeInset, -edgeInset, -edgeInset);
    QRectF result = rect;
    // Right before left, so a panel wider than the area ends with its left edge in view. With
    // bounds from 8 to 1912, a panel 300 wide at x 1800 is moved to x 1612.
    if (result.right() > bounds.right())
        result.moveRight(bounds.right());
    if (result.left() < bounds.left())
        result.moveLeft(bounds.left());
    // The top first, then the bottom: a panel taller than the area keeps its bottom on screen.
    if (result.top() < bounds.top())
        result.moveTop(bounds.top());
    if (result.bottom() > bounds.bottom())
        result.moveBottom(bounds.bottom());
    return result;
}

std::optional<QRectF> placement(const Displays &displays, QPointF pointer, const std::optional<QPointF> &lastTopLeft,
                                QSizeF size)
{
    if (lastTopLeft)
        return clampedToScreen(displays, QRectF(*lastTopLeft, size));
    const CompanionPanelGeometry::Display *screen = CompanionPanelGeometry::screenContaining(displays, pointer);
    if (!screen)
        return std::nullopt;
    const QRectF &visible = screen->visible;
    // For an available area 1920 wide starting at 0, 0, a panel 300 wide goes to x 1604, y 12.
    return QRectF(QPointF(visible.right() - size.width() - rightInset, visible.top() + topInset), size);
}

std::optional<QRectF> fitted(const Displays &displays, const QRectF &frame, QSizeF fitting)
{
    // The negated comparisons also turn away NaN, which a plain test for zero or less would let
    // through.
    if (!(fitting.width() > 0) || !(fitting.height() > 0))
        return std::nullopt;
    if (std::abs(frame.width() - fitting.width()) <= fitTolerance && std::abs(frame.height() - fitting.height()) <= fitTolerance)
        return std::nullopt;
    return clampedToScreen(displays, QRectF(frame.topLeft(), fitting));
}

} // namespace quorvel::TuvoCallPanelGeometry
