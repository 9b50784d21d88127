// The island's housing outline and rim for flared, flat and negative flares, and a picture of the three
// placements' shapes.
#include "capture/island/face/NotchIslandShape.h"
#include "capture/island/face/NotchIslandShapeItem.h"

#include "EventWait.h"
#include "QmlHarness.h"

#include <QtCore/QFileInfo>
#include <QtGui/QPainterPathStroker>
#include <QtGui/QPen>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

// Spans x 20 to 220 and y 0 to 40. The 20 px on the left leave room for a flare of 8 without
// negative coordinates.
const QRectF island(20, 0, 200, 40);

// Needs a path with at least one element.
QPointF firstPoint(const QPainterPath &path)
{
    return path.elementAt(0);
}

// A curve's last element is its end point, so this is where the outline stops even after an arc.
// Equal to firstPoint() it means a closed outline.
QPointF lastPoint(const QPainterPath &path)
{
    return path.elementAt(path.elementCount() - 1);
}

// One table checks bounds, rim and corners together. A flare of 8 widens the bounds to x 12 to 228
// and leaves the height alone, while -5 must give the same results as 0.
TEST(NotchIslandShape, FlareReachesBeyondTheSidesAndOpensTheRim)
{
    struct Case
    {
        const char *name;
        double flare;
        QRectF bounds;
        bool rimClosed;
    } cases[] = {
        {"flared", 8, island.adjusted(-8, 0, 8, 0), false},
        {"no flare", 0, island, true},
        {"negative flare is no flare", -5, island, true},
    };
    for (const Case &c : cases) {
        const NotchIslandShape shape{c.flare, 12, 16};
        EXPECT_EQ(shape.path(island).boundingRect(), c.bounds) << c.name;
        const QPainterPath rim = shape.rimPath(island);
        // Only a flared rim is open, with its two ends apart at the top; the unflared one returns
        // to its start.
        EXPECT_EQ(firstPoint(rim) == lastPoint(rim), c.rimClosed) << c.name;
        // The filled shape is closed in every case.
        const QPainterPath filled = shape.path(island);
        EXPECT_EQ(firstPoint(filled), lastPoint(filled)) << c.name;
        // Rounded top corners leave the very corner out; a flare fills it.
        EXPECT_EQ(filled.contains(island.topLeft() + QPointF(1, 1)), c.flare > 0) << c.name;
        // Without a flare even a radius of 12 leaves this point out: (219, 1) lies about 15.6 from
        // the arc's centre at (208, 12).
        EXPECT_EQ(filled.contains(island.topRight() + QPointF(-1, 1)), c.flare > 0) << c.name;
        EXPECT_FALSE(filled.contains(island.bottomLeft() + QPointF(1, -1))) << c.name;
    }
}

TEST(NotchIslandShape, FlaredRimNeverRunsAlongTheTop)
{
    const NotchIslandShape shape{8, 12, 16};
    const QPainterPath rim = shape.rimPath(island);
    // The rim is inset by 0.5 so that a 1 px stroke stays inside the outline, then widened by the
    // flare: it starts at (12.5, 0.5) and ends at (227.5, 0.5).
    EXPECT_EQ(firstPoint(rim), QPointF(island.left() + 0.5 - 8, island.top() + 0.5));
    EXPECT_EQ(lastPoint(rim), QPointF(island.right() - 0.5 + 8, island.top() + 0.5));
    // A point in the middle of the top edge is not on the stroked rim.
    const QPainterPath stroke = QPainterPathStroker(QPen(Qt::black, 1)).createStroke(rim);
    // The stroke of an open path does not join its ends, so (120, 0.5) stays bare while (120,
    // 39.5) on the bottom edge is covered.
    EXPECT_FALSE(stroke.contains(QPointF(island.center().x(), island.top() + 0.5)));
    EXPECT_TRUE(stroke.contains(QPointF(island.center().x(), island.bottom() - 0.5)));
    // The unflared rim stays 0.5 inside the rectangle.
    EXPECT_EQ((NotchIslandShape{0, 12, 16}.rimPath(island).boundingRect()), island.adjusted(0.5, 0.5, -0.5, -0.5));
}

