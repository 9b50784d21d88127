#pragma once

#include <QtCore/QRectF>
#include <QtCore/QString>

#include <optional>

namespace quorvel::TuvoActionsDemo {

// A layout check's outcome and its report text; a failing one carries the rectangles it measured.
struct LayoutVerdict
{
    bool passed = false;
    QString text;
};

// Screen rectangles, y growing downward.
// Sixteen lines and one waiting item in a popover at most 580 px tall.
LayoutVerdict popoverHeightVerdict(const QRectF &popover, qsizetype lines, qsizetype waiting);
// The popover inside its window, give or take 1 px.
LayoutVerdict popoverFitVerdict(const QRectF &popover, const QRectF &window);
// The last line's Undo starts at the popover's bottom or under it (1 px allowed), so only scrolling shows it.
LayoutVerdict belowFoldVerdict(const QRectF &popover, const std::optional<QRectF> &undo);
// At the page's end its last line ends above the pill, and the pill, not stepped aside, above the Ask bar.
LayoutVerdict pageEndVerdict(const QRectF &pageBottom, const QRectF &pill, bool pillHidden, const QRectF &composer);

// "x,y w×h" in whole points.
QString rectText(const QRectF &rect);

} // namespace quorvel::TuvoActionsDemo
