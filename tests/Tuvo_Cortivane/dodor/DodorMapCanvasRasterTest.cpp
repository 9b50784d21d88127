#include "DodorMapCanvasGeometry.h"
#include "DodorMapCanvasRaster.h"
#include "DodorMapCanvasScene.h"
#include "dodormap/DodorNetworkPalette.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

using namespace quorvel;

namespace {

QImage rasterTestPicture(QSize size)
{
    QImage picture(size, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(Qt::transparent);
    return picture;
}

int rasterTestDivide(int x)
{
    return (x + 127) / 255;
}

// What the renderer draws, the slow way: every pixel centre against every triangle in order, the colour
// from the corners by barycentric weights, painted over (or added to) what is there, into a fresh picture
// or `into`.
QImage rasterTestReference(const DodorCanvasBatch &batch, double ratio, QSize size, QImage *into = nullptr,
                           bool additive = false)
{
    QImage fresh = into ? QImage() : rasterTestPicture(size);
    QImage &picture = into ? *into : fresh;
    for (qsizetype i = 0; i + 2 < batch.indexCount(); i += 3) {
        const DodorCanvasVertex *v[3] = {&batch.at(batch.indexData()[i]), &batch.at(batch.indexData()[i + 1]),
                                         &batch.at(batch.indexData()[i + 2])};
        const auto x = [&](int k) { return double(v[k]->x) * ratio; };
        const auto y = [&](int k) { return double(v[k]->y) * ratio; };
        const double area = (x(1) - x(0)) * (y(2) - y(0)) - (x(2) - x(0)) * (y(1) - y(0));
        if (std::abs(area) < 1e-9)
            continue;
        for (int row = 0; row < size.height(); ++row) {
            for (int column = 0; column < size.width(); ++column) {
                const double px = column + 0.5, py = row + 0.5;
                const double w0 = ((x(1) - px) * (y(2) - py) - (x(2) - px) * (y(1) - py)) / area;
                const double w1 = ((x(2) - px) * (y(0) - py) - (x(0) - px) * (y(2) - py)) / area;
                const double w2 = 1 - w0 - w1;
                if (w0 <= 0 || w1 <= 0 || w2 <= 0)
                    continue;
                const auto channel = [&](quint8 DodorCanvasVertex::*c) {
                    return std::clamp(int(w0 * (v[0]->*c) + w1 * (v[1]->*c) + w2 * (v[2]->*c) + 0.5), 0, 255);
                };
                const int source[4] = {channel(&DodorCanvasVertex::r), channel(&DodorCanvasVertex::g),
                                       channel(&DodorCanvasVertex::b), channel(&DodorCanvasVertex::a)};
                uchar *pixel = picture.scanLine(row) + 4 * column;
                for (int k = 0; k < 4; ++k) {
                    if (additive && k == 3)
                        continue; // added light keeps the cover
                    const int kept = additive ? pixel[k] : rasterTestDivide(pixel[k] * (255 - source[3]));
                    pixel[k] = uchar(std::min(255, source[k] + kept));
                }
            }
        }
    }
    return picture;
}

// Pixels covered in one picture and not the other, and the largest channel difference where both are.
struct RasterTestDifference
{
    int coverage = 0;
    int channel = 0;
};

RasterTestDifference rasterTestCompare(const QImage &made, const QImage &expected)
{
    RasterTestDifference difference;
    for (int row = 0; row < made.height(); ++row) {
        for (int column = 0; column < made.width(); ++column) {
            const uchar *a = made.constScanLine(row) + 4 * column;
            const uchar *b = expected.constScanLine(row) + 4 * column;
            if ((a[3] == 0) != (b[3] == 0)) {
                ++difference.coverage;
                continue;
            }
            for (int k = 0; k < 4; ++k)
                difference.channel = std::max(difference.channel, std::abs(int(a[k]) - int(b[k])));
        }
    }
    return difference;
}

Color rasterTestColour(double r, double g, double b, double a)
{
    return {r, g, b, a};
}

DodorFrameCurve rasterTestCurve(QPointF p0, QPointF p1, QPointF p2, QPointF p3, double width, Color start, Color end)
{
    DodorFrameCurve curve;
    curve.p0 = p0;
    curve.p1 = p1;
    curve.p2 = p2;
    curve.p3 = p3;
    curve.width = width;
    curve.startColour = start;
    curve.endColour = end;
    return curve;
}

} // namespace

// Hairlines and wide strokes, one or two colours, discs, overlaps and shapes reaching past the picture, at
// one and two pixels a point: the same pixels as the slow way, their colours within one step of 255.
TEST(DodorMapCanvasRasterTest, DrawsThePixelsWhoseCentresTheTrianglesHold)
{
    const Color teal = rasterTestColour(0.1, 0.7, 0.6, 0.55);
    const Color rose = rasterTestColour(0.9, 0.2, 0.5, 0.3);
    struct Case
    {
        const char *name;
        std::function<void(DodorCanvasBatch &)> fill;
    };
    const Case cases[] = {
        {"a hairline bending across the picture",
         [&](DodorCanvasBatch &b) {
             DodorMapCanvasGeometry::appendCurve(
                 b, rasterTestCurve({3.3, 5.1}, {40.2, -10.7}, {10.9, 70.3}, {61.7, 44.2}, 0.6, teal, teal));
         }},
        {"a wide stroke from one colour to another",
         [&](DodorCanvasBatch &b) {
             DodorMapCanvasGeometry::appendCurve(
                 b, rasterTestCurve({5.2, 50.3}, {20.1, 5.4}, {45.7, 60.2}, {60.3, 8.9}, 4.3, teal, rose));
         }},
        {"strokes crossing each other",
         [&](DodorCanvasBatch &b) {
             DodorMapCanvasGeometry::appendCurve(
                 b, rasterTestCurve({2.1, 2.2}, {20.3, 20.4}, {40.5, 40.6}, {62.7, 62.8}, 1.2, teal, teal));
             DodorMapCanvasGeometry::appendCurve(
                 b, rasterTestCurve({62.1, 2.3}, {40.2, 24.1}, {20.6, 40.3}, {2.4, 61.9}, 2.1, rose, teal));
         }},
        {"a gradient disc and a flat one over it",
         [&](DodorCanvasBatch &b) {
             DodorMapCanvasGeometry::appendRadial(
                 b, DodorFrameRadial{{30.3, 30.2}, 21.7, teal, rose, rasterTestColour(0.2, 0.2, 0.9, 0.1), false});
             DodorMapCanvasGeometry::appendRadial(b, DodorFrameRadial::flat({40.1, 25.3}, 9.4, rose, false));
         }},
        {"a stroke leaving the picture on every side",
         [&](DodorCanvasBatch &b) {
             DodorMapCanvasGeometry::appendCurve(
                 b, rasterTestCurve({-20.3, 30.1}, {30.2, -40.7}, {90.4, 40.2}, {30.1, 95.3}, 3.1, rose, teal));
         }},
    };
    for (const Case &c : cases) {
        for (double ratio : {1.0, 2.0}) {
            DodorCanvasBatch batch;
            c.fill(batch);
            ASSERT_GT(batch.indexCount(), 0) << c.name;
            const QSize size(int(64 * ratio), int(64 * ratio));
            QImage made = rasterTestPicture(size);
            DodorMapCanvasRaster::draw(batch, ratio, made);
            const QImage expected = rasterTestReference(batch, ratio, size);
            const RasterTestDifference difference = rasterTestCompare(made, expected);
            EXPECT_EQ(difference.coverage, 0) << c.name << " at " << ratio;
            EXPECT_LE(difference.channel, 1) << c.name << " at " << ratio;
            int drawn = 0;
            for (int row = 0; row < size.height(); ++row) {
                for (int column = 0; column < size.width(); ++column)
                    drawn += made.constScanLine(row)[4 * column + 3] != 0;
            }
            EXPECT_GT(drawn, 10) << c.name << " at " << ratio;
        }
    }
}

// Edges two triangles share, with pixel centres lying exactly on them (a square cut on its diagonal, the
// square beside it sharing a side through the centres, a strip's sections): each pixel is blended once,
// none twice, none missed.
TEST(DodorMapCanvasRasterTest, APixelOnASharedEdgeIsBlendedOnce)
{
    const Color grey = rasterTestColour(0.5, 0.5, 0.5, 0.5);
    DodorCanvasBatch batch;
    DodorMapCanvasGeometry::appendRect(batch, QRectF(0, 0, 8.5, 8), grey);
    DodorMapCanvasGeometry::appendRect(batch, QRectF(8.5, 0, 8, 8), grey);
    // Corners on centres: the diagonal of each half passes through them.
    DodorMapCanvasGeometry::appendRect(batch, QRectF(0.5, 10.5, 12, 12), grey);
    QImage made = rasterTestPicture({24, 24});
    DodorMapCanvasRaster::draw(batch, 1.0, made);
    int covered = 0;
    for (int row = 0; row < 24; ++row) {
        for (int column = 0; column < 24; ++column) {
            const uchar *pixel = made.constScanLine(row) + 4 * column;
            if (pixel[3] == 0)
                continue;
            ++covered;
            // A half grey over nothing, once; twice would be 192.
            EXPECT_EQ(pixel[3], 128) << column << "," << row;
            EXPECT_EQ(pixel[0], 64) << column << "," << row;
        }
    }
    // 16 columns (0–16.5 holds centres 0.5 … 15.5) by 8 rows, then 12 by 12 (centres 0.5 … 11.5 on the
    // rectangle's left and top edges count, its right and bottom ones do not).
    EXPECT_EQ(covered, 16 * 8 + 12 * 12);

    // A stroke of many sections in one translucent colour: one blend wherever it covers.
    DodorCanvasBatch strip;
    DodorMapCanvasGeometry::appendCurve(
        strip, rasterTestCurve({4, 60}, {4, -20}, {60, 84}, {60, 4}, 5, grey, grey));
    QImage stroke = rasterTestPicture({64, 64});
    DodorMapCanvasRaster::draw(strip, 1.0, stroke);
    int strokePixels = 0;
    for (int row = 0; row < 64; ++row) {
        for (int column = 0; column < 64; ++column) {
            const uchar alpha = stroke.constScanLine(row)[4 * column + 3];
            if (alpha == 0)
                continue;
            ++strokePixels;
            EXPECT_EQ(alpha, 128) << column << "," << row;
        }
    }
    EXPECT_GT(strokePixels, 200);
}

// However the rows are cut into bands for the cores, the picture is the same.
TEST(DodorMapCanvasRasterTest, BandsDrawTheSamePicture)
{
    DodorCanvasBatch batch;
    for (int i = 0; i < 12; ++i) {
        const double shift = i * 7.3;
        DodorMapCanvasGeometry::appendCurve(
            batch, rasterTestCurve({1.2 + shift, 2.3}, {80.4, 30.1 + shift}, {-10.3, 60.7}, {70.2 - shift, 95.1},
                                   0.9 + i * 0.3, rasterTestColour(0.3, 0.6, 0.9, 0.4),
                                   rasterTestColour(0.9, 0.3, 0.2, 0.7)));
    }
    QImage whole = rasterTestPicture({100, 100});
    DodorMapCanvasRaster::draw(batch, 1.0, whole, 1000);
    for (int band : {1, 7, 16, 64}) {
        QImage banded = rasterTestPicture({100, 100});
        DodorMapCanvasRaster::draw(batch, 1.0, banded, band);
        EXPECT_EQ(banded, whole) << "bands of " << band << " rows";
    }
}

// Points at infinity, not numbers, or far out, triangles with no area: nothing is drawn for them, and the
// triangles beside them are.
TEST(DodorMapCanvasRasterTest, UnusableTrianglesDrawNothing)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    DodorCanvasBatch batch;
    const auto triangle = [&](QPointF a, QPointF b, QPointF c) {
        DodorCanvasVertex *out = batch.extend(3);
        const QPointF at[3] = {a, b, c};
        for (int i = 0; i < 3; ++i)
            out[i] = {float(at[i].x()), float(at[i].y()), 100, 100, 100, 200};
    };
    triangle({inf, 1}, {10, 1}, {5, 9});
    triangle({nan, 1}, {10, 1}, {5, 9});
    triangle({1, 1}, {9, 9}, {17, 17}); // on one line
    triangle({-1e30, -1e30}, {1e30, -1e30}, {0, 1e30});
    triangle({2, 2}, {2, 2}, {2, 2});
    triangle({20.2, 20.1}, {30.3, 20.4}, {25.1, 29.7});
    QImage made = rasterTestPicture({40, 40});
    DodorMapCanvasRaster::draw(batch, 1.0, made);
    int outside = 0;
    int inside = 0;
    for (int row = 0; row < 40; ++row) {
        for (int column = 0; column < 40; ++column) {
            const uchar alpha = made.constScanLine(row)[4 * column + 3];
            // The huge triangle covers the whole picture; only its blend under the small one differs.
            if (row >= 20 && row < 30 && column >= 20 && column < 31)
                inside += alpha > 200;
            else
                outside += alpha != 200;
        }
    }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 30);

    QImage wrongFormat(8, 8, QImage::Format_ARGB32);
    wrongFormat.fill(0);
    DodorMapCanvasRaster::draw(batch, 1.0, wrongFormat);
    EXPECT_EQ(wrongFormat.pixel(2, 2), 0u);
}

