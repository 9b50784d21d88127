// The shared task list under a heavy user: a load of 5,000 tasks (with people to look up and a merge
// against pending writes) and a burst of 1,000 optimistic edits, each re-checking the list order and
// copying note tasks into their note.

#include "analytics/AnalyticsService.h"
#include "support/Clock.h"
#include "support/UuidSource.h"
#include "tasks/InMemoryTaskDataStore.h"
#include "tasks/TaskStore.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>

using namespace quorvel;

namespace {

constexpr int kTasks = 5'000;
constexpr int kEdits = 1'000;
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

// 1,000 edits in a row on a loaded list: ticks, renames, quadrant moves and date moves (which re-sort),
// then the queued note copies run.
void BM_ThousandOptimisticEdits(benchmark::State &state)
{
    InMemoryTaskDataStore memory(Clock::system());
    fill(memory);
    InMemoryAnalyticsService analytics;
    RandomUuidSource uuids;
    TaskStore store(TaskStore::Collaborators{memory, Clock::system(), uuids, analytics});
    store.setReportsAnalytics(false);
    QCoro::waitFor(store.load(true));
    int round = 0;
    for (auto _ : state) {
        for (int e = 0; e < kEdits; ++e) {
            const JournalTask task = store.tasks().at((e * 37 + round) % kTasks);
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
        }
        QCoreApplication::processEvents();
        ++round;
    }
    state.counters["edits"] = kEdits;
    state.counters["notes_written"] = double(memory.entryUpdates.size());
}
BENCHMARK(BM_ThousandOptimisticEdits)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
