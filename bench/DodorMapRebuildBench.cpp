// Every change of the dodor map's data rebuilds the whole-dodor network, the map's graph and the
// exploration around the current centre on the UI thread, so the three together must fit in one 16 ms
// frame for a large account: 40 projects of 10 folders, 3,000 notes on loaded boards with their cards, and
// 10,000 note links.
// The map canvas rebuilds from the same data: network, overview graph, the record graph it draws, the
// canvas positions and the engine's graph, for 5,000 nodes (50 projects, 500 folders, 4,450 notes) and 10,000
// note links. When boards or links arrive the network is laid out on a worker thread; what is left to the UI
// thread (overview graph, record graph, positions, engine graph) must fit in one frame.

#include "BudgetReporter.h"

#include "boards/HomeBoard.h"
#include "boards/ProjectBoard.h"
#include "boards/ThemeAreaBoard.h"
#include "dodormap/DocumentFilter.h"
#include "dodormap/DodorMapCanvasEngine.h"
#include "dodormap/DodorMapExploration.h"
#include "dodormap/DodorMapGraph.h"
#include "dodormap/DodorMapInputs.h"
#include "dodormap/DodorMapNetwork.h"
#include "dodormap/DodorMapRecordGraph.h"
#include "dodormap/EntryLinkIndex.h"
#include "support/CanvasTuning.h"

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace quorvel;