// Radii of 500 must not push the outline past the rectangle, so the bounds stay those of the
// island.
TEST(NotchIslandShape, RadiiAreClampedToHalfTheRectangle)
{
    const NotchIslandShape huge{0, 500, 500};
    const QPainterPath path = huge.path(island);
    EXPECT_EQ(path.boundingRect(), island);
    // Clamped to 20 (half the height): a pill, whose middle of the left side is on the outline.
    EXPECT_TRUE(path.contains(QPointF(island.left() + 1, island.center().y())));
    // With radius 20 the left arc is centred on (40, 20). The point (23, 3) is about 24 away and
    // so outside, while (21, 20) above is 19 away and inside.
    EXPECT_FALSE(path.contains(QPointF(island.left() + 3, island.top() + 3)));
    // A zero-size rectangle gives degenerate arcs of radius 0 rather than a fault.
    EXPECT_EQ((NotchIslandShape{0, 12, 16}.path(QRectF(5, 5, 0, 0)).boundingRect()), QRectF(5, 5, 0, 0));
}

TEST(NotchIslandShape, PicturesOfTheWeldedShelfAndFloatingHousings)
{
    test::QmlHarness harness;
    harness.engine().addImportPath(u"qrc:/"_s);
    QQuickWindow *window = harness.loadInline(R"(
        import QtQuick
        import TuvoCortivane
        import TuvoCortivane.Capture
        Window {
            width: 320; height: 200; visible: true; color: "#3a6ea5"
            NotchIslandShapeItem { objectName: "welded"; x: 20; y: 0; width: 280; height: 40; flare: 12
                                   topRadius: 0; bottomRadius: 18 }
            NotchIslandShapeItem { objectName: "shelf"; x: 20; y: 60; width: 280; height: 40; flare: 8
                                   topRadius: 0; bottomRadius: 14 }
            NotchIslandShapeItem { objectName: "floating"; x: 40; y: 120; width: 240; height: 44; flare: 0
                                   topRadius: 22; bottomRadius: 22 }
        }
    )");
    // When loadInline() gives no window at once, up to 5 seconds are allowed for the engine to
    // produce a root object, which is then adopted.
    if (!window && test::waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
        window = harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
    ASSERT_NE(window, nullptr);
    auto *welded = qobject_cast<NotchIslandShapeItem *>(harness.findItem(u"welded"_s));
    ASSERT_NE(welded, nullptr);
    // These points are in the item's own coordinates, not the window's.
    EXPECT_TRUE(welded->contains({20, 20}));
    EXPECT_FALSE(welded->contains({1, 39})) << "outside the flare's curve";
    const QImage image = harness.grab();
    ASSERT_FALSE(image.isNull());
    const qreal dpr = image.devicePixelRatio();
    // The grab is in device pixels, so window coordinates are scaled: at a ratio of 2, (160, 20)
    // reads pixel (320, 40).
    auto at = [&](int x, int y) { return image.pixelColor(int(x * dpr), int(y * dpr)); };
    EXPECT_EQ(at(160, 20), QColor(Qt::black)) << "the welded island is filled";
    // The item starts at x 20, so this is 8 px into it, within the 12 px flare and close to the
    // top, where the flare is widest.
    EXPECT_EQ(at(28, 1), QColor(Qt::black)) << "its flare reaches beyond the body along the top";
    // Only 2 px into the item and 8 px down, where the flare has already curved in towards the
    // body.
    EXPECT_NE(at(22, 8), QColor(Qt::black)) << "under the flare's curve";
    // One px in from the item's corner at (40, 120), well outside an arc of radius 22.
    EXPECT_NE(at(41, 121), QColor(Qt::black)) << "the floating island's corner is rounded";
    EXPECT_TRUE(QFileInfo::exists(harness.saveGrab(u"island-housings"_s)));
}

} // namespace
} // namespace quorvel
