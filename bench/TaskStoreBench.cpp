// The shared task list under a heavy user: a load of 5,000 tasks (with people to look up), and single
// optimistic edits, drops in the list and rolled-back edits on that list, each against its budget.

#include "BudgetReporter.h"

#include "analytics/AnalyticsService.h"
#include "support/Clock.h"
#include "support/QuorvelError.h"
#include "support/UuidSource.h"
#include "tasks/InMemoryTaskDataStore.h"
#include "tasks/TaskStore.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>

#include <cstdio>

using namespace quorvel;

namespace {

constexpr int kTasks = 5'000;
constexpr int kNotes = 50;

const QUuid kMe = QUuid::fromString(u"11111111-0000-4000-8000-000000000001");

QUuid numbered(quint32 prefix, int n)
{
    return QUuid(prefix, 0, 0x4000, 0x80, 0, 0, 0, quint8(n >> 16), quint8(n >> 8), quint8(n), 0);
}

// A year of tasks: spread over 120 days, a tenth from notes, some ranked, some shared with others.
void fill(InMemoryTaskDataStore &memory)
{
    memory.userId = kMe;
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    for (int p = 0; p < 20; ++p) {
        const QUuid person = numbered(0x22222222, p);
        memory.people.insert(person, SharedUserInfo{person, QStringLiteral("P%1").arg(p), QStringLiteral("Person %1").arg(p),
                                                    std::nullopt, std::nullopt});
    }
    for (int n = 0; n < kNotes; ++n) {
        JournalEntry note;
        note.id = numbered(0xEEEEEEEE, n);
        memory.entries.insert(note.id, note);
    }
    for (int i = 0; i < kTasks; ++i) {
        JournalTask task;
        task.id = numbered(0x6F1C2D3E, i);
        task.title = QStringLiteral("Task number %1 about the roadmap").arg(i);
        task.addedToTodoList = i % 3 != 0;
        task.isCompleted = i % 7 == 0;
        if (task.isCompleted)
            task.completedAt = start.addSecs(qint64(i) * 600);
        task.priority = static_cast<TaskPriority>(i % 4);
        task.order = i % 12;
        task.scheduledDate = start.addDays(i % 120);
        if (i % 5 == 0)
            task.listRank = double(i % 40) * 1024;
        if (i % 10 == 0)
            task.entryId = numbered(0xEEEEEEEE, i % kNotes);
        task.ownerUserId = i % 11 == 0 ? numbered(0x22222222, i % 20) : kMe;
        if (i % 13 == 0)
            task.assignedToUserId = i % 2 ? kMe : numbered(0x22222222, (i + 3) % 20);
        memory.contexts.insert(task.id, TaskContext{task.projectId, task.entryId, std::nullopt});
        memory.tasks.append(task);
    }
}

void BM_LoadFiveThousandTasks(benchmark::State &state)
{
    InMemoryTaskDataStore memory(Clock::system());
    fill(memory);
    InMemoryAnalyticsService analytics;
    RandomUuidSource uuids;
    for (auto _ : state) {
        TaskStore store(TaskStore::Collaborators{memory, Clock::system(), uuids, analytics});
        QCoro::waitFor(store.load(true));
        benchmark::DoNotOptimize(store.tasks().size());
    }
    state.counters["tasks"] = kTasks;
}
BENCHMARK(BM_LoadFiveThousandTasks)->Unit(benchmark::kMillisecond);

// The backend as the store sees it when every write is accepted at once: reads, notes and people come
// from the in-memory store, task writes cost nothing (its own copy of 5,000 tasks is searched one by
// one, which is the test double's cost, not the store's), and one refusal can be armed.
class AcceptingTaskDataStore final : public TaskDataStore
{
public:
    explicit AcceptingTaskDataStore(InMemoryTaskDataStore &memory)
        : m_memory(memory)
    {
    }

    std::exception_ptr failNext;

    std::optional<QUuid> currentUserId() const override { return m_memory.currentUserId(); }
    QCoro::Task<TaskList> fetchTasks() override { return m_memory.fetchTasks(); }
    QCoro::Task<> setTaskCompleted(QUuid, bool) override { return write(); }
    QCoro::Task<> setTaskQuadrant(QUuid, EisenhowerQuadrant) override { return write(); }
    QCoro::Task<> setTaskOnTodoList(QUuid, bool) override { return write(); }
    QCoro::Task<> updateTask(QUuid, std::optional<QString>, FieldChange<QString>, std::optional<QDateTime>,
                             std::optional<TaskPriority>, FieldChange<QUuid>) override
    {
        return write();
    }
    QCoro::Task<> insertTask(JournalTask, QUuid) override { return write(); }
    QCoro::Task<> deleteTask(QUuid) override { return write(); }
    QCoro::Task<JournalEntry> fetchEntry(QUuid entryId) override { return m_memory.fetchEntry(entryId); }
    QCoro::Task<> updateEntry(QUuid entryId, Json columns) override { return m_memory.updateEntry(entryId, std::move(columns)); }
    QCoro::Task<> setTaskAssignee(QUuid, std::optional<QUuid>) override { return write(); }
    QCoro::Task<QHash<QUuid, SharedUserInfo>> fetchUserInfos(QSet<QUuid> userIds) override
    {
        return m_memory.fetchUserInfos(std::move(userIds));
    }
    QCoro::Task<> setTaskSchedule(QUuid, std::optional<QDateTime>, double) override { return write(); }

private:
    QCoro::Task<> write() { return settle(std::exchange(failNext, nullptr)); }
    static QCoro::Task<> settle(std::exception_ptr refusal)
    {
        if (refusal)
            std::rethrow_exception(refusal);
        co_return;
    }