// Added light leaves the picture's alpha, so the picture laid over a window's backdrop gives what drawing the
// layers on it gives: where an added disc lies over nothing painted, the backdrop shows through undimmed with
// its light added.
TEST(DodorMapCanvasRasterTest, APictureLaidOverTheWindowGivesWhatDrawingOnItGives)
{
    const QRectF view(0, 0, 100, 60);
    DodorCanvasBatch edge, painted, added;
    DodorMapCanvasGeometry::appendCurve(edge,
                                        rasterTestCurve({10, 10}, {40, 0}, {60, 80}, {90, 50}, 0.9,
                                                        rasterTestColour(1, 1, 1, 0.5), rasterTestColour(1, 1, 1, 0.5)),
                                        view);
    DodorMapCanvasGeometry::appendRadial(
        painted, DodorFrameRadial::flat({50.13, 30.27}, 6, rasterTestColour(0.2, 0.4, 0.9, 0.6), false));
    DodorMapCanvasGeometry::appendRadial(
        added, DodorFrameRadial::flat({56.21, 32.09}, 5, rasterTestColour(0.9, 0.4, 0.2, 0.5), true));
    QImage picture = rasterTestPicture({200, 120});
    DodorMapCanvasRaster::draw({{&edge, false}, {&painted, false}, {&added, true}}, 2.0, picture);

    QImage window(200, 120, QImage::Format_RGBA8888_Premultiplied);
    window.fill(QColor(40, 60, 80));
    QImage drawnOnWindow = window;
    rasterTestReference(edge, 2.0, {200, 120}, &drawnOnWindow);
    rasterTestReference(painted, 2.0, {200, 120}, &drawnOnWindow);
    rasterTestReference(added, 2.0, {200, 120}, &drawnOnWindow, true);
    int worst = 0;
    for (int row = 0; row < 120; ++row) {
        for (int column = 0; column < 200; ++column) {
            const uchar *made = picture.constScanLine(row) + 4 * column;
            const uchar *under = window.constScanLine(row) + 4 * column;
            const uchar *direct = drawnOnWindow.constScanLine(row) + 4 * column;
            for (int k = 0; k < 3; ++k) {
                const int laid = std::min(255, made[k] + rasterTestDivide(under[k] * (255 - made[3])));
                worst = std::max(worst, std::abs(laid - int(direct[k])));
            }
        }
    }
    EXPECT_LE(worst, 2);
    const uchar *lone = picture.constScanLine(2 * 32) + 4 * (2 * 59);
    EXPECT_EQ(lone[3], 0) << "added light alone covers nothing";
    EXPECT_GT(lone[0], 100);
}

