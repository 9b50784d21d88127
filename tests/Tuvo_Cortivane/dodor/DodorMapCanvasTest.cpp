#include "DodorMapCanvas.h"
#include "DodorMapCanvasGeometry.h"
#include "DodorMapCanvasScene.h"
#include "dodormap/DodorMapCanvasEngine.h"
#include "dodormap/DodorNetworkRenderer.h"

#include <gtest/gtest.h>

#include <QtCore/QLineF>

#include <algorithm>
#include <cmath>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

QPointF canvasTestPoint(const DodorCanvasVertex &v)
{
    return {v.x, v.y};
}

// The vertex's premultiplied colour against an expected straight colour, to the nearest of 255 steps.
void expectCanvasColour(const DodorCanvasVertex &v, const Color &expected, const char *where)
{
    constexpr double step = 0.5 / 255 + 1e-9;
    const double alpha = expected.opacity;
    EXPECT_NEAR(v.r / 255.0, expected.red * alpha, step) << where;
    EXPECT_NEAR(v.g / 255.0, expected.green * alpha, step) << where;
    EXPECT_NEAR(v.b / 255.0, expected.blue * alpha, step) << where;
    EXPECT_NEAR(v.a / 255.0, alpha, step) << where;
}

// The summed area of the batch's triangles as its indices make them: shared points joined wrongly show here.
double canvasTestArea(const DodorCanvasBatch &batch)
{
    double area = 0;
    for (qsizetype i = 0; i + 2 < batch.indexCount(); i += 3) {
        const QPointF a = canvasTestPoint(batch.at(batch.indexData()[i]));
        const QPointF b = canvasTestPoint(batch.at(batch.indexData()[i + 1]));
        const QPointF c = canvasTestPoint(batch.at(batch.indexData()[i + 2]));
        area += std::abs((b.x() - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (b.y() - a.y())) / 2;
    }
    return area;
}

// The area of a regular polygon of n corners on a circle of radius r.
double canvasTestPolygonArea(int n, double r)
{
    return n * r * r * std::sin(2 * M_PI / n) / 2;
}

DodorMapNode canvasTestNode(const QString &id, DodorMapNode::Kind kind, std::optional<QString> project = {})
{
    DodorMapNode node;
    node.id = id;
    node.kind = std::move(kind);
    node.label = id;
    node.projectId = std::move(project);
    node.entryCount = 3;
    return node;
}

} // namespace

TEST(DodorMapCanvasGeometryTest, RadialDiscsCarryTheThreeStopsExactly)
{
    const Color k{0.2, 0.4, 0.8, 1};
    const DodorFrameRadial glow = DodorFrameRadial::glow({50, 60}, 40, k, 0.3, false);
    DodorCanvasBatch batch;
    DodorMapCanvasGeometry::appendRadial(batch, glow);
    ASSERT_FALSE(batch.isEmpty());
    EXPECT_EQ(batch.indexCount(), 9 * DodorMapCanvasGeometry::circleSegments(40));
    int atCentre = 0, atMiddle = 0, atRim = 0;
    for (qsizetype i = 0; i < batch.size(); ++i) {
        const DodorCanvasVertex &v = batch.at(i);
        const double r = QLineF(canvasTestPoint(v), glow.centre).length();
        if (r < 1e-3) {
            ++atCentre;
            expectCanvasColour(v, Color{0.2, 0.4, 0.8, 0.3}, "centre");
        } else if (std::abs(r - 14) < 1e-3) {
            ++atMiddle;
            expectCanvasColour(v, Color{0.2, 0.4, 0.8, 0.09}, "0.35 R");
        } else {
            EXPECT_NEAR(r, 40, 1e-3);
            ++atRim;
            expectCanvasColour(v, Color{0.2, 0.4, 0.8, 0}, "rim");
        }
    }
    EXPECT_EQ(atCentre, 1);
    EXPECT_GT(atMiddle, 0);
    EXPECT_GT(atRim, 0);
    // The fan and the band tile the polygon once: no gap, no overlap.
    EXPECT_NEAR(canvasTestArea(batch), canvasTestPolygonArea(DodorMapCanvasGeometry::circleSegments(40), 40), 1e-2);

    // Nothing for an empty radius; a flat disc is one fan.
    DodorCanvasBatch none;
    DodorMapCanvasGeometry::appendRadial(none, DodorFrameRadial::flat({0, 0}, 0, k, false));
    EXPECT_TRUE(none.isEmpty());
    DodorCanvasBatch flat;
    DodorMapCanvasGeometry::appendRadial(flat, DodorFrameRadial::flat({0, 0}, 3, k, false));
    // Each point of the fan once, shared by the triangles that meet there.
    EXPECT_EQ(flat.size(), 1 + DodorMapCanvasGeometry::circleSegments(3));
    EXPECT_EQ(flat.indexCount(), 3 * DodorMapCanvasGeometry::circleSegments(3));
    EXPECT_NEAR(canvasTestArea(flat), canvasTestPolygonArea(DodorMapCanvasGeometry::circleSegments(3), 3), 1e-4);

    // A ring is the band between its two polygons, two points a corner.
    DodorCanvasBatch ring;
    DodorMapCanvasGeometry::appendRing(ring, DodorFrameRing{{10, 10}, 20, 4, k, false});
    const int corners = DodorMapCanvasGeometry::circleSegments(20);
    EXPECT_EQ(ring.size(), 2 * corners);
    EXPECT_NEAR(canvasTestArea(ring), canvasTestPolygonArea(corners, 22) - canvasTestPolygonArea(corners, 18), 1e-2);
}

