/*
 * Judges measured rectangles and returns a verdict with the sentence to log; it measures and draws
 * nothing itself. Each check works out its condition and passes it to verdict(), which adds the
 * raw measurements only on failure. The rectangles given to one check must share a coordinate
 * system, since their edges are compared directly.
 */
#include "TuvoActionsDemoLayoutChecks.h"

using namespace Qt::StringLiterals;

namespace quorvel::TuvoActionsDemo {

namespace {

// The cap the height check compares with. listCap is only quoted in its text and never checked.
constexpr double popoverCap = 580;
constexpr int listCap = 480;
constexpr double slack = 1;

// Whole points, the fraction dropped toward zero.
qint64 whole(double value)
{
    return qint64(value);
}

LayoutVerdict verdict(bool passed, QString text, const QString &measured)
{
    if (!passed)
        text += u" ["_s + measured + u"]"_s;
    return {passed, text};
}

} // namespace

QString rectText(const QRectF &rect)
{
    return u"%1,%2 %3×%4"_s.arg(whole(rect.x())).arg(whole(rect.y())).arg(whole(rect.width())).arg(whole(rect.height()));
}

LayoutVerdict popoverHeightVerdict(const QRectF &popover, qsizetype lines, qsizetype waiting)
{
    // The unrounded height is compared, so 580.4 fails although the text prints 580.
    const bool passed = lines == 16 && waiting == 1 && popover.height() <= popoverCap;
    return verdict(passed,
                   u"16 lines and a waiting item: the popover is %1pt tall, its list capped at %2pt"_s.arg(whole(popover.height()))
                       .arg(listCap),
                   u"popover %1, %2 lines and %3 waiting drawn"_s.arg(rectText(popover)).arg(lines).arg(waiting));
}

LayoutVerdict popoverFitVerdict(const QRectF &popover, const QRectF &window)
{
    // The window is widened by a point on each side: with its bottom at 800, a popover ending at
    // 800.8 passes and one ending at 801.5 fails.
    const bool passed = window.adjusted(-slack, -slack, slack, slack).contains(popover);
    return verdict(passed,
                   u"and it fits in its window whole (popover %1...%2, window %3...%4)"_s.arg(whole(popover.top()))
                       .arg(whole(popover.bottom()))
                       .arg(whole(window.top()))
                       .arg(whole(window.bottom())),
                   u"popover %1, window %2"_s.arg(rectText(popover), rectText(window)));
}

LayoutVerdict belowFoldVerdict(const QRectF &popover, const std::optional<QRectF> &undo)
{
    // With the popover's bottom at 600, an Undo starting at 599 passes and one at 598 fails. No
    // Undo at all fails too.
    const bool passed = undo && undo->top() >= popover.bottom() - slack;
    return verdict(passed, u"the last line is below the fold, reached by scrolling"_s,
                   u"popover %1, last Undo %2"_s.arg(rectText(popover), undo ? rectText(*undo) : u"none"_s));
}

LayoutVerdict pageEndVerdict(const QRectF &pageBottom, const QRectF &pill, bool pillHidden, const QRectF &composer)
{
    // The page's end may touch the pill, but the pill must end strictly above the composer. No
    // slack is allowed here.
    const bool passed = pageBottom.bottom() <= pill.top() && pill.bottom() < composer.top() && !pillHidden;
    return verdict(passed,
                   u"scrolled to the end, the last line (ends at %1) clears the pill (from %2) and the Ask bar"_s
                       .arg(whole(pageBottom.bottom()))
                       .arg(whole(pill.top())),
                   u"page-bottom %1, pill %2%3, Ask bar %4"_s.arg(rectText(pageBottom), rectText(pill),
                                                                pillHidden ? u" hidden"_s : QString(), rectText(composer)));
}

} // namespace quorvel::TuvoActionsDemo