// The scene draws the passes from the background to the nodes into one opaque picture, each painted over or
// added as its batch says, keeps it while their triangles stay the same, and draws the background again
// when its colours change.
TEST(DodorMapCanvasRasterTest, TheSceneRedrawsItsPictureOnlyWhenItsTrianglesChange)
{
    DodorNetworkFrame frame;
    frame.edges.append(rasterTestCurve({10, 10}, {40, 0}, {60, 80}, {90, 50}, 0.9, rasterTestColour(1, 1, 1, 0.5),
                                       rasterTestColour(1, 1, 1, 0.5)));
    // Off the pixel grid: the slow way leaves out centres on a side two triangles share.
    frame.nodeDiscs.append(DodorFrameRadial::flat({50.13, 30.27}, 6, rasterTestColour(0.2, 0.4, 0.9, 0.6), false));
    frame.nodeDiscs.append(DodorFrameRadial::flat({56.21, 32.09}, 5, rasterTestColour(0.9, 0.4, 0.2, 0.5), true));
    frame.projectGlows.append(DodorFrameRadial::flat({20.13, 20.29}, 8, rasterTestColour(1, 0, 0, 1), false));
    DodorNetworkPalette palette = DodorNetworkPalette::forColorScheme(ColorAppearance::dark);
    const auto backdrop = [&] {
        return QColor::fromRgbF(float(palette.backgroundEdge.red), float(palette.backgroundEdge.green),
                                float(palette.backgroundEdge.blue));
    };
    DodorCanvasScene scene;
    scene.fill(frame, palette, {100, 60});
    scene.placePicture(true, {200, 120}, 2.0);
    EXPECT_TRUE(scene.shapesInPicture);
    EXPECT_TRUE(scene.shapesPictureChanged);
    EXPECT_EQ(scene.shapesPicture.size(), QSize(200, 120));
    EXPECT_EQ(scene.shapesPictureRect, QRectF(0, 0, 100, 60));
    // The background, the glow, the edges, then the painted disc and the added one.
    QImage expected = rasterTestPicture({200, 120});
    expected.fill(backdrop());
    for (int pass = DodorCanvasScene::firstPicturePass; pass <= DodorCanvasScene::lastPicturePass; ++pass) {
        for (int blend = 0; blend < 2; ++blend)
            rasterTestReference(scene.batches[pass][blend], 2.0, {200, 120}, &expected, blend == 1);
    }
    EXPECT_LE(rasterTestCompare(scene.shapesPicture, expected).channel, 1);
    int opaque = 0;
    for (int row = 0; row < 120; ++row) {
        for (int column = 0; column < 200; ++column)
            opaque += scene.shapesPicture.constScanLine(row)[4 * column + 3] == 255;
    }
    EXPECT_EQ(opaque, 200 * 120) << "the background covers the picture: the window need not blend it";
    QImage backgroundOnly = rasterTestPicture({200, 120});
    backgroundOnly.fill(backdrop());
    rasterTestReference(scene.batches[DodorCanvasScene::background][0], 2.0, {200, 120}, &backgroundOnly);
    EXPECT_NE(scene.shapesPicture.pixel(40, 40), backgroundOnly.pixel(40, 40)) << "the glow is in the picture";

    scene.fill(frame, palette, {100, 60});
    scene.placePicture(true, {200, 120}, 2.0);
    EXPECT_FALSE(scene.shapesPictureChanged);

    frame.nodeDiscs[0].centre = {52.13, 30.27};
    scene.fill(frame, palette, {100, 60});
    scene.placePicture(true, {200, 120}, 2.0);
    EXPECT_TRUE(scene.shapesPictureChanged);
    EXPECT_NE(scene.shapesPicture, expected);
    // Twice more, so the picture before the last is drawn over again: it shows only the new frame.
    const auto freshPicture = [&] {
        std::vector<DodorMapCanvasRaster::Layer> layers;
        for (int pass = DodorCanvasScene::firstPicturePass; pass <= DodorCanvasScene::lastPicturePass; ++pass) {
            for (int blend = 0; blend < 2; ++blend)
                layers.push_back({&scene.batches[pass][blend], blend == 1});
        }
        QImage made = rasterTestPicture({200, 120});
        made.fill(backdrop());
        DodorMapCanvasRaster::draw(layers, 2.0, made);
        return made;
    };
    for (double x : {70.4, 30.2}) {
        frame.nodeDiscs[0].centre = {x, 20.3};
        scene.fill(frame, palette, {100, 60});
        scene.placePicture(true, {200, 120}, 2.0);
        EXPECT_TRUE(scene.shapesPictureChanged);
        EXPECT_EQ(scene.shapesPicture, freshPicture()) << x;
    }
    // The kept background is drawn again in the other colours.
    palette = DodorNetworkPalette::forColorScheme(ColorAppearance::light);
    scene.fill(frame, palette, {100, 60});
    scene.placePicture(true, {200, 120}, 2.0);
    EXPECT_TRUE(scene.shapesPictureChanged);
    EXPECT_EQ(scene.shapesPicture, freshPicture());

    // A view a fraction wider than its last pixel's centre: that pixel is opaque too.
    scene.fill(frame, palette, {100.3, 60});
    scene.placePicture(true, {101, 60}, 1.0);
    for (int row = 0; row < 60; ++row)
        EXPECT_EQ(scene.shapesPicture.pixelColor(100, row).alpha(), 255) << row;

    scene.placePicture(false, {200, 120}, 2.0);
    EXPECT_FALSE(scene.shapesInPicture);
    EXPECT_TRUE(scene.shapesPicture.isNull());
}

