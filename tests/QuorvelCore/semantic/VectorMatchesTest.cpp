/*
 * Drives the embedding client through scripted backend replies and checks both the requests it
 * sends and the values it hands back. A search takes two calls in turn: the text goes to the
 * embeddings path, then the vector from that answer goes to a match procedure whose rows are
 * decoded. The batch tests answer each text with its position as the vector and step a virtual
 * clock by hand, so the pause between batches is measured without real waiting. Replies have to be
 * registered before the call that needs them, and log lines are part of the checked behaviour.
 */
#include "SemanticFixture.h"

#include "LogCapture.h"
#include "support/JsonDecodingError.h"
#include "support/UuidText.h"
#include "EventWait.h"

#include <QtTest/QTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

const QUuid matchNoteOne = QUuid::fromString(u"11111111-0000-4000-8000-000000000001");

// The braces around the single tag make a JSON array of one string. The summary is present but
// null, which has to read as "no summary" and not as a bad row.
nlohmann::ordered_json matchEntryRow(const char *timestamp)
{
    return {{"id", lowerText(matchNoteOne).toStdString()},
            {"raw_content", "Long walk"},
            {"ai_summary", nullptr},
            {"timestamp", timestamp},
            {"tags", {"health"}},
            {"similarity", 0.81}};
}

// A summary left out stays nullopt, which is different from an empty string: the search by note
// and the embedding text both depend on whether a summary is present.
JournalEntry matchNote(const QUuid &id, QString raw, std::optional<QString> summary = std::nullopt)
{
    JournalEntry note;
    note.id = id;
    note.rawContent = std::move(raw);
    note.aiSummary = std::move(summary);
    return note;
}

class VectorMatchesTest : public SemanticTest
{
protected:
    // Both numbers are exact in binary, so they appear as 0.5 and 0.25 when a request body is
    // compared character by character.
    VectorMatchesTest() { embedEveryTextAs({0.5f, 0.25f}); }
};

TEST_F(VectorMatchesTest, NoteMatchesSendTheVectorAndReadEveryTimestampForm)
{
    backend.on("POST", matchEntriesPath,
               ScriptedReply::json(200, Json::array({matchEntryRow("2025-03-01T09:30:00Z"),
                                                     matchEntryRow("2025-03-01T09:30:00.123456+00:00"),
                                                     matchEntryRow("2025-03-01 09:30:00+01"),
                                                     matchEntryRow("2025-03-01T09:30:00"),
                                                     matchEntryRow("last week")})));
    // The capture has to exist before the search runs, or the lines checked at the end would be
    // missed.
    LogCapture logs;

    const QList<SimilarEntry> matches = runTask(embeddings.findSimilarEntries(u"ten chars!"_s, 5, 0.3f));

    ASSERT_EQ(matches.size(), 5);
    const QDateTime nineThirty(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC);
    // The five results keep the order of the rows. Microseconds are cut to milliseconds (.123456
    // gives 123), and 09:30 at +01 is 08:30 UTC, hence the 3600 seconds taken off.
    EXPECT_EQ(matches.at(0).timestamp, nineThirty);
    EXPECT_EQ(matches.at(1).timestamp, nineThirty.addMSecs(123));
    EXPECT_EQ(matches.at(2).timestamp, nineThirty.addSecs(-3600));
    // Without a zone the time cannot be placed: the row-date reader gives up on it.
    EXPECT_EQ(matches.at(3).timestamp, clock.now());
    // Text that is no date does not fail the search either; the row gets the current time. Exact
    // equality works because the virtual clock stands still during the test.
    EXPECT_EQ(matches.at(4).timestamp, clock.now());
    EXPECT_EQ(matches.first().id, matchNoteOne);
    EXPECT_FALSE(matches.first().aiSummary);
    EXPECT_EQ(matches.first().tags, QStringList{u"health"_s});
    EXPECT_FLOAT_EQ(matches.first().similarity, 0.81f);
    // The threshold 0.3f must be written as 0.3. Widened plainly to double it would print as
    // roughly 0.3000000119 and the comparison of the whole body would fail.
    const QList<RecordedRequest> calls = backend.requestsTo("POST", matchEntriesPath);
    ASSERT_EQ(calls.size(), 1);
    // No user id: which rows a caller may match is the backend's decision.
    EXPECT_EQ(calls.first().body, R"({"query_embedding":[0.5,0.25],"match_threshold":0.3,"match_count":5})");
    // The log gives the length of the query, ten characters here, and not its text.
    EXPECT_TRUE(logs.lines().contains(u"🔍 Searching for entries similar to a query of <10 chars>"_s));
    EXPECT_TRUE(logs.lines().contains(u"✅ Found 5 similar entries"_s));
}

