// A click on the dodor map changes its centre; everything the UI thread does for it must fit in one 16 ms
// frame for a large account: 50 projects of 10 folders, 4,450 notes on their boards, 10,000 note links.
// Four actions, each timed alone: centring on a project (the host hands its board over in the same turn),
// on one of its notes, Escape back to the project, and the whole dodor. Each counts the model's work, the
// screen's queued reaction (record graph, positions, framing) and what the bindings of the bottom bar and
// the floating layers read on every model signal. The figure is the UI thread's processor time, so that other
// work on the machine does not count. The exploration around the new centre is built on a worker, as in the
// app; its build is timed on the worker and printed apart.

#include "BudgetReporter.h"

#include "dodor/map/panels/DodorMapBottomBarState.h"
#include "dodor/map/panels/DodorMapFloatingLayersState.h"
#include "dodor/map/DodorMapViewModel.h"
#include "dodor/map/DodorMapViewState.h"
#include "notes/JournalEntry.h"
#include "preferences/InMemoryPreferences.h"
#include "support/Clock.h"
#include "support/NotificationCenter.h"
#include "support/OffThread.h"

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QMetaProperty>
#include <QtGui/QGuiApplication>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

using namespace quorvel;

namespace {

constexpr double kFrameBudgetMilliseconds = 16.0;
constexpr int kProjects = 50;
constexpr int kFolders = 10;
constexpr int kNotes = 4450;
constexpr int kLinks = 10000;

QString benchUuid(char kind, int n)
{
    return QChar::fromLatin1(kind) + QStringLiteral("0000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

struct Account
{
    HomeBoard home;
    QHash<QString, ProjectBoard> boards; // by project key, "unfiled" among them
    QList<DodorEntryLink> links;
    QList<ProjectLink> projectLinks;
};

Account largeAccount()
{
    Account account;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int p = 0; p < kProjects; ++p) {
        HomeBoardProject row;
        row.projectId = benchUuid('1', p);
        row.name = QStringLiteral("Project %1").arg(p);
        row.entryCount = kNotes / kProjects;
        ProjectBoard board;
        board.project.id = row.projectId;
        board.project.name = row.name;
        for (int f = 0; f < kFolders; ++f) {
            BoardTheme theme;
            theme.id = benchUuid('2', p * kFolders + f);
            theme.name = QStringLiteral("Folder %1").arg(f);
            theme.entryCount = kNotes / kProjects / kFolders;
            row.themes.append(theme);
            board.themes.append(theme);
        }
        account.home.projects.append(row);
        account.boards.insert(*row.projectId, board);
    }
    account.boards.insert(unfiledProjectKey(), ProjectBoard());
    for (int n = 0; n < kNotes; ++n) {
        const int p = n % kProjects;
        BoardEntry entry;
        entry.id = benchUuid('3', n);
        entry.title = QStringLiteral("Note %1").arg(n);
        entry.themeId = benchUuid('2', p * kFolders + n % kFolders);
        entry.sourceType = QStringLiteral("voice");
        entry.timestamp = now.addSecs(-n * 600);
        account.boards[benchUuid('1', p)].entries.append(entry);
    }
    for (int l = 0; l < kLinks; ++l) {
        DodorEntryLink link;
        link.sourceEntryId = benchUuid('3', l % kNotes);
        link.targetEntryId = benchUuid('3', (l * 7 + 13) % kNotes);
        link.cosine = 0.5 + double(l % 50) / 100.0;
        link.sourceProjectId = benchUuid('1', l % kNotes % kProjects);
        link.targetProjectId = benchUuid('1', (l * 7 + 13) % kNotes % kProjects);
        account.links.append(link);
    }
    for (int p = 0; p < kProjects; ++p)
        account.projectLinks.append(ProjectLink{benchUuid('1', p), benchUuid('1', (p + 1) % kProjects), 0.5});
    account.home.totals.noteCount = kNotes;
    return account;
}

// Processor time of this thread: the UI thread's own work, whatever else the machine runs.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The processor time of the last exploration built on the worker, in ms.
std::atomic<double> workerExplorationMs{0};

QCoro::Task<std::optional<DodorMapExploration>> exploreTimed(DodorMapExplorationRequest request)
{
    QCoro::Task<std::optional<DodorMapExploration>> building = runOffThread([request = std::move(request)] {
        const double start = threadSeconds();
        std::optional<DodorMapExploration> built = request.build();
        workerExplorationMs = (threadSeconds() - start) * 1e3;
        return built;
    });
    co_return co_await std::move(building);
}

template<typename T>
QCoro::Task<T> answered(T value)
{
    co_return value;
}

// Reads every property of an object that its signal `notify` announces, as the bindings on it would.
void readAnnounced(QObject *object, const char *notify)
{
    const QMetaObject *meta = object->metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.hasNotifySignal() && property.notifySignal().name() == notify)
            benchmark::DoNotOptimize(property.read(object));
    }
}