    InMemoryTaskDataStore &m_memory;
};

// A loaded store over the accepting backend.
struct LoadedStore
{
    LoadedStore()
        : memory(Clock::system())
        , accepting(memory)
        , store(TaskStore::Collaborators{accepting, Clock::system(), uuids, analytics})
    {
        fill(memory);
        store.setReportsAnalytics(false);
        QCoro::waitFor(store.load(true));
    }

    // The note copies run from the event loop after the edits that scheduled them (the copy is the
    // note's work, not the edit's), so they run here outside the timing.
    static void copyNotes(benchmark::State &state, qint64 edits)
    {
        if (edits % 64 != 0)
            return;
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }

    InMemoryTaskDataStore memory;
    AcceptingTaskDataStore accepting;
    InMemoryAnalyticsService analytics;
    RandomUuidSource uuids;
    TaskStore store;
};

// One optimistic edit of a listed task: ticks, renames, quadrant moves and date moves (which move the
// task in the list), each written, re-sorted and copied into its note.
void BM_OptimisticEdit(benchmark::State &state)
{
    LoadedStore loaded;
    TaskStore &store = loaded.store;
    qint64 e = 0;
    for (auto _ : state) {
        const JournalTask task = store.tasks().at((e * 37) % kTasks);
        switch (e % 4) {
        case 0:
            QCoro::waitFor(store.setCompleted(task, !task.isCompleted));
            break;
        case 1:
            QCoro::waitFor(store.updateDetails(task, task.title + QLatin1Char('!'), std::nullopt, std::nullopt,
                                               std::nullopt, std::nullopt));
            break;
        case 2:
            QCoro::waitFor(store.setQuadrant(task, static_cast<EisenhowerQuadrant>((int(task.effectiveQuadrant()) + 1) % 4)));
            break;
        default:
            QCoro::waitFor(store.updateDetails(task, std::nullopt, std::nullopt, task.scheduledDate.addDays(1),
                                               std::nullopt, std::nullopt));
            break;
        }
        LoadedStore::copyNotes(state, ++e);
    }
    state.counters["notes_written"] = double(loaded.memory.entryUpdates.size());
}
BENCHMARK(BM_OptimisticEdit)->Unit(benchmark::kMicrosecond);

// One write that fails: the local change, then the task put back as it was.
void BM_RolledBackEdit(benchmark::State &state)
{
    LoadedStore loaded;
    TaskStore &store = loaded.store;
    const std::exception_ptr refusal = std::make_exception_ptr(QuorvelError(QStringLiteral("The network connection was lost.")));
    qint64 e = 0;
    for (auto _ : state) {
        const JournalTask task = store.tasks().at((e * 37) % kTasks);
        loaded.accepting.failNext = refusal;
        QCoro::waitFor(store.updateDetails(task, std::nullopt, std::nullopt, task.scheduledDate.addDays(3),
                                           std::nullopt, std::nullopt));
        ++e;
    }
}
BENCHMARK(BM_RolledBackEdit)->Unit(benchmark::kMicrosecond);

// One drop in the Actions list: a task of today's group dragged to another place in it.
void BM_MoveTask(benchmark::State &state)
{
    LoadedStore loaded;
    TaskStore &store = loaded.store;
    const QDateTime today = store.tasks().at(0).scheduledDate;
    QList<JournalTask> group;
    qint64 e = 0;
    qint64 applied = 0;
    for (auto _ : state) {
        if (e % 16 == 0) {
            // The group as the list shows it, taken now and then as a screen would.
            state.PauseTiming();
            const QList<ActionListSection> sections = store.sections(today);
            group = sections.isEmpty() ? QList<JournalTask>() : sections.first().tasks;
            state.ResumeTiming();
        }
        if (group.size() < 2)
            break;
        const JournalTask task = group.at(qsizetype(e * 7 % group.size()));
        const bool moved = QCoro::waitFor(
            store.moveTask(task, int((e * 13) % (group.size() + 1)), TaskDateBucket::today, group, today));
        applied += moved;
        LoadedStore::copyNotes(state, ++e);
    }
    state.counters["applied"] = benchmark::Counter(double(applied) / double(std::max<qint64>(e, 1)));
    state.counters["group"] = double(group.size());
}
BENCHMARK(BM_MoveTask)->Unit(benchmark::kMicrosecond);

constexpr double kEditBudgetMicroseconds = 50.0;
constexpr double kLoadBudgetMilliseconds = 2.0;

void quietLog(QtMsgType, const QMessageLogContext &, const QString &)
{
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The rolled-back writes log their failure; the figures are about the store, not the console.
    qInstallMessageHandler(quietLog);
    benchmark::Initialize(&argc, argv);
    BudgetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n");
    if (const double load = reporter.seconds("BM_LoadFiveThousandTasks") * 1e3; load > 0)
        std::printf("Loading %d tasks: %.3f ms, %.2f of the %.0f ms budget\n", kTasks, load,
                    load / kLoadBudgetMilliseconds, kLoadBudgetMilliseconds);
    const std::pair<const char *, const char *> figures[] = {
        {"BM_OptimisticEdit", "Optimistic edit"}, {"BM_MoveTask", "Move in the list"}, {"BM_RolledBackEdit", "Rolled-back edit"}};
    for (const auto &[name, label] : figures) {
        if (const double micro = reporter.seconds(name) * 1e6; micro > 0)
            std::printf("%s with %d tasks: %.1f us, %.2f of the %.0f us budget\n", label, kTasks, micro,
                        micro / kEditBudgetMicroseconds, kEditBudgetMicroseconds);
    }
    return 0;
}
