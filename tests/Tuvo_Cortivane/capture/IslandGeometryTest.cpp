// The island's placement rules on plain screens: housings, dock states, the visible band, snapping, the
// drag clamp and the first placement.
#include "capture/island/IslandGeometry.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace IslandGeometry;

// A 1440 × 900 screen at `left` whose top panel is `bar` high.
IslandScreen shelfScreen(double left = 0, double bar = 24)
{
    // The available area starts below the top panel while the frame keeps the full height. Empty
    // auxiliary widths and a zero inset mean this screen has no housing.
    return {QRectF(left, 0, 1440, 900), QRectF(left, bar, 1440, 900 - bar), std::nullopt, std::nullopt, 0};
}

// The same with a camera housing 200 wide, 32 high.
IslandScreen housedScreen(double left = 0)
{
    // The 37 high panel is taller than the 32 inset, so the two heights stay distinguishable in
    // the weld expected below. The housing is what the side areas leave free: 1440 - 620 - 620 =
    // 200.
    IslandScreen screen = shelfScreen(left, 37);
    screen.auxiliaryTopLeftWidth = 620;
    screen.auxiliaryTopRightWidth = 620;
    screen.safeAreaTop = 32;
    return screen;
}

TEST(IslandGeometry, HousingNeedsBothTopAreasAPositiveInsetAndRoomLeft)
{
    struct Case
    {
        const char *name;
        std::optional<double> left, right;
        // Becomes safeAreaTop, which gives the housing its height; zero means no housing even with
        // both side areas present.
        double inset;
        bool noHousing;
        // Empty when no housing is expected. In the last case 720 + 720 uses up all 1440, so the
        // width left over is 0 and that counts as none.
        std::optional<HousingSize> housing;
    } cases[] = {
        {"both areas, inset", 620, 620, 32, false, HousingSize{200, 32}},
        {"debug switch", 620, 620, 32, true, std::nullopt},
        {"no left area", std::nullopt, 620, 32, false, std::nullopt},
        {"no right area", 620, std::nullopt, 32, false, std::nullopt},
        {"no inset", 620, 620, 0, false, std::nullopt},
        {"areas fill the width", 720, 720, 32, false, std::nullopt},
    };
    for (const Case &c : cases) {
        IslandScreen screen = shelfScreen();
        screen.auxiliaryTopLeftWidth = c.left;
        screen.auxiliaryTopRightWidth = c.right;
        screen.safeAreaTop = c.inset;
        EXPECT_EQ(housingGeometry(screen, c.noHousing), c.housing) << c.name;
    }
}

