// The Actions page of a heavy user: 20,000 tasks on the list in an in-memory store, the real page and
// its state. Times the page from its creation to its first frame and each frame of a wheel's scroll
// down the list, and tells the memory the loaded tasks and the shown page take.
// Budgets: the first frame within 1 s, each 120 px scroll step's frame within 16 ms of the interface thread's own
// time under the single-threaded render loop. In Release (GCC 12) on a quiet machine on 30 December: shown in
// 502–576 ms (654–682 ms the first time), steps 4.2–4.6 ms on average, 7.0–7.3 ms at the 95th percentile,
// 17.6–18.6 ms the worst of 300; 33.9 MB for the tasks and 56 MB for the page.
// On 3 January, with each row's menus and popups made only when asked for: shown in 276–281 ms (300–305 before),
// steps 2.8–2.9 ms at the 95th percentile (3.8–4.0) and 6.2–6.4 ms the worst of 300 (9.2).
#include "BudgetReporter.h"
#include "PageFrames.h"

#include "actions/TaskViewServices.h"
#include "analytics/AnalyticsService.h"
#include "assistant/MacTuvoActionsBackend.h"
#include "preferences/InMemoryPreferences.h"
#include "sharing/CollaborationService.h"
#include "support/Clock.h"
#include "support/NotificationCenter.h"
#include "support/UuidSource.h"
#include "startup/RenderLoopChoice.h"
#include "tasks/InMemoryTaskDataStore.h"
#include "tasks/TaskStore.h"

#include <QtGui/QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

#include "app/QmlModulePlugins.h"

using namespace quorvel;

namespace {

constexpr int kTasks = 20'000;
constexpr double kShownBudgetMilliseconds = 1000;
constexpr double kFrameBudgetMilliseconds = 16;
constexpr double kScrollStep = 120;

const QUuid kMe = QUuid::fromString(u"11111111-0000-4000-8000-000000000001");

QUuid numbered(quint32 prefix, int n)
{
    return QUuid(prefix, 0, 0x4000, 0x80, 0, 0, 0, quint8(n >> 16), quint8(n >> 8), quint8(n), 0);
}

// The assistant has completed nothing today.
class QuietActions final : public MacTuvoActionsBackend
{
public:
    QCoro::Task<QList<TuvoAction>> fetchActions(QUuid) override { co_return {}; }
    QCoro::Task<QList<TuvoAction>> fetchCompletedTaskActions(QDateTime) override { co_return {}; }
    QCoro::Task<> approve(QUuid) override { co_return; }
    QCoro::Task<> approveAll(QUuid) override { co_return; }
    QCoro::Task<> skip(QUuid) override { co_return; }
    QCoro::Task<UndoOutcome> undo(QUuid) override { co_return UndoOutcome::undone; }
    QCoro::Task<> markTaskDone(QUuid) override { co_return; }
    QCoro::Task<> snoozeTask(QUuid, qint64) override { co_return; }
    QCoro::Task<bool> fetchEnabled() override { co_return true; }
    QCoro::Task<> setEnabled(bool) override { co_return; }
    QCoro::Task<> markHandoffReviewed(QUuid) override { co_return; }
};

// Two months either side of today, a tenth completed, some ranked, some from notes, some with a reminder.
void fill(InMemoryTaskDataStore &memory, const QDateTime &now)
{
    memory.userId = kMe;
    const QDateTime today(now.date(), QTime(0, 0), QTimeZone::utc());
    for (int i = 0; i < kTasks; ++i) {
        JournalTask task;
        task.id = numbered(0x6F1C2D3E, i);
        task.title = QStringLiteral("Task number %1 about the roadmap and its next review").arg(i);
        if (i % 4 == 0)
            task.description = QStringLiteral("Notes on step %1").arg(i);
        task.addedToTodoList = true;
        task.isCompleted = i % 10 == 0;
        if (task.isCompleted)
            task.completedAt = now.addSecs(-qint64(i) * 60);
        task.priority = static_cast<TaskPriority>(i % 4);
        task.scheduledDate = today.addDays(i % 120 - 60);
        if (i % 5 == 0)
            task.listRank = double(i % 40) * 1024;
        if (i % 9 == 0)
            task.remindAt = today.addDays(i % 120 - 60).addSecs(9 * 3600);
        task.ownerUserId = kMe;
        task.createdAt = now.addDays(-90);
        if (i % 10 == 1)
            memory.contexts.insert(task.id, TaskContext{std::nullopt, numbered(0xEEEEEEEE, i % 50),
                                                        QStringLiteral("Weekly planning %1").arg(i % 50)});
        memory.tasks.append(task);
    }
}

const QByteArray pageQml = R"(
import QtQuick
import QtQuick.Controls
import TuvoCortivane
import TuvoCortivane.Actions

ApplicationWindow {
    width: 900
    height: 600
    visible: false
    ActionsView { anchors.fill: parent }
}
)";
const QUrl pageUrl = QUrl::fromLocalFile(QStringLiteral("/ActionsPageBench/Page.qml"));

