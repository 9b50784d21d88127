// Decoding a page of journal_entries rows into notes: the road every note list takes.
// A page of 50 realistic rows decoded as the gateway does (embeddings read by an exact fast number reader over the
// row's text, the rest with std::from_chars), printed against its 2 ms budget beside the bare parses of the same
// bytes by simdjson and nlohmann and the ratio of decoding to parsing.

#include "BudgetReporter.h"

#include "notes/JournalEntry.h"
#include "notes/JournalEntryDB.h"
#include "notes/NoteRowGateway.h"

#include "backend/BackendRequest.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstdio>
#include <string>

using namespace quorvel;

namespace {

constexpr int kRowsPerPage = 50;
constexpr int kEmbeddingDimensions = 1536;

Json row(int index)
{
    // The vector is stored as one JSON string and not as an array of numbers, so a JSON parse
    // alone leaves its numbers unread. With ten or eleven characters a number plus commas, it
    // takes about 17 KB of each row.
    std::string embedding = "[";
    for (int i = 0; i < kEmbeddingDimensions; ++i) {
        if (i)
            embedding += ',';
        char number[32];
        // The remainder lies in 0 to 19999, so values run from -1.0000 to 0.9999. Row 3 starts
        // with 314187 % 20000 = 14187, which becomes 0.41870000. The longest text, "-1.00000000",
        // fits the buffer easily, and the products stay well within int for a page of 50 rows.
        std::snprintf(number, sizeof number, "%.8f", ((i * 7919 + index * 104729) % 20000 - 10000) / 10000.0);
        embedding += number;
    }
    embedding += ']';
    // Room for the 36 characters of a UUID and the closing zero. The row number goes in as hex:
    // index 49 gives an id starting with 00000032.
    char id[37];
    std::snprintf(id, sizeof id, "%08x-1111-4111-8111-111111111111", index + 1);
    Json tasks = Json::array();
    for (int t = 0; t < 4; ++t) {
        char taskId[37];
        // Row and task number together keep the ids distinct across the page: the first row's
        // first task ends in 000000000001, its last in 000000000004.
        std::snprintf(taskId, sizeof taskId, "%08x-2222-4222-8222-%012x", index + 1, t + 1);
        tasks.push_back(Json{{"id", taskId},
                             {"title", "Follow up with the vendor about the revised quote"},
                             {"description", "They promised numbers by Friday."},
                             {"priority", t % 2 ? "high" : "medium"},
                             {"order", t},
                             {"is_completed", t == 3},
                             {"added_to_todo_list", true},
                             {"scheduled_date", "2025-05-02T09:00:00Z"},
                             {"was_auto_added", true}});
    }
    // In nlohmann's brace notation a list becomes an object only when each entry is a pair led by
    // a string. So metadata turns into an object, while tags, three plain strings, turns into an
    // array. Keep that in mind when changing a list's entries. The timestamps differ in form on
    // purpose of coverage: one has a space and a short offset, others a T with Z or a full offset.
    return Json{
        {"id", id},
        {"user_id", "9b2c1f00-0000-4000-8000-000000000001"},
        {"project_id", "5a5a5a5a-0000-4000-8000-000000000001"},
        {"theme_id", nullptr},
        {"title", "Weekly planning with the design team"},
        {"timestamp", "2025-05-01 12:34:56.123456+00"},
        {"raw_content", std::string(1200, 'w')},
        {"all_raw_content", {std::string(1200, 'w')}},
        {"ai_summary", std::string(600, 's')},
        {"live_summary", nullptr},
        {"extracted_insights", {"Release next sprint", "Metrics matter", "Hire a second designer"}},
        {"generated_tasks", tasks},
        {"tags", {"planning", "design", "q2"}},
        {"mood", "focused"},
        {"chat_history",
         {Json{{"id", "cccccccc-0000-4000-8000-000000000001"},
               {"role", "user"},
               {"content", "What did we agree?"},
               {"timestamp", "2025-05-01T13:00:00Z"}},
          Json{{"id", "cccccccc-0000-4000-8000-000000000002"},
               {"role", "assistant"},
               {"content", "To ship the onboarding flow next sprint."},
               {"timestamp", "2025-05-01T13:00:04Z"}}}},
        {"conversation_messages", Json::array()},
        {"audio_url", "user/audio/1.m4a"},
        {"audio_duration", 182.5},
        {"processing_status", "completed"},
        {"source_type", "voice"},
        {"detected_language", "en"},
        {"translations", Json::object()},
        {"metadata",
         {{"capture_note", "from the train"},
          {"source", "app"},
          {"image_attachments", {{{"path", "user/images/a.png"}, {"uploaded_at", "2025-05-01T12:00:00Z"}}}}}},
        {"created_at", "2025-05-01T12:34:56.123456+00:00"},
        {"updated_at", "2025-05-01T13:10:00+00:00"},
        {"embedding", embedding},
    };
}

std::string pageText()
{
    Json page = Json::array();
    for (int i = 0; i < kRowsPerPage; ++i)
        page.push_back(row(i));
    // Written without whitespace, so the parsers spend their time on content alone. The result is
    // the same on each call, which gives the benchmarks below identical bytes.
    return page.dump();
}

// The bare parses of the same bytes: what decoding costs above them.
void parsePageWithSimdjson(benchmark::State &state)
{
    // simdjson may read a little past the end of its input, so it wants a padded copy. Making that
    // copy here keeps it out of the timing.
    const simdjson::padded_string body(pageText());
    // One parser serves all iterations and can reuse its buffers. An element points into the
    // parser's memory and is valid only until the next parse, so it must not be kept across
    // iterations.
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element page;
        if (parser.parse(body).get(page) != simdjson::SUCCESS)
            state.SkipWithError("simdjson refused the page");
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(parsePageWithSimdjson)->Unit(benchmark::kMillisecond);

void parsePageWithNlohmann(benchmark::State &state)
{
    const std::string body = pageText();
    for (auto _ : state) {
        // The document is destroyed within the iteration, so the time covers freeing the tree as
        // well as building it.
        const Json page = Json::parse(body);
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(parsePageWithNlohmann)->Unit(benchmark::kMillisecond);

// One row's embedding text alone: the largest part of a page.
void readEmbeddingTextOnly(benchmark::State &state)
{
    // Copied out of the temporary row before the loop, so that building the row and finding the
    // field aren't timed.
    const std::string text = row(3)["embedding"].get<std::string>();
    for (auto _ : state) {
        const QList<float> values = JournalEntryDB::readEmbeddingText(text);
        benchmark::DoNotOptimize(values);
    }
}
BENCHMARK(readEmbeddingTextOnly)->Unit(benchmark::kMicrosecond);

// From the response body to notes, as the note list's gateway decodes a page.
void decodePageOfNotes(benchmark::State &state)
{
    // The response is prepared once and only read in the loop, so each iteration starts from the
    // same undecoded bytes.
    BackendResponse response;
    response.status = 200;
    response.body = QByteArray::fromStdString(pageText());
    // The process's own sources, as the note list's gateway uses them.
    const Clock &clock = Clock::system();
    UuidSource &uuids = UuidSource::system();
    for (auto _ : state) {
        const QList<JournalEntry> notes = NoteRowGateway::notesOfPage(response, clock, uuids);
        benchmark::DoNotOptimize(notes);
    }
    state.SetItemsProcessed(state.iterations() * kRowsPerPage);
    // kIsRate divides the count by the measured time: 10 iterations taking 0.02 s make 500 rows
    // and 25,000 rows/s.
    state.counters["rows/s"] = benchmark::Counter(double(state.iterations() * kRowsPerPage), benchmark::Counter::kIsRate);
}
BENCHMARK(decodePageOfNotes)->Unit(benchmark::kMillisecond);

// The same through a parsed document and the row reader over it, for comparison.
void decodePageOfNotesThroughDocument(benchmark::State &state)
{
    const std::string body = pageText();
    const Clock &clock = Clock::system();
    UuidSource &uuids = UuidSource::system();
    for (auto _ : state) {
        // The parse belongs inside the loop: decodePageOfNotes also starts from bytes, and only so
        // can the two figures be compared.
        const Json page = Json::parse(body);
        QList<JournalEntry> notes;
        notes.reserve(kRowsPerPage);
        for (const Json &element : page)
            notes.append(JournalEntry::initFromRow(JournalEntryDB::read(element, clock, uuids), clock, uuids));
        benchmark::DoNotOptimize(notes);
    }
}
BENCHMARK(decodePageOfNotesThroughDocument)->Unit(benchmark::kMillisecond);

constexpr double kBudgetMilliseconds = 2.0;

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    BudgetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The name must match the registered function. The reporter's seconds become milliseconds
    // here, whatever unit a benchmark is displayed in.
    const double decode = reporter.seconds("decodePageOfNotes") * 1e3;
    // The lines below are read against the decoding time, so without it none of them is printed.
    if (decode < 0)
        return 0;
    std::printf("\nPage of %d rows: %.3f ms, %.2f of the %.0f ms budget\n", kRowsPerPage, decode,
                decode / kBudgetMilliseconds, kBudgetMilliseconds);
    // The check for a positive time also protects the division. A decode of 1.5 ms over a parse of
    // 0.5 ms prints a ratio of 3.00.
    if (const double simdjsonParse = reporter.seconds("parsePageWithSimdjson") * 1e3; simdjsonParse > 0)
        std::printf("Bare parse with simdjson: %.3f ms; decode/parse %.2f\n", simdjsonParse, decode / simdjsonParse);
    if (const double nlohmannParse = reporter.seconds("parsePageWithNlohmann") * 1e3; nlohmannParse > 0)
        std::printf("Bare parse with nlohmann: %.3f ms\n", nlohmannParse);
    if (const double old = reporter.seconds("decodePageOfNotesThroughDocument") * 1e3; old > 0)
        std::printf("Through a parsed document: %.3f ms\n", old);
    return 0;
}
