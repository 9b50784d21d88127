// The voice sphere's work on the user-interface thread: the mesh of the largest sphere is rebuilt when the
// sphere's size changes (budget 15 ms, a frame and a little), and every frame advances the signal and fills
// the uniform block (budget 0.1 ms, a small share of a 16 ms frame).

#include "BudgetReporter.h"

#include "calls/EchoSphereFrame.h"
#include "calls/EchoSphereMesh.h"

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace quorvel;

namespace {

constexpr double kMeshBudgetMilliseconds = 15.0;
constexpr double kFrameBudgetMilliseconds = 0.1;

void BM_MakeMesh(benchmark::State &state)
{
    const EchoSphereRandom random = echoSphereSeededRandom(42);
    for (auto _ : state) {
        const EchoSphereMesh mesh = EchoSphereMesh::make(int(state.range(0)), random);
        benchmark::DoNotOptimize(mesh.lineIndices.data());
    }
}
BENCHMARK(BM_MakeMesh)->Arg(2600)->Unit(benchmark::kMillisecond);

void BM_Frame(benchmark::State &state)
{
    EchoSphereSignal signal;
    EchoSphereFrame::Motion motion;
    const EchoSphereFrame::Size size{400, 400, 200};
    float level = 0;
    int frame = 0;
    for (auto _ : state) {
        // A voice-like level and a mood change now and then, as in a call.
        level = (frame % 7) * 0.13f;
        const EchoSphereMood mood = (frame / 120) % 2 ? EchoSphereMood::speaking : EchoSphereMood::listening;
        signal.update(mood, 1.0 / 60, level);
        motion.advance(1.0 / 60, signal.level, false);
        const EchoUniforms uniforms = EchoSphereFrame::uniforms(signal, motion, size, true);
        benchmark::DoNotOptimize(uniforms);
        benchmark::DoNotOptimize(EchoSphereFrame::drawsThreads(signal));
        ++frame;
    }
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    BudgetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n");
    if (const double milliseconds = reporter.seconds("BM_MakeMesh/2600") * 1e3; milliseconds > 0)
        std::printf("Mesh of 2,600 dots: %.3f ms, %.2f of the %.0f ms budget (processor time %.3f ms)\n", milliseconds,
                    milliseconds / kMeshBudgetMilliseconds, kMeshBudgetMilliseconds, reporter.cpuSeconds("BM_MakeMesh/2600") * 1e3);
    if (const double milliseconds = reporter.seconds("BM_Frame") * 1e3; milliseconds > 0)
        std::printf("One frame's signal update and uniforms: %.3f us, %.4f of the %.1f ms budget (processor time %.3f us)\n",
                    milliseconds * 1e3, milliseconds / kFrameBudgetMilliseconds, kFrameBudgetMilliseconds,
                    reporter.cpuSeconds("BM_Frame") * 1e6);
    return 0;
}
