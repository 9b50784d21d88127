// A finished dictation is appended to the local history on the UI thread: merged into the held list, encoded
// and handed to the history's writer, which writes it atomically and durably on its own thread. With the
// history at its cap of 500 records the UI thread's part must fit in one frame; the second figure is the
// whole append with the write waited for (mostly the disk's sync).

#include "BudgetReporter.h"

#include "dictation/LocalDictationHistoryStore.h"
#include "support/Clock.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <cstdio>

using namespace quorvel;

namespace {

constexpr int kRecords = 500;
constexpr double kBudgetMilliseconds = 16.0;

QUuid numbered(int n)
{
    return QUuid(0x7d4a0c2e, 0, 0x4000, 0x80, 0, 0, 0, quint8(n >> 16), quint8(n >> 8), quint8(n), 0);
}

// A realistic record: a sentence or two as heard and as cleaned, with its program and language.
DictationRecord dictation(int n, const QDateTime &at)
{
    DictationRecord record;
    record.id = numbered(n);
    record.rawText = QStringLiteral("so um lets move the design review to thursday afternoon and invite priya and "
                                    "the team from the platform group number %1")
                         .arg(n);
    record.cleanedText = QStringLiteral("Let's move the design review to Thursday afternoon and invite Priya and the "
                                        "team from the platform group (number %1).")
                             .arg(n);
    record.language = QStringLiteral("en");
    record.durationSeconds = 6.5 + n % 20;
    record.appBundleId = QStringLiteral("org.gnome.TextEditor");
    record.appName = QStringLiteral("Text Editor");
    record.createdAt = at;
    record.source = n % 7 == 0 ? std::optional<QString>(QStringLiteral("mac")) : std::nullopt;
    record.kind = n % 7 == 0 ? std::optional<QString>(QStringLiteral("polish")) : std::nullopt;
    return record;
}

void BM_AppendToAFullHistory(benchmark::State &state)
{
    QTemporaryDir folder;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    LocalDictationHistoryStore store(QDir(folder.path()).filePath(QStringLiteral("Quorvel")), Clock::system());
    for (int n = 0; n < kRecords; ++n)
        store.append(dictation(n, now.addSecs(-60 * (kRecords - n))));
    int next = kRecords;
    for (auto _ : state) {
        store.append(dictation(next, now.addSecs(next - kRecords)));
        ++next;
    }
    store.waitForWrites();
    state.counters["records"] = double(store.load().size());
}
BENCHMARK(BM_AppendToAFullHistory)->Unit(benchmark::kMillisecond);

void BM_AppendAndWriteAFullHistory(benchmark::State &state)
{
    QTemporaryDir folder;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    LocalDictationHistoryStore store(QDir(folder.path()).filePath(QStringLiteral("Quorvel")), Clock::system());
    for (int n = 0; n < kRecords; ++n)
        store.append(dictation(n, now.addSecs(-60 * (kRecords - n))));
    store.waitForWrites();
    int next = kRecords;
    for (auto _ : state) {
        store.append(dictation(next, now.addSecs(next - kRecords)));
        store.waitForWrites();
        ++next;
    }
}
BENCHMARK(BM_AppendAndWriteAFullHistory)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BudgetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (const double milliseconds = reporter.seconds("BM_AppendToAFullHistory") * 1e3; milliseconds > 0)
        std::printf("\nAppend to a %d-record history on the UI thread: %.3f ms, %.2f of the %.0f ms budget\n", kRecords,
                    milliseconds, milliseconds / kBudgetMilliseconds, kBudgetMilliseconds);
    if (const double milliseconds = reporter.seconds("BM_AppendAndWriteAFullHistory/real_time") * 1e3; milliseconds > 0)
        std::printf("The same with the durable write waited for: %.3f ms\n", milliseconds);
    return 0;
}