TEST(DodorMapCanvasGeometryTest, StrokesBreakWhereTheyBendAndStayWithinHalfAPoint)
{
    const auto stroke = [](QPointF p0, QPointF p1, QPointF p2, QPointF p3) {
        DodorFrameCurve curve;
        curve.p0 = p0;
        curve.p1 = p1;
        curve.p2 = p2;
        curve.p3 = p3;
        return curve;
    };
    // A map edge as the renderer bends it: from (0,0) to (d,d) pushed sideways by `bend`.
    const auto edge = [&](double d, double bend) {
        const QPointF normal = QPointF(-1, 1) / std::sqrt(2.0);
        return stroke({0, 0}, QPointF(0.32 * d, 0.12 * d) + bend * normal,
                      QPointF(d - 0.25 * d, d - 0.18 * d) + bend * normal, {d, d});
    };
    struct Case
    {
        const char *what;
        DodorFrameCurve curve;
        double from;
        double to;
        int mostSections;
        QRectF visible = {};
        enum { all, some, none } inView = all;
    };
    const Case cases[] = {
        {"straight, even", stroke({0, 0}, {100, 0}, {200, 0}, {300, 0}), 0, 1, 1},
        {"one point", stroke({5, 5}, {5, 5}, {5, 5}, {5, 5}), 0, 1, 1},
        {"short edge", edge(20, 3), 0, 1, 4},
        {"long edge, strong bend", edge(400, 60), 0, 1, 16},
        {"a signal's tail on it", edge(400, 60), 0.4, 0.5, 2},
        {"S-curve", stroke({0, 0}, {30, 40}, {70, -40}, {100, 0}), 0, 1, 16},
        // Only the first stretch of the edge is in view: the rest is not broken further.
        {"long edge leaving the view", edge(400, 60), 0, 1, 8, QRectF(-20, -20, 120, 120), Case::some},
        {"long edge out of view", edge(400, 60), 0, 1, 1, QRectF(1000, 1000, 100, 100), Case::none},
    };
    for (const Case &c : cases) {
        const DodorMapCanvasGeometry::CurveBreaks breaks =
            DodorMapCanvasGeometry::curveBreaks(c.curve, c.from, c.to, c.visible);
        const int sections = breaks.sections;
        ASSERT_GE(sections, 1) << c.what;
        EXPECT_LE(sections, c.mostSections) << c.what;
        EXPECT_EQ(breaks.at[0], c.from) << c.what;
        EXPECT_EQ(breaks.at[sections], c.to) << c.what;
        const auto at = [&](double t) {
            return DodorNetworkRenderer::curvePoint(c.curve.p0, c.curve.p1, c.curve.p2, c.curve.p3, t);
        };
        // Within half a point of the curve wherever it is in view; a hidden section lies clear of the view.
        const QRectF grown = c.visible.adjusted(-0.5, -0.5, 0.5, 0.5);
        double worst = 0;
        for (int i = 0; i < sections; ++i) {
            ASSERT_LT(breaks.at[i], breaks.at[i + 1]) << c.what;
            const QPointF a = at(breaks.at[i]);
            const QPointF b = at(breaks.at[i + 1]);
            const QPointF chord = b - a;
            const double squared = QPointF::dotProduct(chord, chord);
            for (int k = 0; k <= 16; ++k) {
                const QPointF p = at(breaks.at[i] + (breaks.at[i + 1] - breaks.at[i]) * k / 16);
                if (!breaks.shown[i]) {
                    EXPECT_FALSE(grown.contains(p)) << c.what;
                    EXPECT_FALSE(grown.contains(a + chord * k / 16)) << c.what;
                    continue;
                }
                const double along =
                    squared < 1e-12 ? 0 : std::clamp(QPointF::dotProduct(p - a, chord) / squared, 0.0, 1.0);
                worst = std::max(worst, QLineF(p, a + along * chord).length());
            }
        }
        EXPECT_LE(worst, 0.5) << c.what;
        const int shown = int(std::count(breaks.shown, breaks.shown + sections, true));
        if (c.inView == Case::all)
            EXPECT_EQ(shown, sections) << c.what;
        else if (c.inView == Case::some)
            EXPECT_TRUE(shown > 0 && shown < sections) << c.what;
        else
            EXPECT_EQ(shown, 0) << c.what;
    }

    // The stroke's triangles: only those of sections in view.
    DodorFrameCurve leaving = edge(400, 60);
    leaving.width = 1;
    DodorCanvasBatch whole, inView;
    DodorMapCanvasGeometry::appendCurve(whole, leaving);
    DodorMapCanvasGeometry::appendCurve(inView, leaving, QRectF(-20, -20, 120, 120));
    EXPECT_GT(inView.indexCount(), 0);
    EXPECT_LT(inView.indexCount(), whole.indexCount() / 2);
    DodorCanvasBatch outOfView;
    DodorMapCanvasGeometry::appendCurve(outOfView, leaving, QRectF(1000, 1000, 100, 100));
    EXPECT_EQ(outOfView.indexCount(), 0);
}

