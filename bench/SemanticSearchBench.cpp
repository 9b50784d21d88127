// The local work of a search by meaning. The ranking over stored vectors is the backend's; this computer
// makes one query vector, reads at most 100 keyword rows and 50 match rows and orders at most 150 notes,
// whatever the number of notes. Three figures against their budgets:
// - one query ranked against 10,000 stored vectors of 1,536 floats with cosineSimilarity, top 50 kept
//   (the one local vector operation, were it ever run here): 61 MB read per pass, within 10 ms;
// - the search's share of the UI thread (merging 100 keyword scores and 50 match rows, resolving and
//   ordering 150 notes), within 4 ms; the keyword rows themselves (some 50,000-character transcripts)
//   are read and scored on a worker, printed for information;
// - an embeddings answer of 100 × 1,536 numbers decoded (on a worker), within 10 ms.

#include "BudgetReporter.h"

#include "notes/JournalEntry.h"
#include "semantic/CosineSimilarity.h"
#include "semantic/EmbeddingRecords.h"
#include "semantic/EntrySearchService.h"
#include "support/UuidText.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QUuid>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// Times the local steps of a meaning-based search on made-up data and prints the results beside
// fixed budgets. Fixed-seed random numbers and repeated sentences stand in for vectors and notes,
// so two runs work on the same input. Every benchmark builds its input before its timed loop,
// which leaves the measured step alone inside it. Main runs them through one BudgetReporter and
// then looks the times up by benchmark name, so a renamed benchmark must be renamed there too.
constexpr int kDimensions = 1536;
constexpr int kStoredVectors = 10000;
constexpr double kRankBudgetMilliseconds = 10.0;
constexpr double kUiShareBudgetMilliseconds = 4.0;
constexpr double kDecodeBudgetMilliseconds = 10.0;

// Advances the caller's state and maps it to a number from -1 to 1. The multiplication wraps
// modulo 2^64, which is well defined for an unsigned type. The shift drops the 11 low bits, the
// weakest ones in this kind of generator, and leaves 53, as many as a double holds exactly.
float benchRandom(quint64 &state)
{
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return float(double(state >> 11) / double(1ULL << 53) * 2.0 - 1.0);
}

QUuid benchNoteId(int i)
{
    // Pads i with zeros to twelve decimal digits, which are also valid hex digits, so the text
    // parses: 100 ends in 000000000100. Distinct numbers give distinct ids.
    return QUuid::fromString(u"00000000-0000-4000-8000-%1"_s.arg(i, 12, 10, QLatin1Char('0')));
}

// Repeats the phrase past the wanted length, cuts it there and appends i, so the result is
// slightly longer than asked: length 600 with i = 7 gives 601 characters.
QString benchSentence(int i, int length)
{
    static const QString words = u"we talked about the budget review and the launch plan for next quarter while "
                                 "the team went through open tasks and questions about hiring "_s;
    QString text;
    text.reserve(length + words.size());
    while (text.size() < length)
        text += words;
    text.truncate(length);
    return text + QString::number(i);
}

void BM_RankStoredVectors(benchmark::State &state)
{
    quint64 seed = 42;
    std::vector<float> stored(std::size_t(kStoredVectors) * kDimensions);
    for (float &value : stored)
        value = benchRandom(seed);
    // Drawn from the same sequence after the stored vectors, so the query is not a copy of one of
    // them.
    std::vector<float> query(kDimensions);
    for (float &value : query)
        value = benchRandom(seed);
    std::vector<std::pair<float, int>> ranked(kStoredVectors);
    for (auto _ : state) {
        // Refills every slot on each pass, since the sort below leaves the pairs reordered. The
        // index travels with its score, so a ranked pair still tells which vector it came from.
        for (int i = 0; i < kStoredVectors; ++i)
            ranked[std::size_t(i)] = {cosineSimilarity(query.data(), stored.data() + std::size_t(i) * kDimensions,
                                                       kDimensions),
                                      i};
        // Orders just the 50 highest scores and leaves the rest unordered, which is cheaper than
        // sorting 10,000 pairs. It needs at least 50 stored vectors.
        std::partial_sort(ranked.begin(), ranked.begin() + 50, ranked.end(),
                          [](const auto &a, const auto &b) { return a.first > b.first; });
        benchmark::DoNotOptimize(ranked.front());
    }
}
BENCHMARK(BM_RankStoredVectors)->Unit(benchmark::kMillisecond);

// 100 keyword rows: most a few hundred characters, every tenth a 50,000-character transcript.
QByteArray benchKeywordRows()
{
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    // About 574,000 characters of text in total: 10 × 50,000 and 90 × 600 of content, plus 100 ×
    // 200 of summaries.
    for (int i = 0; i < 100; ++i)
        rows.push_back({{"id", lowerText(benchNoteId(i)).toStdString()},
                        {"raw_content", benchSentence(i, i % 10 == 0 ? 50000 : 600).toStdString()},
                        {"ai_summary", benchSentence(i, 200).toStdString()}});
    return QByteArray::fromStdString(rows.dump());
}

// The four words all occur in benchSentence's phrase, which is shorter than 200 characters, so
// even the summaries contain each of them.
const QStringList benchKeywords{u"budget"_s, u"review"_s, u"launch"_s, u"hiring"_s};

