// The dodor map redraws every frame while its motion runs: the engine's step, the network renderer and the
// fill of the canvas's triangles and label pictures must fit in one 16 ms frame (GPU time aside) for a large
// account: 5,000 nodes (50 projects, 500 folders, 4,450 notes) and 10,000 edges, all in view, signals on, a
// project hovered.

#include "BudgetReporter.h"
#include "DodorMapLargeMap.h"

#include "dodor/map/canvas/DodorMapCanvas.h"
#include "dodor/map/canvas/DodorMapCanvasPictures.h"
#include "dodor/map/canvas/DodorMapCanvasRaster.h"
#include "dodor/map/canvas/DodorMapCanvasScene.h"
#include "dodormap/DodorMapCanvasEngine.h"
#include "dodormap/DodorMapGraph.h"
#include "dodormap/DodorNetworkPalette.h"
#include "dodormap/DodorNetworkRenderer.h"

#include <benchmark/benchmark.h>

#include <QtGui/QGuiApplication>

#include <cmath>
#include <cstdio>
#include <numbers>

using namespace quorvel;
using namespace dodor_large_map;

namespace {

constexpr double kFrameBudgetMilliseconds = 16.0;
const QSizeF kView(1400, 900);

void BM_Frame(benchmark::State &state)
{
    DodorMapCanvas canvas;
    canvas.setSize(kView);
    fillLargeMap(canvas, kView);
    double now = 0;
    for (auto _ : state) {
        now += 1.0 / 30;
        canvas.engine()->step(now);
        canvas.drawFrame();
        benchmark::DoNotOptimize(canvas.lastScene().vertexCount());
    }
    state.counters["vertices"] = double(canvas.lastScene().vertexCount());
    state.counters["plates"] = double(canvas.lastFrame().plates.size());
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

enum FrameParts { kRenderer = 1, kTriangles = 2, kPictures = 4, kShapesPicture = 8 };

// One part of the frame the canvas draws, to see where the time goes: the renderer, the triangles of its
// frame, the label pictures, or the passes over the background drawn on the processor (what a window drawn
// in software gets).
void BM_FramePart(benchmark::State &state)
{
    const int part = int(state.range(0));
    DodorMapCanvas canvas;
    canvas.setSize(kView);
    fillLargeMap(canvas, kView);
    canvas.engine()->step(1.0);
    const DodorNetworkPalette palette = DodorNetworkPalette::forColorScheme(ColorAppearance::dark);
    DodorMapCanvasPictures pictures;
    const DodorNetworkRenderer renderer(palette, *canvas.engine(), canvas.renderInput(),
                                        [&](const QString &title, DodorLabelFont font) {
                                            return pictures.measure(title, font);
                                        });
    DodorNetworkFrame frame = renderer.draw(kView);
    DodorCanvasScene scene;
    scene.fill(frame, palette, kView);
    // As the scene draws it: the background kept, the passes after it drawn over a copy of it.
    QImage background(kView.toSize(), QImage::Format_RGBA8888_Premultiplied);
    background.fill(Qt::black);
    DodorMapCanvasRaster::draw({{&scene.batches[DodorCanvasScene::background][0], false},
                                {&scene.batches[DodorCanvasScene::background][1], true}},
                               1.0, background);
    QImage shapesPicture(kView.toSize(), QImage::Format_RGBA8888_Premultiplied);
    DodorMapCanvasRaster::Scratch scratch;
    std::vector<DodorMapCanvasRaster::Layer> layers;
    for (int pass = DodorCanvasScene::firstPicturePass + 1; pass <= DodorCanvasScene::lastPicturePass; ++pass) {
        for (int blend = 0; blend < 2; ++blend)
            layers.push_back({&scene.batches[pass][blend], blend == 1});
    }
    for (auto _ : state) {
        if (part == kRenderer)
            renderer.draw(kView, frame);
        if (part == kTriangles)
            scene.fill(frame, palette, kView);
        if (part == kShapesPicture) {
            DodorMapCanvasRaster::draw(layers, 1.0, shapesPicture, scratch, DodorMapCanvasRaster::standardBandHeight,
                                       &background);
        }
        if (part == kPictures) {
            for (const DodorFramePlate &plate : std::as_const(frame.plates))
                benchmark::DoNotOptimize(pictures.plate(plate, 1.0).rect);
        }
        benchmark::DoNotOptimize(scene.vertexCount());
    }
}
BENCHMARK(BM_FramePart)
    ->Arg(kRenderer)
    ->Arg(kTriangles)
    ->Arg(kPictures)
    ->Arg(kShapesPicture)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // label widths are measured with the desktop's fonts
    benchmark::Initialize(&argc, argv);
    BudgetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n");
    const std::string name = "BM_Frame/process_time/real_time";
    if (const double milliseconds = reporter.seconds(name) * 1e3; milliseconds > 0)
        std::printf("Map frame (%d projects, %d folders, %d notes, %d edges; step, renderer, triangles and labels): "
                    "%.3f ms, %.2f of the %.0f ms frame (processor time %.3f ms)\n",
                    kProjects, kFolders, kNotes, kEdges, milliseconds, milliseconds / kFrameBudgetMilliseconds,
                    kFrameBudgetMilliseconds, reporter.cpuSeconds(name) * 1e3);
    return 0;
}
