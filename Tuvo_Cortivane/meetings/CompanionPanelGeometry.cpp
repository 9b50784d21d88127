/*
 * Works out where the companion window may stand, purely from the displays passed in; no state is
 * kept between calls. A display is chosen by shared area, then by the point it holds, then by
 * mainOrFirst(), and the clamping and height rules use its visible part. Returned display pointers
 * aim into the caller's list and last only as long as it stays unchanged. The text functions turn
 * points into a storable form and back.
 */
#include "CompanionPanelGeometry.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cmath>

namespace quorvel::CompanionPanelGeometry {

namespace {

// QRectF::contains leaves out nothing on the right and bottom edges; a point on a seam belongs to the
// display that starts there.
bool seamHolds(const QRectF &rect, QPointF point)
{
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() && point.y() < rect.bottom();
}

QString geometryNumber(double value)
{
    // Up to 15 significant digits without trailing zeros: 1424 stays "1424" and 0.5 stays "0.5".
    return QString::number(value, 'g', 15);
}

} // namespace

const Display *Displays::mainOrFirst() const
{
    // An index outside the list is ignored and the first display serves.
    if (main && *main >= 0 && *main < list.size())
        return &list[*main];
    return list.isEmpty() ? nullptr : &list.first();
}

QPointF topRight(const QRectF &rect)
{
    return {rect.x() + rect.width(), rect.y()};
}

const Display *screenContaining(const Displays &displays, QPointF point)
{
    for (const Display &display : displays.list) {
        if (seamHolds(display.frame, point))
            return &display;
    }
    return displays.mainOrFirst();
}

const Display *screenForRect(const Displays &displays, const QRectF &rect)
{
    const Display *best = nullptr;
    double bestArea = 0;
    for (const Display &display : displays.list) {
        const QRectF shared = display.frame.intersected(rect);
        const double area = shared.width() * shared.height();
        // Strictly greater, so a tie keeps the earlier display and an area of zero never wins.
        // With displays meeting at x = 1440, a rectangle from 1300 to 1660 shares 140 with the
        // left and 220 with the right, which is chosen.
        if (area > bestArea) {
            best = &display;
            bestArea = area;
        }
    }
    return best ? best : screenContaining(displays, topRight(rect));
}

QRectF clampedFrame(const Displays &displays, QPointF origin, QSizeF size)
{
    const QRectF rect(origin, size);
    const Display *display = screenForRect(displays, rect);
    if (!display)
        return rect;
    // A visible area of 1440 × 900 at the origin leaves 8 to 1432 across and 8 to 892 down. A 360
    // × 520 panel asked for at (1380, -490) lands at (1072, 8).
    const QRectF bounds = display->visible.adjusted(edgeMargin, edgeMargin, -edgeMargin, -edgeMargin);
    double x = origin.x();
    // Without this case the outer min would push the left edge of a too wide rectangle out of the
    // bounds.
    if (size.width() > bounds.width())
        x = bounds.left();
    else
        x = std::min(std::max(x, bounds.left()), bounds.right() - size.width());
    double y = origin.y();
    if (size.height() > bounds.height())
        y = bounds.top();
    else
        y = std::max(std::min(y, bounds.bottom() - size.height()), bounds.top());
    return {QPointF(x, y), size};
}

double heightForAnchor(const Displays &displays, QPointF anchorTopRight)
{
    const Display *display = screenContaining(displays, anchorTopRight);
    if (!display)
        return maxPanelHeight;
    const double height = std::min(display->visible.height() - heightInset, maxPanelHeight);
    // A visible height of 900 gives 520, 500 gives 484, and 300 gives the minimum of 300. NaN
    // needs its own test because it compares false with everything.
    return std::isnan(height) || height < minPanelHeight ? minPanelHeight : height;
}

QPointF defaultAnchor(const Displays &displays)
{
    const Display *display = displays.mainOrFirst();
    const QRectF visible = display ? display->visible : fallbackVisible;
    // For a visible area of 1440 × 900 at the origin this is (1424, 128).
    return {visible.x() + visible.width() - defaultInset.x(), visible.y() + defaultInset.y()};
}

std::optional<QPointF> savedAnchor(const Displays &displays, const std::optional<QString> &topRightText,
                                   const std::optional<QString> &originText)
{
    // A stored text that is not a point counts as absent.
    std::optional<QPointF> corner = topRightText ? parsePoint(*topRightText) : std::nullopt;
    // Y grows downward, so the top lies above the stored origin by the full height: (1000, 700)
    // gives the corner (1360, 180).
    if (!corner && originText) {
        // The bottom-left of a full panel.
        if (const std::optional<QPointF> origin = parsePoint(*originText))
            corner = QPointF(origin->x() + panelWidth, origin->y() - maxPanelHeight);
    }
    if (!corner)
        return std::nullopt;
    // Merely touching a display is not enough: beside one ending at x = 1440, a corner at 1479 is
    // kept and one at 1480 dropped. The corner is returned unmoved, so clamping is a separate
    // step.
    const QRectF square(corner->x() - savedCornerSquare, corner->y(), savedCornerSquare, savedCornerSquare);
    for (const Display &display : displays.list) {
        if (display.frame.intersects(square))
            return corner;
    }
    return std::nullopt;
}

QString pointText(QPointF point)
{
    return QStringLiteral("{%1, %2}").arg(geometryNumber(point.x()), geometryNumber(point.y()));
}

std::optional<QPointF> parsePoint(const QString &text)
{
    static const QRegularExpression form(QStringLiteral(R"(^\s*\{\s*([^,{}\s]+)\s*,\s*([^,{}\s]+)\s*\}\s*$)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool xOk = false;
    bool yOk = false;
    const double x = match.captured(1).toDouble(&xOk);
    const double y = match.captured(2).toDouble(&yOk);
    if (!xOk || !yOk || !std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    return QPointF(x, y);
}

QString rectText(const QRectF &rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(geometryNumber(rect.x()), geometryNumber(rect.y()), geometryNumber(rect.width()), geometryNumber(rect.height()));
}

bool fullyOnScreen(const Displays &displays, const QRectF &rect)
{
    // One display must hold it all: a rectangle across two displays is false, as is any rectangle
    // with an empty list.
    return std::any_of(displays.list.begin(), displays.list.end(),
                       [&](const Display &display) { return display.visible.contains(rect); });
}

} // namespace quorvel::CompanionPanelGeometry