double pageMegabytes = -1;
double firstShownMilliseconds = -1;
std::vector<double> scrollFrames;
std::vector<double> scrollLatencies;

void showTheActionsPage(benchmark::State &state)
{
    for (auto _ : state) {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        const double before = pageframes::residentMegabytes();
        pageframes::ShownPage page = pageframes::showPage(engine, pageQml, pageUrl);
        if (!page.error.isEmpty()) {
            state.SkipWithError(page.error.toUtf8().constData());
            return;
        }
        state.SetIterationTime(page.shownMilliseconds / 1e3);
        if (firstShownMilliseconds < 0) {
            firstShownMilliseconds = page.shownMilliseconds;
            pageMegabytes = pageframes::residentMegabytes() - before;
        }
        state.PauseTiming();
        page.root.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(showTheActionsPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void scrollTheActionsPage(benchmark::State &state)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    pageframes::ShownPage page = pageframes::showPage(engine, pageQml, pageUrl);
    QQuickItem *list = page.error.isEmpty() ? pageframes::findNamed(page.window->contentItem(), QStringLiteral("actionsRows")) : nullptr;
    if (!list) {
        state.SkipWithError(page.error.isEmpty() ? "the page has no list" : page.error.toUtf8().constData());
        return;
    }
    for (auto _ : state) {
        const pageframes::FrameCost frame = pageframes::scrollStep(page.window, list, kScrollStep);
        if (frame.work < 0) {
            state.SkipWithError("no frame was drawn");
            return;
        }
        scrollFrames.push_back(frame.work);
        scrollLatencies.push_back(frame.latency);
        state.SetIterationTime(frame.work / 1e3);
    }
}
BENCHMARK(scrollTheActionsPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The render loop the app picks for this computer's renderer: with the software renderers it is measured on,
    // frames are drawn on the interface thread, so its time for a frame is the frame's whole cost.
    quorvel::RenderLoopChoice::chooseFor(quorvel::RenderLoopChoice::rendererOfTrialContext());

    const double empty = pageframes::residentMegabytes();
    const QDateTime now = Clock::system().now();
    InMemoryTaskDataStore memory(Clock::system());
    fill(memory, now);
    SilentAnalyticsService analytics;
    TaskStore store(TaskStore::Collaborators{memory, Clock::system(), UuidSource::system(), analytics, QTimeZone::utc()});
    store.setReportsAnalytics(false);
    QCoro::waitFor(store.load(true));
    const double loaded = pageframes::residentMegabytes();

    QuietActions actions;
    InMemoryPreferences preferences;
    NotificationCenter notifications;
    TaskViewServices views{store,
                           CollaborationService::shared(),
                           Clock::system(),
                           notifications,
                           [] { return std::optional<QUuid>(kMe); },
                           [] {
                               return std::optional<SharedUserInfo>(SharedUserInfo{
                                   kMe, QStringLiteral("AL"), QStringLiteral("Ada Lovelace"), std::nullopt, std::nullopt});
                           },
                           QTimeZone::utc(),
                           &actions,
                           &preferences};
    setAppTaskViews(&views);

    benchmark::Initialize(&argc, argv);
    BudgetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    setAppTaskViews(nullptr);

    const double shown = reporter.seconds("showTheActionsPage/iterations:3/manual_time") * 1e3;
    const pageframes::Spread frames = pageframes::spreadOf(scrollFrames);
    const pageframes::Spread latencies = pageframes::spreadOf(scrollLatencies);
    std::printf("\nThe Actions page over %d tasks (%lld in the store):\n", kTasks, qlonglong(store.tasks().size()));
    if (shown >= 0)
        std::printf("  shown in %.0f ms on average, %.0f ms the first time; %.2f of the %.0f ms budget\n", shown,
                    firstShownMilliseconds, shown / kShownBudgetMilliseconds, kShownBudgetMilliseconds);
    if (!scrollFrames.empty())
        std::printf("  a scroll step of %.0f px: its frame takes the interface thread %.2f ms on average, %.2f ms at the "
                    "95th percentile, %.2f ms the worst of %zu; %.2f of the %.0f ms budget at the 95th percentile\n"
                    "  (on screen %.2f ms after the step on average, %.2f ms at the 95th percentile, waits for the "
                    "frame's turn included)\n",
                    kScrollStep, frames.mean, frames.p95, frames.worst, scrollFrames.size(),
                    frames.p95 / kFrameBudgetMilliseconds, kFrameBudgetMilliseconds, latencies.mean, latencies.p95);
    std::printf("  memory: %.1f MB for the loaded tasks, %.1f MB more for the first page shown\n", loaded - empty,
                pageMegabytes);
    return 0;
}
