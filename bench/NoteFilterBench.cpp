// Filtering the notes list while the user types: every keystroke sets the search text and runs the
// filter over all loaded notes, so one run must stay far below a 16 ms frame.

#include "BuiltWith.h"

#include "notes/FilterState.h"
#include "preferences/InMemoryPreferences.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <chrono>

using namespace quorvel;

namespace {

constexpr int kNotes = 10'000;

const QStringList kWords{
    QStringLiteral("budget"),  QStringLiteral("meeting"), QStringLiteral("design"),  QStringLiteral("garden"),
    QStringLiteral("invoice"), QStringLiteral("release"), QStringLiteral("Über"),    QStringLiteral("travel"),
    QStringLiteral("family"),  QStringLiteral("roadmap"), QStringLiteral("doctor"),  QStringLiteral("groceries"),
};

// Notes of a few hundred characters with a summary and three tags each, like a year of daily use.
const QList<JournalEntry> &notes()
{
    static const QList<JournalEntry> made = [] {
        QList<JournalEntry> list;
        list.reserve(kNotes);
        for (int i = 0; i < kNotes; ++i) {
            JournalEntry entry;
            entry.id = QUuid::createUuid();
            QString text;
            for (int w = 0; w < 40; ++w)
                text += kWords.at((i * 7 + w * 3) % kWords.size()) + u' ';
            entry.rawContent = text + QString::number(i);
            entry.aiSummary = QStringLiteral("Summary about ") + kWords.at(i % kWords.size()) + QStringLiteral(" and ")
                + kWords.at((i + 5) % kWords.size());
            entry.tags = {kWords.at(i % kWords.size()), kWords.at((i + 1) % kWords.size()),
                          QStringLiteral("tag%1").arg(i % 50)};
            entry.timestamp = QDateTime(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC).addSecs(qint64(i) * 3600);
            list.append(entry);
        }
        return list;
    }();
    return made;
}

// Built once per load of the notes, as the notes list does.
const NoteFilterIndex &noteIndex()
{
    static const NoteFilterIndex index(notes());
    return index;
}

// One keystroke: the search text grows by one letter and the list is filtered again.
void BM_FilterNotesPerKeystroke(benchmark::State &state)
{
    InMemoryPreferences preferences;
    FilterState filter(preferences);
    const QString typed = QStringLiteral("roadmap 4");
    qsizetype length = 0;
    qsizetype kept = 0;
    for (auto _ : state) {
        length = length % typed.size() + 1;
        filter.setSearchText(typed.left(length));
        const QList<JournalEntry> shown = filter.filterEntries(notes(), noteIndex());
        kept = shown.size();
        benchmark::DoNotOptimize(kept);
    }
    state.counters["notes"] = kNotes;
    state.counters["kept"] = double(kept);
}
BENCHMARK(BM_FilterNotesPerKeystroke)->Unit(benchmark::kMillisecond);

// The same keystrokes as a list model runs them: positions of the passing notes, no copies.
void BM_FilterNoteIndexesPerKeystroke(benchmark::State &state)
{
    InMemoryPreferences preferences;
    FilterState filter(preferences);
    const QString typed = QStringLiteral("roadmap 4");
    qsizetype length = 0;
    qsizetype kept = 0;
    for (auto _ : state) {
        length = length % typed.size() + 1;
        filter.setSearchText(typed.left(length));
        kept = filter.passingEntryIndexes(notes(), noteIndex()).size();
        benchmark::DoNotOptimize(kept);
    }
    state.counters["notes"] = kNotes;
    state.counters["kept"] = double(kept);
}
BENCHMARK(BM_FilterNoteIndexesPerKeystroke)->Unit(benchmark::kMillisecond);

// Typing a six-letter word one letter at a time: one benchmark iteration is one keystroke. The
// counters give the time per keystroke in milliseconds and its ratio to the 1 ms a keystroke may take.
constexpr double kKeystrokeBudgetMs = 1.0;

void typeSixLetters(benchmark::State &state, const QSet<QString> &selectedTags)
{
    InMemoryPreferences preferences;
    FilterState filter(preferences);
    filter.setSelectedTags(selectedTags);
    const QString typed = QStringLiteral("garden");
    qsizetype length = 0;
    qsizetype kept = 0;
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        length = length % typed.size() + 1;
        filter.setSearchText(typed.left(length));
        kept = filter.passingEntryIndexes(notes(), noteIndex()).size();
        benchmark::DoNotOptimize(kept);
    }
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - started;
    const double perKeystrokeMs = elapsed.count() / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["ms_per_key"] = perKeystrokeMs;
    state.counters["of_budget"] = perKeystrokeMs / kKeystrokeBudgetMs;
    state.counters["kept"] = double(kept);
}

void BM_TypeSixLetters(benchmark::State &state)
{
    typeSixLetters(state, {});
}
BENCHMARK(BM_TypeSixLetters)->Unit(benchmark::kMillisecond);

void BM_TypeSixLettersWithTags(benchmark::State &state)
{
    typeSixLetters(state, {QStringLiteral("tag7"), QStringLiteral("garden")});
}
BENCHMARK(BM_TypeSixLettersWithTags)->Unit(benchmark::kMillisecond);

// Toggling a tag chip: the list is filtered by two selected tags.
void BM_FilterNotesByTags(benchmark::State &state)
{
    InMemoryPreferences preferences;
    FilterState filter(preferences);
    filter.setSelectedTags({QStringLiteral("tag7"), QStringLiteral("garden")});
    for (auto _ : state) {
        const QList<JournalEntry> shown = filter.filterEntries(notes(), noteIndex());
        benchmark::DoNotOptimize(shown.size());
    }
}
BENCHMARK(BM_FilterNotesByTags)->Unit(benchmark::kMillisecond);

// A search keystroke while a tag filter is already set.
void BM_FilterNotesBySearchAndTags(benchmark::State &state)
{
    InMemoryPreferences preferences;
    FilterState filter(preferences);
    filter.setSelectedTags({QStringLiteral("tag7"), QStringLiteral("garden")});
    filter.setSearchText(QStringLiteral("über"));
    for (auto _ : state) {
        const QList<JournalEntry> shown = filter.filterEntries(notes(), noteIndex());
        benchmark::DoNotOptimize(shown.size());
    }
}
BENCHMARK(BM_FilterNotesBySearchAndTags)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    printBuiltWith();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    noteIndex();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