// A large map's edges are made in runs on other cores: the batches hold the very triangles, in the order,
// that making them one by one gives, painted-over and added apart.
TEST(DodorMapCanvasRasterTest, ALargeMapsEdgesMadeInRunsComeInOrder)
{
    DodorNetworkFrame frame;
    for (int i = 0; i < 3001; ++i) {
        const double x = (i * 37) % 400, y = (i * 53) % 300;
        DodorFrameCurve curve = rasterTestCurve({x, y}, {x + 30, y - 20}, {x + 10, y + 60}, {x + 70, y + 40},
                                                0.6 + (i % 3) * 0.3, rasterTestColour(0.1, 0.5, 0.9, 0.4),
                                                rasterTestColour(0.9, 0.5, 0.1, 0.4 + (i % 2) * 0.2));
        curve.additive = i % 5 == 0;
        frame.edges.append(curve);
    }
    const DodorNetworkPalette palette = DodorNetworkPalette::forColorScheme(ColorAppearance::light);
    DodorCanvasScene scene;
    for (int round = 0; round < 2; ++round) { // the runs' storage kept between frames
        scene.fill(frame, palette, {400, 300});
        DodorCanvasBatch oneByOne[2];
        for (const DodorFrameCurve &curve : frame.edges)
            DodorMapCanvasGeometry::appendCurve(oneByOne[curve.additive ? 1 : 0], curve, QRectF(0, 0, 400, 300));
        for (int blend = 0; blend < 2; ++blend) {
            EXPECT_GT(oneByOne[blend].indexCount(), 0);
            EXPECT_TRUE(scene.batches[DodorCanvasScene::edges][blend].sameAs(oneByOne[blend]))
                << "round " << round << ", blend " << blend;
        }
    }
}

