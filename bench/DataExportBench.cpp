// An export of a large account after its reads: 20,000 notes and 50,000 tasks encoded as JSON, rendered
// as Markdown and written, on a worker thread as the export runs it, while the UI thread's loop keeps
// beating. Budgets: the whole write under 3 s, no beat of the UI thread more than 50 ms late.

#include "BudgetReporter.h"

#include "export/ExportDocument.h"
#include "export/ExportFiles.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFutureWatcher>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <cstdio>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

constexpr int kNotes = 20000;
constexpr int kTasks = 50000;
constexpr double kBudgetSeconds = 3.0;
// Lateness counts on top of the 5 ms interval, so a gap of 55 ms between two beats still passes.
constexpr qint64 kStallBudgetMs = 50;

// The same n and kind give the same id on each call, so rows can refer to each other without a
// lookup. The kind byte keeps project 7, note 7 and task 7 apart. Note 300 becomes
// 5e1f012c-0000-4000-8002-000000012c00.
QUuid numbered(int n, quint8 kind)
{
    return QUuid(0x5e1f0000u + uint(n), 0, 0x4000, 0x80, kind, 0, 0, quint8(n >> 16), quint8(n >> 8), quint8(n), 0);
}

ExportDocument largeDocument()
{
    ExportDocument document;
    document.exportedAt = u"2026-03-04T09:15:30Z"_s;
    for (int p = 0; p < 50; ++p)
        document.projects.append(ProjectRow{.id = numbered(p, 1), .name = u"Project %1"_s.arg(p), .emoji = u"📁"_s});
    for (int n = 0; n < kNotes; ++n) {
        EntryRow note;
        note.id = numbered(n, 2);
        // The day runs from 01 to 28 and starts again at n = 28, zero-padded so that the timestamp
        // keeps its fixed width.
        note.timestamp = u"2026-01-%1T08:00:00Z"_s.arg(1 + n % 28, 2, 10, QLatin1Char('0'));
        note.title = u"Weekly planning note %1"_s.arg(n);
        note.rawContent = u"So the plan for this week is to finish the launch checklist, review the design with the "
                          "team on Thursday and follow up with the customers who asked about exports. "_s.repeated(3);
        note.aiSummary = u"Finish the launch checklist, review the design on Thursday, follow up on exports."_s;
        note.tags = QStringList{u"planning"_s, u"launch"_s};
        note.projectId = numbered(n % 50, 1);
        note.sourceType = u"voice"_s;
        note.audioDuration = 42.5;
        // An ordered_json keeps insertion order, so "b" stays ahead of "a"; the null and the
        // nested object are there to be encoded too.
        note.metadata = nlohmann::ordered_json{{"source", "mac"}, {"words", n}, {"nested", {{"b", nullptr}, {"a", 1}}}};
        document.entries.append(std::move(note));
    }
    for (int t = 0; t < kTasks; ++t) {
        TaskRow task;
        task.id = numbered(t, 3);
        // Every fifth task belongs to no note, which leaves 40,000 linked ones. The modulo wraps
        // them over the notes: tasks 1, 20001 and 40001 all point at note 1.
        if (t % 5 != 0)
            task.entryId = numbered(t % kNotes, 2);
        task.title = u"Follow up on item %1"_s.arg(t);
        task.isCompleted = t % 3 == 0;
        task.scheduledDate = u"2026-02-10"_s;
        document.tasks.append(std::move(task));
    }
    return document;
}

// The worst beat over all iterations, never reset between them; main reads it once the benchmarks
// are done.
qint64 g_longestStallMs = 0;

void BM_WriteLargeExport(benchmark::State &state)
{
    const ExportDocument document = largeDocument();
    QTemporaryDir folder;
    for (auto _ : state) {
        // The worker writes; the UI thread's timer beats every 5 ms and records how late each beat came.
        QFuture<DataExportBundle> writing =
            QtConcurrent::run([&] { return writeExportFiles(document, folder.path(), u"2026-03-04-1015"_s); });
        QFutureWatcher<DataExportBundle> watcher;
        QEventLoop loop;
        // Connected before setFuture, so that a write which ends at once cannot finish unnoticed.
        QObject::connect(&watcher, &QFutureWatcher<DataExportBundle>::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(writing);
        QElapsedTimer sinceBeat;
        sinceBeat.start();
        QTimer beat;
        beat.setInterval(5);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            // A beat 62 ms after the last one counts as 57 ms late; an early beat gives a negative
            // figure, which the maximum drops.
            g_longestStallMs = std::max(g_longestStallMs, sinceBeat.restart() - 5);
        });
        beat.start();
        // The watcher's signal arrives through the event loop, so a write that ends between this
        // check and exec() still quits the loop.
        if (!writing.isFinished())
            loop.exec();
        benchmark::DoNotOptimize(writing.result());
    }
}
// The work runs on another thread, so wall time is what counts. The iteration count and the
// real-time setting are part of the name main looks up; change them together.
BENCHMARK(BM_WriteLargeExport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BudgetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double seconds = reporter.seconds("BM_WriteLargeExport/iterations:3/real_time");
    std::printf("Export of %d notes and %d tasks written in %.2f s (budget %.1f s); longest UI-thread stall %lld ms "
                "(budget %lld ms)\n",
                kNotes, kTasks, seconds, kBudgetSeconds, static_cast<long long>(g_longestStallMs),
                static_cast<long long>(kStallBudgetMs));
    // The time must be strictly under budget while a stall of exactly 50 ms passes; a negative
    // time fails.
    return seconds >= 0 && seconds < kBudgetSeconds && g_longestStallMs <= kStallBudgetMs ? 0 : 1;
}
