#pragma once

namespace quorvel {

// The columns of a workspace window: an optional sidebar, the list and the detail, side by side only
// when expansion is allowed, asked for and the width reaches 740 points. Widths in points.
struct CortivaneWorkspaceLayout
{
    static constexpr double expansionThreshold = 740;
    static constexpr double sidebarThreshold = 1180;
    static constexpr double fixedSidebarWidth = 220;
    static constexpr double listShare = 0.38;
    static constexpr double minimumListWidth = 320;
    static constexpr double maximumListWidth = 380;

    bool canShowSidebar = false;
    double width = 0;
    bool isExpanded = false;
    double sidebarWidth = 0;
    double listWidth = 0;
    double detailWidth = 0;

    // A negative width, or one that is not a number, counts as 0.
    CortivaneWorkspaceLayout(bool expansionAllowed, bool expansionRequested, bool sidebarRequested, double width);

    friend bool operator==(const CortivaneWorkspaceLayout &, const CortivaneWorkspaceLayout &) = default;
};

} // namespace quorvel