TEST(DodorMapCanvasGeometryTest, StrokesFollowTheCurveWithTheChordGradient)
{
    DodorFrameCurve curve;
    curve.p0 = {0, 0};
    curve.p1 = {30, 40};
    curve.p2 = {70, -40};
    curve.p3 = {100, 0};
    curve.width = 2;
    curve.startColour = Color{1, 0, 0, 0.5};
    curve.endColour = Color{0, 0, 1, 0.9};

    struct Case { double from; double to; };
    const Case cases[] = {{0, 1}, {0.4, 0.5}, {0, 0.05}};
    for (const Case &c : cases) {
        curve.from = c.from;
        curve.to = c.to;
        DodorCanvasBatch batch;
        DodorMapCanvasGeometry::appendCurve(batch, curve);
        ASSERT_FALSE(batch.isEmpty());
        for (qsizetype i = 0; i < batch.size(); ++i) {
            const DodorCanvasVertex &v = batch.at(i);
            const double t = std::clamp(v.x / 100.0, 0.0, 1.0); // projection on the chord (0,0)→(100,0)
            expectCanvasColour(v, Color{1 - t, 0, t, 0.5 + 0.4 * t}, "gradient");
        }
        // The strip's first and last pairs straddle the curve at `from` and `to`, one width apart.
        const QPointF start = (canvasTestPoint(batch.at(0)) + canvasTestPoint(batch.at(1))) / 2;
        const QPointF expectedStart = DodorNetworkRenderer::curvePoint(curve.p0, curve.p1, curve.p2, curve.p3, c.from);
        EXPECT_NEAR(QLineF(start, expectedStart).length(), 0, 1e-3);
        EXPECT_NEAR(QLineF(canvasTestPoint(batch.at(0)), canvasTestPoint(batch.at(1))).length(), 2, 1e-3);
        const qsizetype n = batch.size();
        const QPointF end = (canvasTestPoint(batch.at(n - 2)) + canvasTestPoint(batch.at(n - 1))) / 2;
        const QPointF expectedEnd = DodorNetworkRenderer::curvePoint(curve.p0, curve.p1, curve.p2, curve.p3, c.to);
        EXPECT_NEAR(QLineF(end, expectedEnd).length(), 0, 1e-3);
    }

    // An empty range or a curve with coincident ends stays finite.
    curve.from = 0.5;
    curve.to = 0.5;
    DodorCanvasBatch empty;
    DodorMapCanvasGeometry::appendCurve(empty, curve);
    EXPECT_TRUE(empty.isEmpty());
    DodorFrameCurve point;
    point.p0 = point.p1 = point.p2 = point.p3 = {5, 5};
    point.startColour = point.endColour = Color{1, 1, 1, 1};
    DodorCanvasBatch dot;
    DodorMapCanvasGeometry::appendCurve(dot, point);
    for (qsizetype i = 0; i < dot.size(); ++i)
        EXPECT_TRUE(std::isfinite(dot.at(i).x) && std::isfinite(dot.at(i).y));
}