// The map screen over the account, loaded, with the bottom bar and the floating layers bound to its model.
struct Screen
{
    Account account = largeAccount();
    InMemoryPreferences preferences;
    NotificationCenter notifications;
    std::unique_ptr<DodorMapViewState> state;
    DodorMapBottomBarState bottomBar;
    DodorMapFloatingLayersState layers{[] {}};
    QUuid user{benchUuid('9', 1)};

    Screen()
    {
        DodorMapViewModel::Services services;
        services.currentUserId = [this] { return std::optional(user); };
        services.homeBoard = [this](QUuid, bool) { return answered(account.home); };
        services.themeAreas = [](QUuid, bool) { return answered(ThemeAreaBoard()); };
        services.projectBoard = [this](std::optional<QUuid> project, QUuid, bool) {
            return answered(account.boards.value(project ? project->toString(QUuid::WithoutBraces)
                                                         : unfiledProjectKey()));
        };
        services.projectLinks = [this](bool) { return answered(account.projectLinks); };
        services.dodorLinks = [this](bool) { return answered(account.links); };
        services.entryCards = [](QStringList) { return answered(QList<EntryCard>()); };
        services.searchNotes = [](QString, int) { return answered(QList<JournalEntry>()); };
        services.fetchEntries = [](QList<QUuid>) { return answered(QList<JournalEntry>()); };
        services.makeExploration = &exploreTimed;
        services.clock = &Clock::system();
        services.notifications = &notifications;
        state = std::make_unique<DodorMapViewState>(DodorMapViewState::Collaborators{
            .model = new DodorMapViewModel(std::move(services)),
            .preferences = preferences,
            .clock = Clock::system(),
            .notifications = notifications,
            .arguments = {QStringLiteral("bench")},
            .modifiers = [] { return Qt::KeyboardModifiers(); },
        });
        // The page selects the project and hands its board over, as it does with a cached board.
        DodorMapViewState::HostActions actions;
        actions.focusProject = [this](std::optional<QString> key) {
            state->setFocusedProjectId(key);
            state->setFocusedBoard(key ? std::optional(account.boards.value(*key)) : std::nullopt);
        };
        actions.openDocument = [](QString) {};
        state->setHostActions(std::move(actions));
        bottomBar.setVm(&state->vm());
        layers.setVm(&state->vm());
        QObject::connect(&bottomBar, &DodorMapBottomBarState::modelChanged, &bottomBar,
                         [this] { readAnnounced(&bottomBar, "modelChanged"); });
        QObject::connect(&layers, &DodorMapFloatingLayersState::modelChanged, &layers,
                         [this] { readAnnounced(&layers, "modelChanged"); });
        state->appear();
        state->canvasResized(QSizeF(1400, 900));
        QCoro::waitFor(state->vm().load(false));
        settle();
    }

    // The screen's queued reaction, and the worker's exploration swapped in (the wait for it is the worker's
    // time, not this thread's).
    void settle()
    {
        QCoreApplication::processEvents();
        while (state->vm().isBuildingExploration())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
    }
};

enum Action { kProject = 0, kRecord = 1, kEscape = 2, kWholeDodor = 3 };
const char *const kActionNames[] = {"centring on a project", "centring on a record", "Escape back",
                                    "the whole dodor"};