// An unreadable timestamp is tolerated, but a missing tag list or an id that is no UUID is an
// error for the whole call.
TEST_F(VectorMatchesTest, ARowThatDoesNotReadFailsTheWholeNoteSearch)
{
    Json noTags = matchEntryRow("2025-03-01T09:30:00Z");
    noTags.erase("tags");
    Json badId = matchEntryRow("2025-03-01T09:30:00Z");
    badId["id"] = "note-1";
    for (const Json &bad : {noTags, badId}) {
        // The valid row in front does not rescue the result: the caller gets the error and no
        // partial list.
        backend.on("POST", matchEntriesPath,
                   ScriptedReply::json(200, Json::array({matchEntryRow("2025-03-01T09:30:00Z"), bad})));
        EXPECT_TRUE(errorOf<JsonDecodingError>(embeddings.findSimilarEntries(u"walk"_s, 5)));
    }
}

TEST_F(VectorMatchesTest, ANoteIsSearchedByItsSummaryEvenAnEmptyOne)
{
    backend.on("POST", matchEntriesPath, ScriptedReply::json(200, Json::array()));
    runTask(embeddings.findSimilarEntriesForEntry(matchNote(matchNoteOne, u"raw"_s, u""_s), 3));
    runTask(embeddings.findSimilarEntriesForEntry(matchNote(matchNoteOne, u"raw"_s), 3));
    const QList<RecordedRequest> asked = backend.requestsTo("POST", embeddingsPath);
    ASSERT_EQ(asked.size(), 2);
    // A single search sends its text as a bare JSON string, not as an array. The first note has an
    // empty summary and sends that; the second has none and falls back to its raw content.
    EXPECT_EQ(asked.at(0).json()["input"], "");
    EXPECT_EQ(asked.at(1).json()["input"], "raw");
}

// Passages are more lenient than notes: an id that does not parse is replaced by a new one instead
// of failing the search.
TEST_F(VectorMatchesTest, PassagesKeepValidIdsAndGetFreshOnesForOthers)
{
    const Json rows = Json::array({{{"id", "22222222-0000-4000-8000-000000000002"},
                                    {"document_id", "not-a-uuid"},
                                    {"file_name", "plan.pdf"},
                                    {"content", "Section one"},
                                    {"chunk_index", 3},
                                    {"similarity", 0.5}}});
    backend.on("POST", matchChunksPath, ScriptedReply::json(200, rows));

    // The same search runs twice to compare the replaced ids. They differ between calls, so a
    // replaced document id cannot serve as a lasting key.
    const QList<SimilarDocumentChunk> first = runTask(embeddings.searchDocuments(u"plan"_s, 4));
    const QList<SimilarDocumentChunk> second = runTask(embeddings.searchDocuments(u"plan"_s, 4));

    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first.first().id, QUuid::fromString(u"22222222-0000-4000-8000-000000000002"));
    EXPECT_FALSE(first.first().documentId.isNull());
    EXPECT_NE(first.first().documentId, second.first().documentId);
    EXPECT_EQ(first.first().fileName, u"plan.pdf"_s);
    EXPECT_EQ(first.first().chunkIndex, 3);
}

