#include "CompanionPanelGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quorvel;
namespace Geometry = quorvel::CompanionPanelGeometry;

namespace {

// A 1440 × 900 display whose top 25 px hold a panel bar.
Geometry::Display laptop()
{
    return {QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875)};
}

Geometry::Displays only(Geometry::Display display)
{
    return {{display}, 0};
}

// The laptop, with a 1920 × 1080 display to its right (no bar) as the main one.
Geometry::Displays twoDisplays()
{
    return {{laptop(), {QRectF(1440, 0, 1920, 1080), QRectF(1440, 0, 1920, 1080)}}, 1};
}

} // namespace

TEST(CompanionPanelGeometry, HeightFollowsTheVisibleHeightBetween300And520)
{
    struct Case
    {
        double visibleHeight;
        double height;
    };
    for (const Case &c : {Case{875, 520}, Case{536, 520}, Case{400, 384}, Case{316, 300}, Case{250, 300}}) {
        const Geometry::Displays displays = only({QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, c.visibleHeight)});
        EXPECT_EQ(Geometry::heightForAnchor(displays, {1424, 128}), c.height) << c.visibleHeight;
    }
    EXPECT_EQ(Geometry::heightForAnchor({}, {10, 10}), 520) << "no display";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(Geometry::heightForAnchor(only({QRectF(0, 0, 10, 10), QRectF(0, 0, 10, nan)}), {5, 5}), 300);
}

TEST(CompanionPanelGeometry, DefaultCornerSits16LeftAnd128BelowTheMainVisibleTopRight)
{
    EXPECT_EQ(Geometry::defaultAnchor(only(laptop())), QPointF(1424, 153));
    EXPECT_EQ(Geometry::defaultAnchor(twoDisplays()), QPointF(3344, 128)) << "the main display, not the first";
    EXPECT_EQ(Geometry::defaultAnchor({{laptop()}, std::nullopt}), QPointF(1424, 153)) << "no main: the first";
    EXPECT_EQ(Geometry::defaultAnchor({}), QPointF(1424, 128)) << "no display: a 1440 × 900 area";
}

TEST(CompanionPanelGeometry, ClampingKeepsAFittingFrameAndPullsOthersInside)
{
    struct Case
    {
        const char *what;
        QPointF origin;
        QSizeF size;
        QPointF clamped;
    };
    const Case cases[] = {
        {"fits: unchanged", {1064, 153}, {360, 520}, {1064, 153}},
        {"past the right edge", {1300, 200}, {360, 520}, {1072, 200}},
        {"past the top right corner", {1380, -465}, {360, 520}, {1072, 33}},
        {"a full panel grown from a pill near the bottom", {1000, 850}, {360, 520}, {1000, 372}},
        {"past the left edge", {-50, 300}, {236, 44}, {8, 300}},
        {"taller than the area: the top stays visible", {500, 600}, {360, 2000}, {500, 33}},
        {"wider than the area: the left edge", {500, 100}, {3000, 44}, {8, 100}},
    };
    for (const Case &c : cases) {
        const QRectF frame = Geometry::clampedFrame(only(laptop()), c.origin, c.size);
        EXPECT_EQ(frame.topLeft(), c.clamped) << c.what;
        EXPECT_EQ(frame.size(), c.size) << c.what;
    }
    EXPECT_EQ(Geometry::clampedFrame({}, {-500, -500}, {360, 520}), QRectF(-500, -500, 360, 520)) << "no display";
}

TEST(CompanionPanelGeometry, TheDisplayHoldingMostOfTheFrameWinsAndTheEarlierOneATie)
{
    const Geometry::Displays displays = twoDisplays();
    EXPECT_EQ(Geometry::screenForRect(displays, QRectF(1300, 100, 360, 520)), &displays.list[1]) << "220 of 360 on the right";
    EXPECT_EQ(Geometry::screenForRect(displays, QRectF(1340, 100, 200, 520)), &displays.list[0]) << "a tie";
    // Nowhere on a display: the one holding the top-right corner, else the main one.
    EXPECT_EQ(Geometry::screenForRect(displays, QRectF(5000, 5000, 10, 10)), &displays.list[1]);
    EXPECT_EQ(Geometry::screenContaining(displays, {1440, 10}), &displays.list[1]) << "a seam belongs to the display starting there";
    // Clamped on the right display, whose visible area has no bar.
    EXPECT_EQ(Geometry::clampedFrame(displays, {3200, -20}, {360, 520}).topLeft(), QPointF(2992, 8));
}

TEST(CompanionPanelGeometry, ASavedCornerIsKeptOnlyWhereADisplayMeetsIt)
{
    const Geometry::Displays displays = only(laptop());
    struct Case
    {
        const char *what;
        std::optional<QString> topRight;
        std::optional<QString> origin;
        std::optional<QPointF> corner;
    };
    const Case cases[] = {
        {"stored corner", QStringLiteral("{1200, 300}"), std::nullopt, QPointF(1200, 300)},
        {"corner beats origin", QStringLiteral("{1200, 300}"), QStringLiteral("{10, 900}"), QPointF(1200, 300)},
        {"origin of a full panel", std::nullopt, QStringLiteral("{100, 700}"), QPointF(460, 180)},
        {"a corner off every display", QStringLiteral("{3000, 300}"), std::nullopt, std::nullopt},
        {"its square just meets the left edge", QStringLiteral("{1, 300}"), std::nullopt, QPointF(1, 300)},
        {"nothing stored", std::nullopt, std::nullopt, std::nullopt},
        {"a corner that is not a point: the origin", QStringLiteral("{nan, 300}"), QStringLiteral("{100, 700}"), QPointF(460, 180)},
        {"an origin that is not a point", std::nullopt, QStringLiteral("garbage"), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Geometry::savedAnchor(displays, c.topRight, c.origin), c.corner) << c.what;
}

TEST(CompanionPanelGeometry, PointTextsReadBackAndOnlyTwoFiniteNumbersCount)
{
    EXPECT_EQ(Geometry::pointText({1432, 33}), QStringLiteral("{1432, 33}"));
    EXPECT_EQ(Geometry::pointText({1.5, -2.25}), QStringLiteral("{1.5, -2.25}"));
    EXPECT_EQ(Geometry::parsePoint(Geometry::pointText({1.5, -2.25})), QPointF(1.5, -2.25));
    EXPECT_EQ(Geometry::parsePoint(QStringLiteral(" {3,4} ")), QPointF(3, 4));
    for (const char *text : {"", "{}", "{1}", "{1, 2, 3}", "{inf, 2}", "{1, -inf}", "{nan, nan}", "1, 2", "{x, 2}", "{1e999, 2}"})
        EXPECT_EQ(Geometry::parsePoint(QString::fromLatin1(text)), std::nullopt) << text;
    EXPECT_EQ(Geometry::rectText(QRectF(1064, 153, 360, 520)), QStringLiteral("{{1064, 153}, {360, 520}}"));
}

TEST(CompanionPanelGeometry, FullyOnScreenNeedsOneVisibleAreaHoldingTheWholeFrame)
{
    EXPECT_TRUE(Geometry::fullyOnScreen(only(laptop()), QRectF(1064, 153, 360, 520)));
    EXPECT_FALSE(Geometry::fullyOnScreen(only(laptop()), QRectF(1064, 10, 360, 520))) << "under the bar";
    EXPECT_FALSE(Geometry::fullyOnScreen(twoDisplays(), QRectF(1300, 100, 360, 520))) << "across the seam";
}
