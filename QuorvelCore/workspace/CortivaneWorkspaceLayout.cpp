/*
 * Works out a window's column widths once, in the constructor, with no state beyond the fields.
 */
#include "workspace/CortivaneWorkspaceLayout.h"

#include <algorithm>

namespace quorvel {

CortivaneWorkspaceLayout::CortivaneWorkspaceLayout(bool expansionAllowed, bool expansionRequested,
                                                   bool sidebarRequested, double givenWidth)
{
    // NaN fails the comparison too.
    width = givenWidth >= 0 ? givenWidth : 0;
    isExpanded = expansionAllowed && expansionRequested && givenWidth >= expansionThreshold;
    // Collapsed, the list takes the full width; the sidebar and detail fields keep their defaults
    // of false and 0.
    if (!isExpanded) {
        listWidth = width;
        return;
    }
    canShowSidebar = width >= sidebarThreshold;
    sidebarWidth = canShowSidebar && sidebarRequested ? fixedSidebarWidth : 0;
    const double rest = width - sidebarWidth;
    // Width 1200 with the sidebar requested leaves 980: the list gets 372.4 and the detail 607.6.
    listWidth = std::clamp(rest * listShare, minimumListWidth, maximumListWidth);
    detailWidth = rest - listWidth;
}

} // namespace quorvel
