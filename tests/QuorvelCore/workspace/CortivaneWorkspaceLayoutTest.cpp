/*
 * Checks how the workspace layout divides a width between sidebar, list and detail. A table of
 * switches and widths covers the values around each threshold, and a single parameterised test
 * builds the layout for a row and compares each field. A separate test covers equality.
 */
#include "workspace/CortivaneWorkspaceLayout.h"

#include <gtest/gtest.h>

#include <limits>

namespace quorvel {
namespace {

// The three switches and givenWidth are the input; the fields from expanded onwards are the
// expected result.
struct LayoutCase
{
    const char *name;
    bool allowed;
    bool requested;
    bool sidebar;
    double givenWidth;
    bool expanded;
    bool canShowSidebar;
    double width;
    double sidebarWidth;
    double listWidth;
    double detailWidth;
};

class CortivaneWorkspaceLayoutTable : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(CortivaneWorkspaceLayoutTable, dividesTheWidth)
{
    const LayoutCase &c = GetParam();
    const CortivaneWorkspaceLayout layout(c.allowed, c.requested, c.sidebar, c.givenWidth);
    EXPECT_EQ(layout.isExpanded, c.expanded);
    EXPECT_EQ(layout.canShowSidebar, c.canShowSidebar);
    EXPECT_DOUBLE_EQ(layout.width, c.width);
    EXPECT_DOUBLE_EQ(layout.sidebarWidth, c.sidebarWidth);
    EXPECT_DOUBLE_EQ(layout.listWidth, c.listWidth);
    EXPECT_DOUBLE_EQ(layout.detailWidth, c.detailWidth);
    // Holds in the collapsed rows too, where the list takes the whole width and the others are 0.
    EXPECT_DOUBLE_EQ(layout.sidebarWidth + layout.listWidth + layout.detailWidth, layout.width);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The list gets 38% of the room, kept between 320 and 380. At 740 that share is 281.2, so it is
// raised to 320; at 900 it is 342; at 1179 it would be about 448, so it is capped at 380. With the
// sidebar shown, the share is taken from what remains: 1180 - 220 = 960, giving 364.8.
INSTANTIATE_TEST_SUITE_P(
    Cases, CortivaneWorkspaceLayoutTable,
    ::testing::Values(LayoutCase{"justBelowExpansion", true, true, true, 739.9, false, false, 739.9, 0, 739.9, 0},
                      LayoutCase{"atExpansionTheListIsRaised", true, true, true, 740, true, false, 740, 0, 320, 420},
                      LayoutCase{"shareOfTheWidth", true, true, true, 900, true, false, 900, 0, 342, 558},
                      LayoutCase{"listCappedBelowSidebar", true, true, true, 1000, true, false, 1000, 0, 380, 620},
                      LayoutCase{"sidebarShown", true, true, true, 1180, true, true, 1180, 220, 364.8, 595.2},
                      LayoutCase{"sidebarFitsButNotAsked", true, true, false, 1180, true, true, 1180, 0, 380, 800},
                      LayoutCase{"sidebarAskedButNoRoom", true, true, true, 1179, true, false, 1179, 0, 380, 799},
                      LayoutCase{"expansionNotAllowed", false, true, true, 2000, false, false, 2000, 0, 2000, 0},
                      LayoutCase{"expansionNotRequested", true, false, true, 2000, false, false, 2000, 0, 2000, 0},
                      LayoutCase{"negativeWidth", true, true, true, -5, false, false, 0, 0, 0, 0},
                      LayoutCase{"notANumber", true, true, true, kNaN, false, false, 0, 0, 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CortivaneWorkspaceLayoutRules, equalSwitchesAndWidthGiveEqualLayouts)
{
    EXPECT_EQ(CortivaneWorkspaceLayout(true, true, true, 1300), CortivaneWorkspaceLayout(true, true, true, 1300));
    // 1300 leaves room for the sidebar, so switching it off changes the columns as well as the
    // input.
    EXPECT_NE(CortivaneWorkspaceLayout(true, true, true, 1300), CortivaneWorkspaceLayout(true, true, false, 1300));
    EXPECT_DOUBLE_EQ(CortivaneWorkspaceLayout::fixedSidebarWidth, 220);
}

} // namespace
} // namespace quorvel