// The two halves fail differently. A 404 from the passage procedure leaves an empty passage list
// and a log line, while a failure of the note search fails the whole call.
TEST_F(VectorMatchesTest, CombinedSearchRunsBothAndSurvivesAMissingPassageProcedure)
{
    backend.on("POST", matchEntriesPath, ScriptedReply::json(200, Json::array({matchEntryRow("2025-03-01T09:30:00Z")})));
    backend.on("POST", matchChunksPath,
               ScriptedReply::json(404, {{"code", "PGRST202"}, {"message", "Could not find the function"}}));
    LogCapture logs;

    const CombinedSearchResult result = runTask(embeddings.combinedSearch(u"walk"_s, 5, 0.3f));

    EXPECT_EQ(result.entries.size(), 1);
    EXPECT_TRUE(result.documentChunks.isEmpty());
    EXPECT_EQ(result.totalCount(), 1);
    EXPECT_FALSE(result.isEmpty());
    // Each search made its own query vector.
    EXPECT_EQ(backend.requestsTo("POST", embeddingsPath).size(), 2);
    EXPECT_TRUE(logs.contains(u"⚠️ Document search not available: "_s));

    // Signed out: the note search cannot make its vector, so the whole search fails.
    runTask(client.auth().signOut());
    EXPECT_THROW(runTask(embeddings.combinedSearch(u"walk"_s, 5)), std::exception);
    // The busy flag has to drop on the failing path too, not just after a result.
    EXPECT_FALSE(embeddings.isProcessing());
}

// The raw text goes in untouched, double space and trailing newline included, so that newline plus
// the blank-line separator gives three in a row. Sections without content leave no heading behind,
// as the plain note shows.
TEST(EntryEmbeddingText, SingleNoteTextCarriesSummaryInsightsAndTagsBatchTextOnlyTheSummary)
{
    JournalEntry note = matchNote(matchNoteOne, u"Ran  5k\n"_s, u"Exercise"_s);
    note.extractedInsights = {u"steady"_s, u"early"_s};
    note.tags = {u"health"_s, u"run"_s};
    EXPECT_EQ(EmbeddingService::entryEmbeddingText(note),
              u"Ran  5k\n\n\nSummary: Exercise\n\nInsights: steady | early\n\nTags: health, run"_s);
    EXPECT_EQ(EmbeddingService::batchEntryEmbeddingText(note), u"Ran  5k\n\n\nSummary: Exercise"_s);
    EXPECT_EQ(EmbeddingService::entryEmbeddingText(matchNote(matchNoteOne, u"plain"_s)), u"plain"_s);
}

class NoteBatchEmbeddingTest : public SemanticTest
{
protected:
    // Text i of a batch gets the vector {i}.
    NoteBatchEmbeddingTest()
    {
        // Numbering restarts with each request, so a vector tells the place within its batch: the
        // note at index 249 is text 49 of the third batch and gets {49}.
        backend.on("POST", embeddingsPath, [](const RecordedRequest &request) {
            QList<QList<float>> vectors;
            for (std::size_t i = 0; i < request.json()["input"].size(); ++i)
                vectors.append(QList<float>{float(i)});
            return ScriptedReply::json(200, embeddingAnswer(vectors));
        });
    }

    // Ids are built from the index, padded to twelve digits, so calling this again gives the same
    // ids and a test can look up a note without keeping the list.
    QList<JournalEntry> notes(int count) const
    {
        QList<JournalEntry> list;
        for (int i = 0; i < count; ++i)
            list.append(matchNote(QUuid::fromString(u"00000000-0000-4000-8000-%1"_s.arg(i, 12, 10, QLatin1Char('0'))),
                                  u"note %1"_s.arg(i)));
        return list;
    }

    // Runs the batches, letting virtual time pass only at the pauses; answers the batch sizes seen
    // before each pause.
    QList<qsizetype> runWithPauses(QList<JournalEntry> entries, QHash<QUuid, QList<float>> *vectors)
    {
        LogCapture logs;
        const auto progressLines = [&logs] {
            const QStringList lines = logs.lines();
            return std::count_if(lines.begin(), lines.end(),
                                 [](const QString &line) { return line.startsWith(u"✅ Processed batch: "_s); });
        };
        // Shared ownership lets the coroutine still write its outcome if this function leaves
        // before it has finished.
        auto outcome = std::make_shared<TaskOutcome>();
        auto result = std::make_shared<QHash<QUuid, QList<float>>>();
        QCoro::Task<> running = collect(embeddings.generateEmbeddingsForEntries(std::move(entries)), result, outcome);
        // Its size doubles as the number of pauses already handled. A further progress line means
        // one more batch has ended.
        QList<qsizetype> pausedAfter;
        // After a batch's progress line the operation either ended or sleeps on the clock.
        while (test::waitUntil([&] { return outcome->done || progressLines() > pausedAfter.size(); }, 10000)
               && !outcome->done) {
            // The count is of requests so far, not of texts: 250 notes give 1 at the first pause
            // and 2 at the second.
            const qsizetype sent = backend.requestsTo("POST", embeddingsPath).size();
            pausedAfter.append(sent);
            clock.advance(std::chrono::milliseconds(99));
            // Gives anything woken at 99 ms the chance to run, so an early request would show in
            // the count below. The last millisecond then ends the pause.
            QCoreApplication::processEvents();
            EXPECT_EQ(backend.requestsTo("POST", embeddingsPath).size(), sent) << "the pause is 100 ms";
            clock.advance(std::chrono::milliseconds(1));
        }
        // The loop also ends when the wait times out, and this tells that case from a finished
        // run.
        EXPECT_TRUE(outcome->done);
        if (outcome->error)
            std::rethrow_exception(outcome->error);
        *vectors = *result;
        return pausedAfter;
    }

