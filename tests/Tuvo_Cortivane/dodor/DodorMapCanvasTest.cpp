#include "DodorMapCanvas.h"
#include "DodorMapCanvasGeometry.h"
#include "DodorMapCanvasScene.h"
#include "dodormap/DodorMapCanvasEngine.h"
#include "dodormap/DodorNetworkRenderer.h"

#include <gtest/gtest.h>

#include <QtCore/QLineF>

#include <cmath>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

QPointF canvasTestPoint(const DodorCanvasVertex &v)
{
    return {v.x, v.y};
}

// The vertex's colour back from premultiplied form.
Color canvasTestColour(const DodorCanvasVertex &v)
{
    if (v.a <= 0)
        return {0, 0, 0, 0};
    return {v.r / v.a, v.g / v.a, v.b / v.a, v.a};
}

void expectCanvasColour(const Color &actual, const Color &expected, const char *where)
{
    if (expected.opacity <= 0) {
        EXPECT_NEAR(actual.opacity, 0, 1e-6) << where;
        return;
    }
    EXPECT_NEAR(actual.red, expected.red, 1e-5) << where;
    EXPECT_NEAR(actual.green, expected.green, 1e-5) << where;
    EXPECT_NEAR(actual.blue, expected.blue, 1e-5) << where;
    EXPECT_NEAR(actual.opacity, expected.opacity, 1e-5) << where;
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
    EXPECT_EQ(batch.size() % 3, 0);
    int atCentre = 0, atMiddle = 0, atRim = 0;
    for (qsizetype i = 0; i < batch.size(); ++i) {
        const DodorCanvasVertex &v = batch.at(i);
        const double r = QLineF(canvasTestPoint(v), glow.centre).length();
        if (r < 1e-3) {
            ++atCentre;
            expectCanvasColour(canvasTestColour(v), Color{0.2, 0.4, 0.8, 0.3}, "centre");
        } else if (std::abs(r - 14) < 1e-3) {
            ++atMiddle;
            expectCanvasColour(canvasTestColour(v), Color{0.2, 0.4, 0.8, 0.09}, "0.35 R");
        } else {
            EXPECT_NEAR(r, 40, 1e-3);
            ++atRim;
            expectCanvasColour(canvasTestColour(v), Color{0.2, 0.4, 0.8, 0}, "rim");
        }
    }
    EXPECT_GT(atCentre, 0);
    EXPECT_GT(atMiddle, 0);
    EXPECT_GT(atRim, 0);

    // Nothing for an empty radius; a flat disc is one fan.
    DodorCanvasBatch none;
    DodorMapCanvasGeometry::appendRadial(none, DodorFrameRadial::flat({0, 0}, 0, k, false));
    EXPECT_TRUE(none.isEmpty());
    DodorCanvasBatch flat;
    DodorMapCanvasGeometry::appendRadial(flat, DodorFrameRadial::flat({0, 0}, 3, k, false));
    EXPECT_EQ(flat.size(), 3 * DodorMapCanvasGeometry::circleSegments(3));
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
            expectCanvasColour(canvasTestColour(v), Color{1 - t, 0, t, 0.5 + 0.4 * t}, "gradient");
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
