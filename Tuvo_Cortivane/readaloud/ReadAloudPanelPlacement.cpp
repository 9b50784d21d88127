/*
 * Works out where the panel window goes, as pure arithmetic on rectangles with no window or screen
 * access. choose picks the anchor, initialOrigin gives the first position, refitOrigin the
 * position after a size change, and clampedOrigin corrects either so that the card stays on
 * screen. Origins are those of the window, so the band has to be taken into account wherever the
 * card's edge matters.
 */
#include "ReadAloudPanelPlacement.h"

namespace quorvel::ReadAloudPanelPlacement {

QRect cardRect(QPoint origin, QSize size)
{
    return QRect(origin, size).adjusted(band, band, -band, -band);
}

QPoint initialOrigin(const Placement &placement, QSize size, const QRect &available, bool islandVisible)
{
    if (placement.underButton) {
        const QRect &button = *placement.underButton;
        // QRect's bottom() is the last row inside: the edge below the button is bottom() + 1.
        return {button.x() + button.width() / 2 - size.width() / 2, button.y() + button.height() + buttonGap - band};
    }
    // The gap is measured to the window's edge, band included: with 32 the card itself ends 66
    // above the bottom of the area.
    const int gap = islandVisible ? bottomGapOverIsland : bottomGap;
    return {available.x() + available.width() / 2 - size.width() / 2,
            available.y() + available.height() - gap - size.height()};
}

QPoint refitOrigin(const Placement &placement, const QRect &frame, QSize size)
{
    const int x = frame.x() + frame.width() / 2 - size.width() / 2;
    if (placement.underButton)
        return {x, frame.y()};
    // Growing from 300 to 360 high at y 708 gives 708 + 300 - 360 = 648, so the bottom edge stays
    // at 1008.
    return {x, frame.y() + frame.height() - size.height()};
}

QPoint clampedOrigin(QPoint origin, QSize size, const QRect &available)
{
    const QRect card = cardRect(origin, size);
    const int left = available.x() + screenMargin;
    const int top = available.y() + screenMargin;
    const int right = available.x() + available.width() - screenMargin;
    const int bottom = available.y() + available.height() - screenMargin;
    const int cardRight = card.x() + card.width();
    const int cardBottom = card.y() + card.height();
    int x = origin.x();
    int y = origin.y();
    // A card that fits between the margins needs at most one shift per axis. With an area 1920
    // wide the right limit is 1912, so a card ending at 1930 moves 18 to the left.
    if (cardRight > right)
        x -= cardRight - right;
    if (card.x() < left)
        x += left - card.x();
    if (card.y() < top)
        y += top - card.y();
    if (cardBottom > bottom)
        y -= cardBottom - bottom;
    return {x, y};
}

Placement choose(bool openedFromToolbar, const std::optional<QRect> &anchor, const QList<QRect> &screens)
{
    // An empty Placement stands for the bottom of the screen, and a missing or empty anchor ends
    // there too.
    if (!openedFromToolbar || !anchor || anchor->width() <= 0 || anchor->height() <= 0)
        return {};
    for (const QRect &screen : screens) {
        if (screen.intersects(*anchor))
            return {anchor};
    }
    return {};
}

} // namespace quorvel::ReadAloudPanelPlacement