// Batches that never held a vertex (no storage yet) compare as the same, without handing memcmp a null pointer
// (the sanitizers' build reports that as undefined behaviour); one emptied after use still compares by content.
TEST(DodorMapCanvasRasterTest, EmptyBatchesCompareAsTheSame)
{
    const DodorCanvasBatch fresh;
    DodorCanvasBatch used;
    DodorMapCanvasGeometry::appendCurve(used, rasterTestCurve({0, 0}, {30, 20}, {10, 60}, {70, 40}, 1.0,
                                                              rasterTestColour(0.1, 0.5, 0.9, 1), rasterTestColour(0.9, 0.5, 0.1, 1)),
                                        QRectF(0, 0, 100, 100));
    ASSERT_GT(used.size(), 0);
    EXPECT_FALSE(fresh.sameAs(used));
    used.clear();
    EXPECT_TRUE(fresh.sameAs(DodorCanvasBatch()));
    EXPECT_TRUE(fresh.sameAs(used));
    EXPECT_TRUE(used.sameAs(fresh));
}

// The runs' lists kept from frame to frame: a large frame, then a smaller one at another size, then the
// large one again each draw what a fresh start draws.
TEST(DodorMapCanvasRasterTest, ListsKeptBetweenFramesDrawAsAFreshStart)
{
    DodorCanvasBatch large;
    for (int i = 0; i < 1500; ++i) {
        const double x = (i * 37) % 200, y = (i * 53) % 150;
        DodorMapCanvasGeometry::appendCurve(
            large, rasterTestCurve({x, y}, {x + 30, y - 20}, {x + 10, y + 60}, {x + 70, y + 40}, 1.1,
                                   rasterTestColour(0.1, 0.5, 0.9, 0.3), rasterTestColour(0.9, 0.5, 0.1, 0.5)));
    }
    DodorCanvasBatch small;
    DodorMapCanvasGeometry::appendRadial(small, DodorFrameRadial::flat({40.3, 30.1}, 12.2, rasterTestColour(1, 0, 0, 0.5), false));
    ASSERT_GT(large.indexCount() / 3, 4096 * 2) << "several runs";
    const std::vector<DodorMapCanvasRaster::Layer> largeLayers{{&large, false}, {&small, true}};
    const std::vector<DodorMapCanvasRaster::Layer> smallLayers{{&small, false}};
    DodorMapCanvasRaster::Scratch kept;
    const auto both = [&](const std::vector<DodorMapCanvasRaster::Layer> &layers, QSize size) {
        QImage withKept = rasterTestPicture(size);
        DodorMapCanvasRaster::draw(layers, 1.0, withKept, kept);
        QImage fresh = rasterTestPicture(size);
        DodorMapCanvasRaster::draw(layers, 1.0, fresh);
        return std::pair(withKept, fresh);
    };
    for (const auto &[layers, size] : {std::pair(largeLayers, QSize(200, 150)), std::pair(smallLayers, QSize(80, 300)),
                                       std::pair(largeLayers, QSize(200, 150))}) {
        const auto [withKept, fresh] = both(layers, size);
        EXPECT_EQ(withKept, fresh) << size.width() << "x" << size.height();
    }
}