TEST(IslandGeometry, DockStateIsWeldShelfOrFloating)
{
    // 200 and 32 are the housing's size, 37 is the top panel's height, and 14 is the value handed
    // to dockStateFor as its third argument.
    const WeldGeometry weld{200, 32, 37, 14};
    struct Case
    {
        const char *name;
        bool docked;
        std::optional<IslandScreen> screen;
        // The weld comes first, then the shelf flag. Docked gives one or the other, with the shelf
        // also standing in when there is no screen; floating leaves both unset.
        DockState state;
    } cases[] = {
        {"docked on a housing", true, housedScreen(), {weld, false}},
        {"docked without housing", true, shelfScreen(), {std::nullopt, true}},
        {"floating on a housing", false, housedScreen(), {}},
        {"docked, no screen", true, std::nullopt, {std::nullopt, true}},
        {"floating, no screen", false, std::nullopt, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dockStateFor(c.docked, c.screen, 14.0), c.state) << c.name;
    // The fourth argument hides a housing the screen does have, so the docked island falls back to
    // the shelf.
    EXPECT_EQ(dockStateFor(true, housedScreen(), 14.0, true), (DockState{std::nullopt, true})) << "--debug-no-housing";
}

TEST(IslandGeometry, VisibleWhenTheTopBandOverlapsAScreenBy160By40)
{
    // The screens share the edge x = 1440. A band centred there spans 1340 to 1540 and has 100 on
    // each side; overlaps are not added up, so neither screen reaches 160.
    const QList<IslandScreen> screens{shelfScreen(0), shelfScreen(1440)};
    struct Case
    {
        const char *name;
        QPointF topCenter;
        bool visible;
    } cases[] = {
        {"centred", {720, 0}, true},
        {"band 160 inside the left edge", {60, 100}, true}, // -40 … 160
        {"band 159 inside", {59, 100}, false},
        {"100 on each of two screens", {1440, 100}, false},
        {"40 high at the bottom", {720, 860}, true},
        {"39 high at the bottom", {720, 861}, false},
        {"above every screen", {720, -30}, false},
        {"a screen no longer there", {4000, 0}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isVisibleOnSomeScreen(panelFrame(c.topCenter), screens), c.visible) << c.name;
    EXPECT_FALSE(isVisibleOnSomeScreen(panelFrame({720, 0}), {})) << "no screens";
}

TEST(IslandGeometry, SnapDistanceFollowsTheTopPanel)
{
    struct Case
    {
        double bar, distance;
    } cases[] = {{0, 40}, {24, 40}, {37, 53}, {60, 64}};
    for (const Case &c : cases) {
        const IslandScreen screen = shelfScreen(0, c.bar);
        EXPECT_EQ(snapDistance(screen), c.distance) << c.bar;
        // The limit itself still snaps; one pixel more does not.
        EXPECT_TRUE(snapsToDock(c.distance, screen)) << c.bar;
        EXPECT_FALSE(snapsToDock(c.distance + 1, screen)) << c.bar;
    }
}

TEST(IslandGeometry, DragKeepsTheTopCentreOnTheScreenUnderThePointer)
{
    // The pointer picks the screen to clamp to, not the panel's own position: 1450 with the
    // pointer at 1500 moves to 1440 + 60 = 1500, whereas the first screen would have pulled it
    // back to 1380.
    const QList<IslandScreen> screens{shelfScreen(0), shelfScreen(1440)};
    struct Case
    {
        const char *name;
        QPointF topCenter, pointer, expected;
    } cases[] = {
        {"inside", {700, 300}, {700, 310}, {700, 300}},
        {"past the left edge", {10, 300}, {5, 310}, {60, 300}},
        {"past the right edge", {1420, 300}, {1400, 310}, {1380, 300}},
        {"above the top", {700, -50}, {700, 2}, {700, 0}},
        {"near the bottom", {700, 880}, {700, 890}, {700, 840}},
        {"pointer on the second screen", {1450, 300}, {1500, 300}, {1500, 300}},
        {"pointer off every screen", {-200, 300}, {-100, 300}, {60, 300}},
    };
    // Used when the pointer is on none of the screens, as in the last case, where -200 is clamped
    // to 60.
    const IslandScreen fallback = shelfScreen(0);
    for (const Case &c : cases) {
        // The function takes and returns a top left corner, while the cases are written as top
        // centres, hence the conversion both ways.
        const QPointF origin = constrainedDragOrigin(panelFrame(c.topCenter).topLeft(), c.pointer, screens, fallback);
        EXPECT_EQ(topCenterOf(QRectF(origin, QSizeF(panelWidth, panelHeight))), c.expected) << c.name;
    }
    // With neither a screen nor a fallback there is nothing to clamp to, so the origin comes back
    // unchanged.
    EXPECT_EQ(constrainedDragOrigin({-900, -900}, {-5, -5}, {}, std::nullopt), QPointF(-900, -900)) << "no screen";
}

TEST(IslandGeometry, FirstPlacementRestoresAUsableSavedAnchorOrDocks)
{
    // With a 37 high panel a drag would snap up to 53, yet a saved anchor at 40 must float.
    // Restoring therefore uses its own limit of 40, and excludes it: 39 docks, 40 does not.
    const IslandScreen shelf = shelfScreen(0, 37);
    const IslandScreen housed = housedScreen();
    const Placement shelfDefault{true, {720, 0}};
    struct Case
    {
        const char *name;
        bool reset;
        // The saved top centre. When it docks, y becomes 0 and x is kept on a shelf, but a housing
        // replaces x with its own centre.
        std::optional<QPointF> saved;
        IslandScreen screen;
        std::optional<Placement> placement;
    } cases[] = {
        {"nothing saved", false, std::nullopt, shelf, shelfDefault},
        {"reset forgets the anchor", true, QPointF(300, 400), shelf, shelfDefault},
        {"saved floating", false, QPointF(300, 400), shelf, Placement{false, {300, 400}}},
        {"40 below the top floats", false, QPointF(300, 40), shelf, Placement{false, {300, 40}}},
        {"within 40 of the top docks", false, QPointF(300, 39), shelf, Placement{true, {300, 0}}},
        {"docked on a housing centres", false, QPointF(300, 10), housed, Placement{true, {720, 0}}},
        {"off every screen", false, QPointF(5000, 300), shelf, shelfDefault},
    };
    for (const Case &c : cases)
        EXPECT_EQ(positionPanel(c.reset, c.saved, c.screen, {c.screen}), c.placement) << c.name;
    EXPECT_EQ(positionPanel(false, QPointF(300, 300), std::nullopt, {}), std::nullopt) << "no screen: left alone";
}

TEST(IslandGeometry, DefaultDocksCentredOnTheHousingOrTheFreeArea)
{
    IslandScreen sideDock = shelfScreen(0, 24);
    sideDock.available = QRectF(100, 24, 1340, 876); // a dock on the left
    // The free area runs from 100 to 1440, so its centre is 100 + 1340 / 2 = 770, not the screen's
    // 720.
    EXPECT_EQ(dockedDefault(sideDock), (Placement{true, {770, 0}}));
    IslandScreen housed = housedScreen();
    housed.available = sideDock.available;
    // The same narrowed area does not move a housed island: the housing spans 620 to 820, centre
    // 720.
    EXPECT_EQ(dockedDefault(housed), (Placement{true, {720, 0}}));
    EXPECT_EQ(debugFloating(shelfScreen(0, 37)), (Placement{false, {720, 257}}));
    // Docked on a housing, both coordinates are replaced; docked without one, x stays and y goes
    // to 0; floating, the point is returned as given.
    EXPECT_EQ(expectedTopCenter(true, {300, 80}, housed), QPointF(720, 0));
    EXPECT_EQ(expectedTopCenter(true, {300, 80}, sideDock), QPointF(300, 0));
    EXPECT_EQ(expectedTopCenter(false, {300, 80}, housed), QPointF(300, 80));
}

} // namespace
} // namespace quorvel