void BM_KeywordRowScoring(benchmark::State &state)
{
    const QByteArray body = benchKeywordRows();
    for (auto _ : state)
        benchmark::DoNotOptimize(EntrySearchService::scoreKeywordRows(body, benchKeywords));
}
BENCHMARK(BM_KeywordRowScoring)->Unit(benchmark::kMillisecond);

void BM_SearchUiThreadShare(benchmark::State &state)
{
    const EntrySearchService::ScoredIds keywordScores = EntrySearchService::scoreKeywordRows(benchKeywordRows(), benchKeywords);
    nlohmann::ordered_json matchRows = nlohmann::ordered_json::array();
    // Ids run from 100 to 149, while the keyword rows use 0 to 99. The two sets don't overlap, so
    // together they name the 150 notes built below.
    for (int i = 50; i < 100; ++i)
        matchRows.push_back({{"entry_id", lowerText(benchNoteId(i + 50)).toStdString()}, {"similarity", 0.3 + i * 0.01}});
    const QByteArray matchBody = QByteArray::fromStdString(matchRows.dump());
    // The 150 notes as the resolve hands them back (decoded on a worker).
    QList<JournalEntry> resolved;
    for (int i = 0; i < 150; ++i) {
        JournalEntry note;
        note.id = benchNoteId(i);
        note.timestamp = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC).addSecs(i * 3600);
        note.rawContent = benchSentence(i, i % 10 == 0 ? 50000 : 600);
        note.tags = i % 7 == 0 ? QStringList{u"quick-task"_s} : QStringList{u"work"_s};
        resolved.append(note);
    }
    for (auto _ : state) {
        // Starts empty on each pass, otherwise later passes would merge into scores already there.
        QHash<QString, double> candidates;
        for (const auto &[id, score] : keywordScores)
            EntrySearchService::mergeCandidate(candidates, id, score);
        // Parsing the 50 match rows happens inside the loop, so it counts towards the UI-thread
        // share.
        for (const auto &[id, score] : EntrySearchService::readVectorRows(matchBody))
            EntrySearchService::mergeCandidate(candidates, id, score);
        // The list is implicitly shared, so the copy of its elements comes with the first change
        // below and is part of the measured time. The original keeps its 150 notes for the next
        // pass.
        QList<JournalEntry> notes = resolved;
        // Drops a note whose sole tag is quick-task; one with further tags would stay. Here that
        // removes 22 notes (0, 7, up to 147) and leaves 128.
        notes.removeIf([](const JournalEntry &note) {
            return note.tags.contains(u"internal_only"_s) || note.tags == QStringList{u"quick-task"_s};
        });
        EntrySearchService::sortByScore(notes, candidates);
        // Cuts 128 notes to 30. With fewer than 30 left, resize would instead append empty notes.
        notes.resize(30);
        benchmark::DoNotOptimize(notes.constFirst().id);
    }
}
BENCHMARK(BM_SearchUiThreadShare)->Unit(benchmark::kMillisecond);

void BM_DecodeEmbeddingsAnswer(benchmark::State &state)
{
    quint64 seed = 7;
    nlohmann::ordered_json data = nlohmann::ordered_json::array();
    for (int i = 0; i < 100; ++i) {
        nlohmann::ordered_json numbers = nlohmann::ordered_json::array();
        // Scaled to within about 0.05 of zero, 1,536 such numbers give a vector of length near
        // 1.1.
        for (int d = 0; d < kDimensions; ++d)
            numbers.push_back(benchRandom(seed) * 0.05f);
        data.push_back({{"object", "embedding"}, {"embedding", std::move(numbers)}, {"index", i}});
    }
    const QByteArray body = QByteArray::fromStdString(
        nlohmann::ordered_json{{"object", "list"},
                               {"data", std::move(data)},
                               {"model", "text-embedding-3-small"},
                               {"usage", {{"prompt_tokens", 4000}, {"total_tokens", 4000}}}}
            .dump());
    state.counters["bytes"] = double(body.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(EmbeddingResponse::decode(body));
}
BENCHMARK(BM_DecodeEmbeddingsAnswer)->Unit(benchmark::kMillisecond);

// Prints nothing unless the reporter has a positive time under this exact name. A ratio above 1
// means over budget: 5 ms against 10 ms prints 0.50.
void printAgainstBudget(const BudgetReporter &reporter, const char *name, const char *label, double budget)
{
    if (const double milliseconds = reporter.seconds(name) * 1e3; milliseconds > 0)
        std::printf("%s: %.3f ms, %.2f of the %.0f ms budget (processor time %.3f ms)\n", label, milliseconds,
                    milliseconds / budget, budget, reporter.cpuSeconds(name) * 1e3);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    BudgetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n");
    printAgainstBudget(reporter, "BM_RankStoredVectors", "One query against 10,000 stored vectors, top 50",
                       kRankBudgetMilliseconds);
    printAgainstBudget(reporter, "BM_SearchUiThreadShare", "The search's UI-thread share (150 notes)",
                       kUiShareBudgetMilliseconds);
    printAgainstBudget(reporter, "BM_DecodeEmbeddingsAnswer", "An embeddings answer of 100 x 1,536 numbers decoded",
                       kDecodeBudgetMilliseconds);
    if (const double milliseconds = reporter.seconds("BM_KeywordRowScoring") * 1e3; milliseconds > 0)
        std::printf("100 keyword rows read and scored on a worker (for information): %.3f ms\n", milliseconds);
    // Returns success whatever the times were; going over a budget shows in the printed ratios
    // alone.
    return 0;
}