// Two scenes filled in turn share a picture the other already drew, so a still map shows one picture
// whichever of them the window takes; a moved disc is drawn anew, and the scene it was drawn in hands it
// back to the other.
TEST(DodorMapCanvasRasterTest, ScenesFilledInTurnShareAPictureTheOtherDrew)
{
    DodorNetworkFrame frame;
    frame.edges.append(rasterTestCurve({10, 10}, {40, 0}, {60, 80}, {90, 50}, 0.9, rasterTestColour(1, 1, 1, 0.5),
                                       rasterTestColour(1, 1, 1, 0.5)));
    frame.nodeDiscs.append(DodorFrameRadial::flat({50.13, 30.27}, 6, rasterTestColour(0.2, 0.4, 0.9, 0.6), false));
    const DodorNetworkPalette palette = DodorNetworkPalette::forColorScheme(ColorAppearance::dark);
    DodorCanvasScene first, second;
    first.fill(frame, palette, {100, 60});
    first.placePicture(true, {200, 120}, 2.0);
    second.fill(frame, palette, {100, 60});
    second.startPicture(true, {200, 120}, 2.0, &first);
    EXPECT_TRUE(second.pictureReady()) << "nothing to draw";
    EXPECT_EQ(second.shapesPicture.cacheKey(), first.shapesPicture.cacheKey());

    frame.nodeDiscs[0].centre = {60.4, 20.3};
    first.fill(frame, palette, {100, 60});
    first.startPicture(true, {200, 120}, 2.0, &second);
    first.finishPicture();
    EXPECT_TRUE(first.shapesPictureChanged);
    EXPECT_NE(first.shapesPicture.cacheKey(), second.shapesPicture.cacheKey());
    EXPECT_NE(first.shapesPicture, second.shapesPicture);

    second.fill(frame, palette, {100, 60});
    second.startPicture(true, {200, 120}, 2.0, &first);
    second.finishPicture();
    EXPECT_EQ(second.shapesPicture.cacheKey(), first.shapesPicture.cacheKey());
    DodorCanvasScene alone;
    alone.fill(frame, palette, {100, 60});
    alone.placePicture(true, {200, 120}, 2.0);
    EXPECT_EQ(second.shapesPicture, alone.shapesPicture);

    // Its own next drawing leaves the shared picture as the other scene holds it.
    const QImage held = first.shapesPicture;
    frame.nodeDiscs[0].centre = {30.4, 40.3};
    second.fill(frame, palette, {100, 60});
    second.placePicture(true, {200, 120}, 2.0);
    EXPECT_EQ(first.shapesPicture, held);
    EXPECT_NE(second.shapesPicture, held);
}
