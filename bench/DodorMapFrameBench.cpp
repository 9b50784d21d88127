// The dodor map redraws every frame while its motion runs: the engine's step, the network renderer and the
// fill of the canvas's triangles and label pictures must fit in one 16 ms frame (GPU time aside) for a large
// account: 5,000 nodes (50 projects, 500 folders, 4,450 notes) and 10,000 edges, all in view, signals on, a
// project hovered.

#include "BudgetReporter.h"

#include "dodor/DodorMapCanvas.h"
#include "dodor/DodorMapCanvasPictures.h"
#include "dodor/DodorMapCanvasScene.h"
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

namespace {

constexpr double kFrameBudgetMilliseconds = 16.0;
constexpr int kProjects = 50;
constexpr int kFolders = 500;
constexpr int kNotes = 4450;
constexpr int kEdges = 10000;
const QSizeF kView(1400, 900);

QString benchProject(int p)
{
    return QStringLiteral("project-%1").arg(p);
}

QString benchFolder(int f)
{
    return QStringLiteral("folder-%1").arg(f);
}

QString benchNote(int n)
{
    return QStringLiteral("note-%1").arg(n);
}

QPointF benchAround(QPointF centre, double radius, int i, int count)
{
    const double angle = 2 * std::numbers::pi * i / count;
    return centre + radius * QPointF(std::cos(angle), std::sin(angle));
}

// The big map laid out in rings: projects round the centre, folders round projects, notes round folders.
void fillLargeMap(DodorMapCanvas &canvas)
{
    DodorMapGraph graph;
    QHash<QString, QPointF> positions;
    const char *colours[] = {"E51195", "2F80ED", "27AE60", "F2994A", "9B51E0"};
    for (int p = 0; p < kProjects; ++p) {
        DodorMapNode node;
        node.id = benchProject(p);
        node.label = QStringLiteral("Project %1").arg(p);
        node.colorHex = QString::fromLatin1(colours[p % 5]);
        node.entryCount = kNotes / kProjects;
        graph.nodes.append(node);
        positions.insert(node.id, benchAround({0, 0}, 1500, p, kProjects));
    }
    for (int f = 0; f < kFolders; ++f) {
        const int p = f % kProjects;
        DodorMapNode node;
        node.id = benchFolder(f);
        node.kind = DodorMapNode::Kind::theme(benchProject(p));
        node.label = QStringLiteral("Folder %1").arg(f);
        node.colorHex = QString::fromLatin1(colours[p % 5]);
        node.entryCount = kNotes / kFolders;
        graph.nodes.append(node);
        positions.insert(node.id, benchAround(positions.value(benchProject(p)), 110, f / kProjects, kFolders / kProjects));
        graph.edges.append({node.id, benchProject(p), DodorMapEdge::Kind::parent(), 1, false});
    }
    for (int n = 0; n < kNotes; ++n) {
        const int f = n % kFolders;
        DodorMapNode node;
        node.id = benchNote(n);
        node.kind = DodorMapNode::Kind::document(benchFolder(f));
        node.projectId = benchProject(f % kProjects);
        node.label = QStringLiteral("A note about the quarter's plans %1").arg(n);
        node.colorHex = QString::fromLatin1(colours[(f % kProjects) % 5]);
        graph.nodes.append(node);
        positions.insert(node.id, benchAround(positions.value(benchFolder(f)), 35, n / kFolders, kNotes / kFolders + 1));
        graph.edges.append({node.id, benchFolder(f), DodorMapEdge::Kind::parent(), 1, false});
    }
    for (int e = 0; graph.edges.size() < kEdges; ++e) {
        const int a = (e * 37) % kNotes;
        const int b = (e * 101 + 7) % kNotes;
        if (a != b)
            graph.edges.append({benchNote(a), benchNote(b), DodorMapEdge::Kind::semantic(0.7, {}), 0.7, e % 9 == 0});
    }

    DodorMapCanvasEngine &engine = *canvas.engine();
    engine.setGraph(graph);
    engine.positions = positions;
    engine.isNeural = true;
    engine.camera.fit(QRectF(-1700, -1700, 3400, 3400), kView, 20);

    DodorNetworkRenderInput input;
    input.graph = graph;
    input.hoveredNodeId = benchProject(3);
    input.isDark = true;
    input.animateSignals = true;
    canvas.setRenderInput(input);
}

void BM_Frame(benchmark::State &state)
{
    DodorMapCanvas canvas;
    canvas.setSize(kView);
    fillLargeMap(canvas);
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

enum FrameParts { kRenderer = 1, kTriangles = 2, kPictures = 4 };

// One part of the frame the canvas draws, to see where the time goes: the renderer, the triangles of its
// frame, or the label pictures.
void BM_FramePart(benchmark::State &state)
{
    const int part = int(state.range(0));
    DodorMapCanvas canvas;
    canvas.setSize(kView);
    fillLargeMap(canvas);
    canvas.engine()->step(1.0);
    const DodorNetworkPalette palette = DodorNetworkPalette::forColorScheme(ColorAppearance::dark);
    DodorMapCanvasPictures pictures;
    const DodorNetworkRenderer renderer(palette, *canvas.engine(), canvas.renderInput(),
                                        [&](const QString &title, DodorLabelFont font) {
                                            return pictures.measure(title, font);
                                        });
    DodorNetworkFrame frame = renderer.draw(kView);
    DodorCanvasScene scene;
    for (auto _ : state) {
        if (part == kRenderer)
            renderer.draw(kView, frame);
        if (part == kTriangles)
            scene.fill(frame, palette, kView);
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