    // The arguments are taken by value because the coroutine frame has to keep them alive across
    // the suspension.
    static QCoro::Task<> collect(QCoro::Task<QHash<QUuid, QList<float>>> task,
                                 std::shared_ptr<QHash<QUuid, QList<float>>> result, std::shared_ptr<TaskOutcome> outcome)
    {
        try {
            *result = co_await std::move(task);
        } catch (...) {
            outcome->error = std::current_exception();
        }
        // Set last, after the result or the error is stored, since the waiting loop stops as soon
        // as it sees this flag.
        outcome->done = true;
    }
};

TEST_F(NoteBatchEmbeddingTest, SendsBatchesOfAHundredAndPausesAfterEachFullOne)
{
    // With 200 notes the second batch is full, so a pause follows it although nothing is left to
    // send. With none there is no request, yet the opening and closing log lines still appear.
    const struct
    {
        int notes;
        QList<qsizetype> inputs;
        QList<qsizetype> pausedAfter;
        QStringList progress;
    } cases[] = {
        {250, {100, 100, 50}, {1, 2}, {u"100/250"_s, u"200/250"_s, u"250/250"_s}},
        {200, {100, 100}, {1, 2}, {u"100/200"_s, u"200/200"_s}},
        {0, {}, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.notes);
        // Request counts are cumulative, so each case has to start from zero.
        backend.clearRequests();
        LogCapture logs;
        QHash<QUuid, QList<float>> vectors;
        EXPECT_EQ(runWithPauses(notes(c.notes), &vectors), c.pausedAfter);
        // For 250 notes this expects {49}. For none, value(-1) yields a default note whose id is
        // not in the map, and the lookup gives an empty list.
        EXPECT_EQ(vectors.value(notes(c.notes).value(c.notes - 1).id), c.notes ? QList<float>{float((c.notes - 1) % 100)} : QList<float>{});
        EXPECT_EQ(vectors.size(), c.notes);
        QList<qsizetype> inputs;
        for (const RecordedRequest &request : backend.requestsTo("POST", embeddingsPath))
            inputs.append(qsizetype(request.json()["input"].size()));
        EXPECT_EQ(inputs, c.inputs);
        QStringList progress;
        for (const QString &line : logs.lines()) {
            if (line.startsWith(u"✅ Processed batch: "_s))
                progress.append(line.mid(QStringLiteral("✅ Processed batch: ").size()));
        }
        EXPECT_EQ(progress, c.progress);
        EXPECT_TRUE(logs.lines().contains(u"📊 Generating embeddings for %1 entries..."_s.arg(c.notes)));
        EXPECT_TRUE(logs.lines().contains(u"✅ Generated embeddings for all %1 entries"_s.arg(c.notes)));
    }
}

// Both copies are sent and get {0} and {1}. They share one id, so the map holds one entry and the
// later vector overwrites the earlier.
TEST_F(NoteBatchEmbeddingTest, ARepeatedNoteKeepsTheVectorOfItsLaterPlace)
{
    QList<JournalEntry> twice = notes(1);
    twice.append(twice.first());
    QHash<QUuid, QList<float>> vectors;
    runWithPauses(twice, &vectors);
    ASSERT_EQ(vectors.size(), 1);
    EXPECT_EQ(vectors.value(twice.first().id), QList<float>{1.0f});
}

} // namespace
} // namespace quorvel::test
