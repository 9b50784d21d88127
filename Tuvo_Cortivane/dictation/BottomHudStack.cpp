/*
 * Each card's offset builds on that of the card below it, so a hidden card leaves no gap: with the
 * island visible and both other cards showing, link-save sits at 116 + 92 + 92 = 300 px.
 */
#include "BottomHudStack.h"

#include "FloatingPanel.h"

namespace quorvel::BottomHudStack {

int dictationOffset(bool islandVisible)
{
    return islandVisible ? baseOverIsland : base;
}

int polishOffset(bool islandVisible, bool dictationShowing)
{
    return dictationOffset(islandVisible) + (dictationShowing ? step : 0);
}

int linkSaveOffset(bool islandVisible, bool dictationShowing, bool polishShowing)
{
    return polishOffset(islandVisible, dictationShowing) + (polishShowing ? step : 0);
}

QPoint origin(const QRect &available, const QSize &panel, int offset)
{
    return FloatingPanel::bottomCentre(available, panel, offset);
}

} // namespace quorvel::BottomHudStack