// The worker's exploration builds of each action, summed over the iterations.
double workerTotals[4] = {};
double workerIterations[4] = {};

// The four actions in turn; only the one asked for is timed.
void BM_Centring(benchmark::State &benchState)
{
    static Screen screen;
    const int timed = int(benchState.range(0));
    const QString project = benchUuid('1', 7);
    const QString record = benchUuid('3', 7); // the first note of project 7
    DodorMapViewState &state = *screen.state;
    DodorMapViewModel &vm = state.vm();
    const auto act = [&](int action) {
        const double start = threadSeconds();
        switch (action) {
        case kProject:
            vm.centerOn(project, true);
            break;
        case kRecord:
            vm.centerOn(record, true);
            break;
        case kEscape:
            state.handleEscape();
            break;
        default:
            screen.bottomBar.returnToWholeDodor();
            break;
        }
        screen.settle();
        return threadSeconds() - start;
    };
    double workerMs = 0;
    for (auto _ : benchState) {
        double seconds = 0;
        for (int action = kProject; action <= kWholeDodor; ++action) {
            workerExplorationMs = 0;
            const double taken = act(action);
            if (action == timed) {
                seconds = taken;
                workerMs += workerExplorationMs;
            }
        }
        benchState.SetIterationTime(seconds);
    }
    workerTotals[timed] += workerMs;
    workerIterations[timed] += double(benchState.iterations());
    if (vm.centerId())
        benchState.SkipWithError("the whole dodor left a centre");
}
BENCHMARK(BM_Centring)
    ->Arg(kProject)
    ->Arg(kRecord)
    ->Arg(kEscape)
    ->Arg(kWholeDodor)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The screen's own frame loop on the real clock while the four actions run 300 ms apart: the longest gap
// between two frames it drew, as a user would see it stall (rendering aside: there is no canvas).
double longestFrameGapMilliseconds()
{
    static Screen screen;
    DodorMapViewState &state = *screen.state;
    DodorMapViewModel &vm = state.vm();
    const QString project = benchUuid('1', 11);
    const QString record = benchUuid('3', 11);
    const QList<std::function<void()>> actions{
        [&] { vm.centerOn(project, true); }, [&] { vm.centerOn(record, true); }, [&] { state.handleEscape(); },
        [&] { screen.bottomBar.returnToWholeDodor(); }};
    QElapsedTimer clock;
    clock.start();
    quint64 frames = state.frameCount();
    qint64 lastFrame = clock.elapsed();
    qint64 longest = 0;
    qsizetype next = 0;
    qint64 nextAt = 300;
    while (next < actions.size() || clock.elapsed() < nextAt + 300) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (state.frameCount() != frames) {
            frames = state.frameCount();
            longest = std::max(longest, clock.elapsed() - lastFrame);
            lastFrame = clock.elapsed();
        }
        if (next < actions.size() && clock.elapsed() >= nextAt) {
            actions.at(next++)();
            nextAt += 300;
        }
    }
    return double(longest);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BudgetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nUI-thread work per action (%d projects x %d folders, %d notes, %d links), budget %.0f ms:\n",
                kProjects, kFolders, kNotes, kLinks, kFrameBudgetMilliseconds);
    for (int action = kProject; action <= kWholeDodor; ++action) {
        const std::string name = "BM_Centring/" + std::to_string(action) + "/manual_time";
        if (const double milliseconds = reporter.seconds(name) * 1e3; milliseconds > 0)
            std::printf("  %-22s %8.3f ms, %.2f of the frame; the worker's exploration %.3f ms\n",
                        kActionNames[action], milliseconds, milliseconds / kFrameBudgetMilliseconds,
                        workerIterations[action] > 0 ? workerTotals[action] / workerIterations[action] : 0.0);
    }
    std::printf("Longest gap between the screen's frames over the four actions: %.0f ms (budget 50 ms; frames every "
                "%d ms)\n",
                longestFrameGapMilliseconds(), DodorMapViewState::frameIntervalMs);
    return 0;
}
