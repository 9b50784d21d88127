#include "TuvoCallPanelGeometry.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

namespace Geometry = TuvoCallPanelGeometry;

// The laptop (main, a top bar of 25) on the left, a larger display on its right with a dock of 40 at the bottom.
Geometry::Displays twoDisplays()
{
    return {{{QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875)}, {QRectF(1440, 0, 1920, 1080), QRectF(1440, 0, 1920, 1040)}},
            0};
}

TEST(TuvoCallPanelGeometryTest, FirstShownTopRightOfTheDisplayUnderThePointer)
{
    const QSizeF size(300, 420);
    EXPECT_EQ(Geometry::placement(twoDisplays(), QPointF(2000, 500), std::nullopt, size),
              QRectF(1440 + 1920 - 16 - 300, 12, 300, 420));
    EXPECT_EQ(Geometry::placement(twoDisplays(), QPointF(100, 100), std::nullopt, size), QRectF(1440 - 16 - 300, 25 + 12, 300, 420));
    // A pointer between displays: the main one.
    EXPECT_EQ(Geometry::placement(twoDisplays(), QPointF(-50, -50), std::nullopt, size), QRectF(1124, 37, 300, 420));
    EXPECT_EQ(Geometry::placement({}, QPointF(0, 0), std::nullopt, size), std::nullopt);
}

TEST(TuvoCallPanelGeometryTest, TheRememberedCornerWinsAndIsKeptOnScreen)
{
    const QSizeF size(300, 420);
    // Where the user left it, wherever the pointer is now.
    EXPECT_EQ(Geometry::placement(twoDisplays(), QPointF(100, 100), QPointF(1700, 300), size), QRectF(1700, 300, 300, 420));
    // A corner on a display that is gone: onto the main display, 8 inside its available area.
    EXPECT_EQ(Geometry::placement(twoDisplays(), QPointF(100, 100), QPointF(5000, 2000), size),
              QRectF(1440 - 8 - 300, 900 - 8 - 420, 300, 420));
    Geometry::Displays laptopOnly = twoDisplays();
    laptopOnly.list.removeLast();
    EXPECT_EQ(Geometry::placement(laptopOnly, QPointF(100, 100), QPointF(1700, 300), size), QRectF(1132, 300, 300, 420));
    // No display at all: the corner as it was.
    EXPECT_EQ(Geometry::placement({}, QPointF(0, 0), QPointF(1700, 300), size), QRectF(1700, 300, 300, 420));
}

TEST(TuvoCallPanelGeometryTest, ClampingKeepsTheSize)
{
    const struct
    {
        const char *name;
        QRectF rect;
        QRectF clamped;
    } cases[] = {
        {"inside", QRectF(100, 100, 300, 420), QRectF(100, 100, 300, 420)},
        {"past the right", QRectF(1300, 100, 300, 420), QRectF(1132, 100, 300, 420)},
        {"above the top bar", QRectF(100, 10, 300, 420), QRectF(100, 33, 300, 420)},
        {"past the bottom", QRectF(100, 700, 300, 420), QRectF(100, 472, 300, 420)},
        // Taller than the area: the bottom edge lands on the area's bottom.
        {"taller", QRectF(100, 100, 300, 1000), QRectF(100, 892 - 1000, 300, 1000)},
        // Wider than the area: the left edge lands on the area's left.
        {"wider", QRectF(100, 100, 1500, 420), QRectF(8, 100, 1500, 420)},
        // The first display it meets decides, not the one it shares most with.
        {"across both", QRectF(1400, 100, 300, 420), QRectF(1132, 100, 300, 420)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Geometry::clampedToScreen(twoDisplays(), c.rect), c.clamped) << c.name;
}

TEST(TuvoCallPanelGeometryTest, FittingFollowsTheCardFromItsTopLeftCorner)
{
    const QRectF frame(1124, 37, 300, 420);
    // Half a unit or less either way: left alone; not laid out yet: left alone.
    EXPECT_EQ(Geometry::fitted(twoDisplays(), frame, QSizeF(300.5, 419.5)), std::nullopt);
    EXPECT_EQ(Geometry::fitted(twoDisplays(), frame, QSizeF(0, 400)), std::nullopt);
    EXPECT_EQ(Geometry::fitted(twoDisplays(), frame, QSizeF(300, -1)), std::nullopt);
    EXPECT_EQ(Geometry::fitted(twoDisplays(), frame, QSizeF(300, 420.6)), QRectF(1124, 37, 300, 420.6));
    // Growing downwards while it fits.
    EXPECT_EQ(Geometry::fitted(twoDisplays(), frame, QSizeF(300, 560)), QRectF(1124, 37, 300, 560));

    // Near the bottom: it keeps its corner while it fits, then moves up to stay 8 above the bottom.
    const QRectF low(200, 500, 300, 300);
    EXPECT_EQ(Geometry::fitted(twoDisplays(), low, QSizeF(300, 380)), QRectF(200, 500, 300, 380));
    EXPECT_EQ(Geometry::fitted(twoDisplays(), low, QSizeF(300, 520)), QRectF(200, 900 - 8 - 520, 300, 520));
}

} // namespace
} // namespace quorvel
