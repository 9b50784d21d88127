#pragma once

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <optional>

namespace quorvel::CompanionPanelGeometry {

// One display in Qt's y-down coordinates: `frame` is the screen's geometry, `visible` what panels and docks
// leave of it.
struct Display
{
    QRectF frame;
    QRectF visible;
};

// The displays in the platform's order; `main` indexes the primary one.
struct Displays
{
    QList<Display> list;
    std::optional<qsizetype> main;

    const Display *mainOrFirst() const;
};

inline constexpr QSizeF pillSize{236, 44};
inline constexpr double panelWidth = 360;
inline constexpr double maxPanelHeight = 520;
inline constexpr double minPanelHeight = 300;
inline constexpr double edgeMargin = 8;
inline constexpr double heightInset = 16;
inline constexpr QPointF defaultInset{16, 128};
inline constexpr double savedCornerSquare = 40;
inline constexpr QRectF fallbackVisible{0, 0, 1440, 900};

QPointF topRight(const QRectF &rect);

// The first display whose frame holds the point; else the main one; else the first; else none.
const Display *screenContaining(const Displays &displays, QPointF point);
// The display sharing the largest area with the rectangle (the earlier one on a tie); else the one holding
// its top-right corner.
const Display *screenForRect(const Displays &displays, const QRectF &rect);
// The rectangle moved inside the visible area of its display, `edgeMargin` from every edge; its top stays
// visible when it is taller than that area. Size never changes; with no display it is returned as is.
QRectF clampedFrame(const Displays &displays, QPointF origin, QSizeF size);
// The full panel's height for a corner: the visible height less 16, from 300 to 520; 520 with no display.
double heightForAnchor(const Displays &displays, QPointF anchorTopRight);
// 16 left of the visible right edge and 128 below the visible top of the main display.
QPointF defaultAnchor(const Displays &displays);
// The corner of a stored top-right text, else of a stored full-panel bottom-left origin; kept only when the
// 40 × 40 square left of and below it meets a display.
std::optional<QPointF> savedAnchor(const Displays &displays, const std::optional<QString> &topRightText,
                                   const std::optional<QString> &originText);

// "{x, y}", and back: none unless two finite numbers.
QString pointText(QPointF point);
std::optional<QPointF> parsePoint(const QString &text);
// "{{x, y}, {w, h}}".
QString rectText(const QRectF &rect);

// True when the visible area of some display holds the whole rectangle.
bool fullyOnScreen(const Displays &displays, const QRectF &rect);

} // namespace quorvel::CompanionPanelGeometry