TEST(DodorMapCanvasTest, AFrameFillsThePassesAndWritesTheHitRegions)
{
    DodorMapCanvas canvas;
    canvas.setSize(QSizeF(800, 600));
    DodorMapGraph graph;
    graph.nodes = {canvasTestNode(u"P"_s, DodorMapNode::Kind::project()),
                   canvasTestNode(u"T"_s, DodorMapNode::Kind::theme(u"P"_s)),
                   canvasTestNode(u"D"_s, DodorMapNode::Kind::document(u"T"_s), u"P"_s)};
    graph.edges = {DodorMapEdge{u"T"_s, u"P"_s, DodorMapEdge::Kind::parent(), 1, false},
                   DodorMapEdge{u"D"_s, u"T"_s, DodorMapEdge::Kind::parent(), 1, false}};
    DodorMapCanvasEngine &engine = *canvas.engine();
    engine.setGraph(graph);
    engine.positions = {{u"P"_s, {-150, 0}}, {u"T"_s, {-150, 90}}, {u"D"_s, {-60, 120}}};
    DodorNetworkRenderInput input;
    input.graph = graph;
    input.isDark = true;
    input.hoveredNodeId = u"P"_s;
    input.marquee = QRectF(10, 10, 50, 40);
    canvas.setRenderInput(input);
    canvas.drawFrame();

    const DodorCanvasScene &scene = canvas.lastScene();
    const auto count = [&](DodorCanvasScene::Pass pass, int blend) {
        return scene.batches[pass][blend].size();
    };
    EXPECT_GT(count(DodorCanvasScene::background, 0), 0);
    EXPECT_GT(count(DodorCanvasScene::glows, 0), 0);
    EXPECT_GT(count(DodorCanvasScene::tendrils, 0), 0);
    EXPECT_GT(count(DodorCanvasScene::edges, 0), 0);
    EXPECT_EQ(count(DodorCanvasScene::nodes, 0), 0); // dark nodes add light
    EXPECT_GT(count(DodorCanvasScene::nodes, 1), 0);
    EXPECT_GT(count(DodorCanvasScene::centre, 0), 0);
    EXPECT_GT(count(DodorCanvasScene::marquee, 0), 0);
    EXPECT_EQ(scene.centrePictures.size(), 2); // the symbol and "You"
    EXPECT_EQ(scene.plates.size(), canvas.lastFrame().plates.size());
    EXPECT_FALSE(scene.plates.isEmpty());
    for (const DodorCanvasPicture &plate : scene.plates)
        EXPECT_FALSE(plate.image.isNull());
    EXPECT_EQ(engine.hitRegions.size(), 3);
    EXPECT_EQ(engine.labelHitRegions.size(), scene.plates.size());

    // Light appearance paints over; the batches are refilled, not added to.
    const qsizetype darkVertices = scene.vertexCount();
    input.isDark = false;
    canvas.setRenderInput(input);
    canvas.drawFrame();
    EXPECT_EQ(canvas.lastScene().batches[DodorCanvasScene::nodes][1].size(), 0);
    EXPECT_EQ(canvas.lastScene().vertexCount(), darkVertices);
}

// A frame asked for before the engine took its next graph (the input set at the former tick) draws the
// engine's graph, at the new graph's positions, not the former one's nodes.
TEST(DodorMapCanvasTest, AFrameDrawsTheGraphTheEngineHoldsNow)
{
    DodorMapCanvas canvas;
    canvas.setSize(QSizeF(800, 600));
    DodorMapGraph former;
    former.nodes = {canvasTestNode(u"P"_s, DodorMapNode::Kind::project())};
    DodorMapCanvasEngine &engine = *canvas.engine();
    engine.setGraph(former);
    engine.positions = {{u"P"_s, {-150, 0}}};
    DodorNetworkRenderInput input;
    input.graph = former;
    canvas.setRenderInput(input);
    canvas.drawFrame();
    ASSERT_EQ(engine.hitRegions.size(), 1);

    DodorMapGraph next = former;
    next.nodes.append(canvasTestNode(u"Q"_s, DodorMapNode::Kind::project()));
    engine.setGraph(next);
    engine.positions = {{u"P"_s, {-150, 0}}, {u"Q"_s, {150, 0}}};
    canvas.drawFrame();
    EXPECT_EQ(engine.hitRegions.size(), 2);
    EXPECT_TRUE(engine.hitRegions.contains(u"Q"_s));
}

// A sync shows the newest scene once its picture is drawn; while it is still being drawn, the scene before
// it if the window has yet to show that one, else nothing new until the picture is done.
TEST(DodorMapCanvasTest, ASyncShowsTheSceneBeforeOnlyWhileTheNewestPictureIsDrawn)
{
    using Show = DodorMapCanvas::SceneToShow;
    struct Case
    {
        bool newestUnshown, newestReady, formerUnshown;
        Show shown;
    };
    for (const Case &c : {Case{true, true, true, Show::newest}, Case{true, true, false, Show::newest},
                          Case{true, false, true, Show::former}, Case{true, false, false, Show::newestWhenDrawn},
                          Case{false, true, false, Show::none}}) {
        EXPECT_EQ(DodorMapCanvas::sceneToShow(c.newestUnshown, c.newestReady, c.formerUnshown), c.shown)
            << c.newestUnshown << c.newestReady << c.formerUnshown;
    }
}
