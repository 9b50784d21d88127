// One step of the map's force simulation visits every pair of nodes (repulsion and two passes of
// overlap removal), so its cost grows with the square of the node count. A step of a 1,000-node map
// must fit in one 16 ms frame; the 5,000-node step is printed for information (nothing steps the
// simulation on screen, and the map canvas budgets its own 5,000-node frame).

#include "BudgetReporter.h"

#include "dodormap/ForceSimulation.h"

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace quorvel;

namespace {

constexpr double kStepBudgetMilliseconds = 16.0;

// A map shaped like a real one: one project per 50 nodes, four folders each, the rest notes in those
// folders with a task for every other note, parent edges throughout and a ring of related projects.
DodorMapGraph mapOf(int nodeCount)
{
    DodorMapGraph graph;
    const int projects = std::max(1, nodeCount / 50);
    auto add = [&](const QString &id, DodorMapNode::Kind kind, double radius, qint64 entries = 0) {
        DodorMapNode node;
        node.id = id;
        node.kind = std::move(kind);
        node.displayRadius = radius;
        node.entryCount = entries;
        graph.nodes.append(node);
    };
    auto parentEdge = [&](const QString &child, const QString &parent) {
        graph.edges.append(DodorMapEdge{child, parent, DodorMapEdge::Kind::parent(), 1.0, false});
    };
    for (int p = 0; p < projects; ++p) {
        const QString project = QStringLiteral("project-%1").arg(p);
        add(project, DodorMapNode::Kind::project(), 9 + p % 17, 10 + (p * 7) % 40);
        if (p > 0)
            graph.edges.append(DodorMapEdge{project, QStringLiteral("project-%1").arg(p - 1),
                                            DodorMapEdge::Kind::related(0.6, {}, 3), 0.6, false});
        for (int t = 0; t < 4; ++t) {
            const QString theme = QStringLiteral("theme-%1-%2").arg(p).arg(t);
            add(theme, DodorMapNode::Kind::theme(project), 3 + t);
            parentEdge(theme, project);
        }
    }
    for (int n = 0; graph.nodes.size() < nodeCount; ++n) {
        const QString theme = QStringLiteral("theme-%1-%2").arg(n % projects).arg(n % 4);
        const QString note = QStringLiteral("note-%1").arg(n);
        add(note, DodorMapNode::Kind::document(theme), 6.5);
        parentEdge(note, theme);
        if (n % 2 == 0 && graph.nodes.size() < nodeCount) {
            const QString task = QStringLiteral("task-%1").arg(n);
            add(task, DodorMapNode::Kind::task(note), 3.5);
            parentEdge(task, note);
        }
    }
    return graph;
}

void BM_StepNodes(benchmark::State &state)
{
    const ForceSimulation::Inputs inputs = ForceSimulation::makeInputs(mapOf(int(state.range(0))));
    ForceSimulation simulation(inputs.nodes, inputs.springs);
    // A few frames first, so the step runs on a spread layout rather than on the seeds.
    for (int i = 0; i < 10; ++i)
        simulation.step(1.0 / 60);
    for (auto _ : state) {
        simulation.reheat(1.0);
        simulation.step(1.0 / 60);
        benchmark::DoNotOptimize(simulation.nodes().constFirst().position);
    }
    state.counters["nodes"] = double(inputs.nodes.size());
    state.counters["springs"] = double(inputs.springs.size());
}
BENCHMARK(BM_StepNodes)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_MakeInputs(benchmark::State &state)
{
    const DodorMapGraph graph = mapOf(int(state.range(0)));
    for (auto _ : state) {
        const ForceSimulation::Inputs inputs = ForceSimulation::makeInputs(graph);
        benchmark::DoNotOptimize(inputs.nodes.size());
    }
}
BENCHMARK(BM_MakeInputs)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    BudgetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n");
    // Processor time beside the wall time: on a shared, loaded machine the wall time also counts the
    // waits for a CPU.
    if (const double milliseconds = reporter.seconds("BM_StepNodes/1000") * 1e3; milliseconds > 0)
        std::printf("One step of 1,000 nodes: %.3f ms, %.2f of the %.0f ms budget (processor time %.3f ms)\n",
                    milliseconds, milliseconds / kStepBudgetMilliseconds, kStepBudgetMilliseconds,
                    reporter.cpuSeconds("BM_StepNodes/1000") * 1e3);
    if (const double milliseconds = reporter.seconds("BM_StepNodes/5000") * 1e3; milliseconds > 0)
        std::printf("One step of 5,000 nodes (for information): %.3f ms (processor time %.3f ms)\n", milliseconds,
                    reporter.cpuSeconds("BM_StepNodes/5000") * 1e3);
    return 0;
}