namespace {

constexpr double kFrameBudgetMilliseconds = 16.0;
constexpr int kLinks = 10000;

// How many of each an account holds.
struct AccountSize
{
    int projects;
    int folders; // per project
    int notes;
};
constexpr AccountSize kBoardsAccount{40, 10, 3000};
constexpr AccountSize kCanvasAccount{50, 10, 4450};

struct Account
{
    HomeBoard home;
    QHash<QString, ProjectBoard> boards;
    QList<DodorEntryLink> links;
    QList<ProjectLink> projectLinks;
    QList<ProjectBridge> bridges;
    QHash<QString, EntryCard> cards;
    EntryLinkIndex linkIndex;
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
};

QString projectId(int p)
{
    return QStringLiteral("0000%1-project").arg(p, 4, 10, QLatin1Char('0'));
}

Account largeAccount(AccountSize size)
{
    Account account;
    for (int p = 0; p < size.projects; ++p) {
        HomeBoardProject row;
        row.projectId = projectId(p);
        row.name = QStringLiteral("Project %1").arg(p);
        row.entryCount = size.notes / size.projects;
        ProjectBoard board;
        board.project.id = row.projectId;
        board.project.name = row.name;
        for (int f = 0; f < size.folders; ++f) {
            BoardTheme theme;
            theme.id = QStringLiteral("theme-%1-%2").arg(p).arg(f);
            theme.name = QStringLiteral("Folder %1").arg(f);
            theme.entryCount = size.notes / size.projects / size.folders;
            row.themes.append(theme);
            board.themes.append(theme);
        }
        account.home.projects.append(row);
        account.boards.insert(*row.projectId, board);
    }
    for (int n = 0; n < size.notes; ++n) {
        const int p = n % size.projects;
        BoardEntry entry;
        entry.id = QStringLiteral("note-%1").arg(n);
        entry.title = QStringLiteral("Note %1").arg(n);
        entry.themeId = QStringLiteral("theme-%1-%2").arg(p).arg(n % size.folders);
        entry.timestamp = account.now.addSecs(-n * 600);
        account.boards[projectId(p)].entries.append(entry);
        account.cards.insert(entry.id, EntryCard{entry.id, entry.title, entry.snippet, entry.sourceType,
                                                 entry.timestamp, projectId(p), entry.themeId, 0});
    }
    for (int l = 0; l < kLinks; ++l) {
        DodorEntryLink link;
        link.sourceEntryId = QStringLiteral("note-%1").arg(l % size.notes);
        link.targetEntryId = QStringLiteral("note-%1").arg((l * 7 + 13) % size.notes);
        link.cosine = 0.5 + double(l % 50) / 100.0;
        link.sourceProjectId = projectId(l % size.notes % size.projects);
        link.targetProjectId = projectId((l * 7 + 13) % size.notes % size.projects);
        account.links.append(link);
    }
    for (int p = 0; p < size.projects; ++p) {
        account.projectLinks.append(ProjectLink{projectId(p), projectId((p + 1) % size.projects), 0.3 + p % 7 * 0.1});
        account.bridges.append(ProjectBridge{projectId(p), projectId((p + 3) % size.projects), 4 + p % 12, {}, 0.7});
    }
    account.home.totals.noteCount = size.notes;
    // Built once when the note links arrive, not on every rebuild.
    account.linkIndex = EntryLinkIndex::build(account.links);
    return account;
}

enum Parts { kNetwork = 1, kGraph = 2, kExploration = 4, kAll = 7 };

// The three steps of one rebuild, or some of them to see where the time goes.
void BM_Rebuild(benchmark::State &state)
{
    const int parts = int(state.range(0));
    const Account account = largeAccount(kBoardsAccount);
    const FocusedBoard focused{projectId(0), account.boards.value(projectId(0))};
    ConstellationContext prepared;
    prepared.graph = DodorMapGraph::build(account.home, std::nullopt, account.projectLinks, account.bridges, focused,
                                          {}, DocumentFilter{}, account.now, DodorMapTuning::defaultTuning());
    for (auto _ : state) {
        if (parts & kNetwork) {
            const DodorMapNetwork network =
                DodorMapNetwork::layout(account.home, account.boards, account.links, DocumentFilter{}, account.now);
            benchmark::DoNotOptimize(network.positions.size());
        }
        ConstellationContext context;
        context.graph = (parts & kGraph) ? DodorMapGraph::build(account.home, std::nullopt, account.projectLinks,
                                                                account.bridges, focused, {}, DocumentFilter{},
                                                                account.now, DodorMapTuning::defaultTuning())
                                         : prepared.graph;
        benchmark::DoNotOptimize(context.graph.edges.size());
        if (parts & kExploration) {
            context.links = account.linkIndex;
            context.board = focused.board;
            context.cards = account.cards;
            context.bridges = account.bridges;
            context.now = account.now;
            // The opened project is the centre: its folders, with the note links between them counted.
            const std::optional<DodorMapExploration> exploration =
                DodorMapExploration::build(projectId(0), context, DocumentFilter{}, 0, false, 10);
            benchmark::DoNotOptimize(exploration->relationships.size());
        }
    }
}
BENCHMARK(BM_Rebuild)
    ->Arg(kNetwork)
    ->Arg(kGraph)
    ->Arg(kExploration)
    ->Arg(kAll)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

enum CanvasSteps {
    kCanvasNetwork = 1,
    kOverview = 2,
    kRecords = 4,
    kPositions = 8,
    kEngineGraph = 16,
    kUiThread = 30,
    kCanvasAll = 31
};

// What the canvas needs after a data change, in the order the screen takes it: the network, the overview
// graph, the record graph with its positions, and the engine's new graph; or some of the steps, the others'
// results made beforehand.
void BM_CanvasRebuild(benchmark::State &state)
{
    const int steps = int(state.range(0));
    const Account account = largeAccount(kCanvasAccount);
    const FocusedBoard focused{projectId(0), account.boards.value(projectId(0))};
    const auto layout = [&] {
        return DodorMapNetwork::layout(account.home, account.boards, account.links, DocumentFilter{}, account.now);
    };
    const auto overviewGraph = [&] {
        return DodorMapGraph::build(account.home, std::nullopt, account.projectLinks, account.bridges, focused, {},
                                    DocumentFilter{}, account.now, DodorMapTuning::defaultTuning());
    };
    const auto recordGraph = [&](const DodorMapNetwork &network, const DodorMapGraph &overview) {
        return DodorMapRecordGraph::build(network, overview, account.cards, DocumentFilter{}, account.links,
                                          account.now);
    };
    const DodorMapNetwork preparedNetwork = layout();
    const DodorMapGraph preparedOverview = overviewGraph();
    const DodorMapGraph preparedRecords = recordGraph(preparedNetwork, preparedOverview);
    // The engine holds the graph before the change: the same but for one link, so the comparison runs
    // through and the tables are rebuilt.
    DodorMapGraph before = preparedRecords;
    if (!before.edges.isEmpty())
        before.edges.removeLast();

    DodorMapCanvasEngine engine;
    for (auto _ : state) {
        state.PauseTiming();
        engine.setGraph(before);
        state.ResumeTiming();
        const DodorMapNetwork network = (steps & kCanvasNetwork) ? layout() : preparedNetwork;
        const DodorMapGraph overview = (steps & kOverview) ? overviewGraph() : preparedOverview;
        const DodorMapGraph records = (steps & kRecords) ? recordGraph(network, overview) : preparedRecords;
        if (steps & kPositions)
            engine.positions = DodorMapRecordGraph::positions(network, records);
        if (steps & kEngineGraph)
            engine.setGraph(records);
        benchmark::DoNotOptimize(engine.positions.size());
    }
    state.counters["nodes"] = double(preparedRecords.nodes.size());
}
BENCHMARK(BM_CanvasRebuild)
    ->Arg(kCanvasNetwork)
    ->Arg(kOverview)
    ->Arg(kRecords)
    ->Arg(kPositions)
    ->Arg(kEngineGraph)
    ->Arg(kUiThread)
    ->Arg(kCanvasAll)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    BudgetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n");
    const std::string name = "BM_Rebuild/7/process_time/real_time";
    if (const double milliseconds = reporter.seconds(name) * 1e3; milliseconds > 0)
        std::printf("Network, graph and exploration rebuild (%d projects x %d folders, %d notes, %d links): %.3f ms, "
                    "%.2f of the %.0f ms frame (processor time %.3f ms)\n",
                    kBoardsAccount.projects, kBoardsAccount.folders, kBoardsAccount.notes, kLinks, milliseconds,
                    milliseconds / kFrameBudgetMilliseconds, kFrameBudgetMilliseconds, reporter.cpuSeconds(name) * 1e3);
    const std::string canvas = "BM_CanvasRebuild/30/process_time/real_time";
    if (const double milliseconds = reporter.seconds(canvas) * 1e3; milliseconds > 0)
        std::printf("Canvas rebuild on the UI thread (%d projects, %d folders, %d notes, %d links; overview, record "
                    "graph, positions, engine graph): %.3f ms, %.2f of the %.0f ms frame (processor time %.3f ms)\n",
                    kCanvasAccount.projects, kCanvasAccount.projects * kCanvasAccount.folders, kCanvasAccount.notes,
                    kLinks, milliseconds, milliseconds / kFrameBudgetMilliseconds, kFrameBudgetMilliseconds,
                    reporter.cpuSeconds(canvas) * 1e3);
    const std::string worker = "BM_CanvasRebuild/1/process_time/real_time";
    const std::string whole = "BM_CanvasRebuild/31/process_time/real_time";
    if (reporter.seconds(worker) > 0 && reporter.seconds(whole) > 0)
        std::printf("The worker's network layout: %.3f ms, apart; all steps on one thread: %.3f ms\n",
                    reporter.seconds(worker) * 1e3, reporter.seconds(whole) * 1e3);
    return 0;
}
