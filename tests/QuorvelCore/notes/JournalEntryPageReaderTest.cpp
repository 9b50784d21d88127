// The page reader against the reference it replaces: the general JSON parser and JournalEntryDB::read over
// its document, row by row. Rows, errors, logged lines and the identifiers made up must all agree.

#include "NoteRowFixtures.h"

#include "LogCapture.h"
#include "ManualClock.h"
#include "backend/BackendRequest.h"
#include "notes/JournalEntryDB.h"
#include "notes/JournalEntryPageReader.h"
#include "notes/NoteRowGateway.h"
#include "support/UuidSource.h"

#include <QtCore/QThread>

#include <bit>
#include <random>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The parts of a JsonDecodingError copied out of the exception, so that they outlive the catch
// block and two readings can be compared once both have ended.
struct DecodingError
{
    JsonDecodingErrorKind kind;
    QStringList path;
    QString description;
    QString sentence;

    // Compares all four members, so two errors that print the same sentence but carry different
    // paths still count as different.
    friend bool operator==(const DecodingError &, const DecodingError &) = default;
};

// Everything a reading shows: the rows (embeddings apart, as bit patterns so that nan and -0 count),
// the error, the log and where the identifier source stands afterwards.
struct Outcome
{
    // Stays true when a reading throws, because the assignment in outcomeOf is then never
    // completed. False therefore means only that the reader returned false for the body.
    bool read = true;
    QList<JournalEntryDB> rows;
    // One element per row, in row order. It is empty for a row without an embedding.
    std::vector<std::vector<quint32>> embeddings;
    // Set only when the reading threw; rows and embeddings then hold what was handed over before
    // the error.
    std::optional<DecodingError> error;
    QStringList log;
    QUuid nextId;
};

// Takes the row by value because it strips the embedding before storing it. Left in place,
// ordinary float comparison would call two equal nan values different and would let -0 pass for 0.
void keepRow(Outcome &outcome, JournalEntryDB row)
{
    std::vector<quint32> bits;
    if (row.embedding) {
        // The leading 1 marks presence. No embedding gives an empty list, an empty embedding gives
        // {1}, and [0.5] gives {1, 0x3F000000}.
        bits.push_back(1);
        for (const float value : *row.embedding)
            bits.push_back(std::bit_cast<quint32>(value));
    }
    outcome.embeddings.push_back(std::move(bits));
    row.embedding.reset();
    outcome.rows.append(std::move(row));
}

// Runs one reading with a clock and an identifier source of its own, so both readings start from
// the same state and neither can shift the other's identifiers. Only JsonDecodingError becomes
// part of the outcome; another exception leaves the function and fails the test.
template<typename Read>
Outcome outcomeOf(Read read)
{
    Outcome outcome;
    const ManualClock clock;
    SequentialUuidSource uuids;
    {
        LogCapture log;
        try {
            outcome.read = read(outcome, clock, uuids);
        } catch (const JsonDecodingError &error) {
            outcome.error = DecodingError{error.kind(), error.codingPath(), error.description(), error.sentence()};
        }
        // Read after the catch, so that lines logged before an error count too, and inside the
        // block, while the capture still exists.
        outcome.log = log.lines();
    }
    // Drawn after the reading has ended, whether by success or by error. Since the source counts
    // upwards, equal values here mean that both readings used up equally many identifiers.
    outcome.nextId = uuids.next();
    return outcome;
}

// Parses the whole text before the first row is read. Rows are kept one by one, so those ahead of
// a damaged element remain in the outcome when that element throws.
Outcome throughDocument(const std::string &body)
{
    return outcomeOf([&](Outcome &outcome, const Clock &clock, UuidSource &uuids) {
        for (const Json &element : Json::parse(body))
            keepRow(outcome, JournalEntryDB::read(element, clock, uuids));
        return true;
    });
}

// The view borrows the bytes of body, which must stay alive and unchanged until the reader
// returns. The reader's return value becomes Outcome::read.
Outcome throughPageReader(const std::string &body)
{
    return outcomeOf([&](Outcome &outcome, const Clock &clock, UuidSource &uuids) {
        return JournalEntryPageReader::read(QByteArrayView(body.data(), qsizetype(body.size())), clock, uuids,
                                            [&](JournalEntryDB row) { keepRow(outcome, std::move(row)); });
    });
}

// The callers loop over many bodies. A failed ASSERT leaves only this function, so the loop goes
// on with the next body, and the trace name tells which one failed.
void expectSameOutcome(const std::string &body, const std::string &name)
{
    SCOPED_TRACE(name);
    const Outcome reference = throughDocument(body);
    const Outcome paged = throughPageReader(body);
    // Checked first, since a body the reader declines would otherwise show up merely as missing
    // rows.
    ASSERT_TRUE(paged.read) << "left to the general parser";
    // Has to stop here on a mismatch, because the loop below indexes both lists by the reference's
    // size.
    ASSERT_EQ(paged.rows.size(), reference.rows.size());
    for (qsizetype i = 0; i < reference.rows.size(); ++i)
        EXPECT_TRUE(paged.rows.at(i) == reference.rows.at(i)) << "row " << i;
    EXPECT_EQ(paged.embeddings, reference.embeddings);
    EXPECT_EQ(paged.error.has_value(), reference.error.has_value());
    if (paged.error && reference.error) {
        // Compared on its own so that a failure prints both sentences; the comparison of the whole
        // error below reports only true or false.
        EXPECT_EQ(paged.error->sentence, reference.error->sentence);
        EXPECT_TRUE(*paged.error == *reference.error);
    }
    EXPECT_EQ(paged.log, reference.log);
    EXPECT_EQ(paged.nextId, reference.nextId);
}

std::string pageOf(const std::vector<Json> &rows)
{
    // Starts as an array rather than a default value, which would print as null, so an empty list
    // of rows gives [].
    Json page = Json::array();
    for (const Json &row : rows)
        page.push_back(row);
    return page.dump();
}

// Values every member is tried with: each JSON type, texts of every kind a member reads, damaged
// records and lists of them.
std::vector<Json> valuePool()
{
    // The number 18446744073709551615 is 2^64 - 1, which fits an unsigned 64-bit integer but not a
    // signed one. In the quoted lists, 1e39 lies beyond the largest float, about 3.4e38. Those
    // lists are strings, not arrays, so the pool holds both ways of writing a list.
    return {
        nullptr,
        true,
        0,
        -7,
        1.5,
        2.0,
        1e19,
        Json(std::uint64_t(18446744073709551615ULL)),
        "",
        "text",
        "AAAAAAAA-0000-4000-8000-0000000000A1",
        "2025-05-01 12:34:56+05",
        "[0.5, 1,abc,,2]",
        "[1e39, -0, nan, 0x1p3]",
        "[[ 1 , 2 5 ]]",
        Json::array(),
        Json::array({"a", "b"}),
        Json::array({"a", nullptr}),
        Json::array({1, 2.5, -3}),
        Json::array({1, "2"}),
        Json::object(),
        Json{{"de", "Hallo"}, {"fr", "Salut"}},
        Json{{"de", 1}},
        Json{{"source", "app"}, {"capture_note", "n"}},
        Json{{"last_error", 5}, {"capture_note", "n"}},
        Json{{"image_attachments", Json::array({Json{{"path", "p.png"}}})}, {"shared_url", "https://x"}},
        Json::array({Json{{"role", "user"}, {"content", "hi"}}}),
        Json::array({Json{{"role", "user"}}}),
        Json::array({Json{{"id", "dddddddd-0000-4000-8000-000000000001"}, {"role", "user"}, {"content", "c"},
                          {"timestamp", "2025-05-01T13:05:00Z"}, {"extracted_tasks", Json::array({"x"})}}}),
        Json::array({"Call the plumber", 42, Json{{"title", "T"}}, Json{{"priority", "low"}}}),
        Json::array({"{\"title\": \"From text\", \"order\": 2.5}"}),
    };
}

// Takes the names from the fixture row, so a member added there is tried without a change here,
// while one the fixture lacks is not. The list is built on the first call and lives until the
// program ends, which makes returning a reference possible.
const std::vector<std::string> &rowKeys()
{
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> names;
        const Json row = journalEntryRow();
        for (auto it = row.begin(); it != row.end(); ++it)
            names.push_back(it.key());
        return names;
    }();
    return keys;
}

} // namespace

TEST(JournalEntryPageReaderTest, FixtureRowsReadAsTheDocumentReaderReadsThem)
{
    std::vector<Json> rows;
    // The second argument is 1536 for the first row and then 8, 16, 24, 32 and 40.
    for (int i = 0; i < 6; ++i)
        rows.push_back(journalEntryRow(i, i == 0 ? 1536 : 8 * i));
    Json asNumbers = journalEntryRow(7);
    // Whole numbers and fractions are mixed on purpose: dump writes 1 and 3 without a decimal
    // point and -2.25e-3 as -0.00225, so both number forms occur in one list.
    asNumbers["embedding"] = Json::array({0.5, 1, -2.25e-3, 3});
    rows.push_back(asNumbers);
    expectSameOutcome(pageOf(rows), "fixture page");
    expectSameOutcome("[]", "empty page");
}

// Every member of the row, one at a time, removed or set to each value of the pool: the same row, or
// the same error with the same path.
TEST(JournalEntryPageReaderTest, EachMemberWithEachValueGivesTheSameRowOrTheSameError)
{
    const std::vector<Json> pool = valuePool();
    for (const std::string &key : rowKeys()) {
        Json without = journalEntryRow();
        without.erase(key);
        expectSameOutcome(pageOf({without}), key + " removed");
        for (const Json &value : pool) {
            // Starts from a fresh row for each value, so damage never adds up and a difference can
            // be traced to one member and one value.
            Json row = journalEntryRow();
            row[key] = value;
            expectSameOutcome(pageOf({row}), key + " = " + value.dump());
        }
    }
}

// Pages of rows damaged in several places at once, tasks and metadata included.
TEST(JournalEntryPageReaderTest, RandomlyDamagedPagesGiveTheSameRowsOrTheSameError)
{
    const std::vector<Json> pool = valuePool();
    const std::vector<std::string> &keys = rowKeys();
    // The fixed seed makes a run repeatable, so a failing page number names the same page next
    // time. Adding, removing or reordering a draw changes the pages that follow.
    std::mt19937 random(20260517);
    // Returns an index from 0 to count - 1. The count must be at least 1, because 0 - 1 would wrap
    // round to the largest size.
    auto pick = [&random](std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); };
    const std::vector<std::string> taskKeys{"id", "project_id", "title", "description", "priority", "order",
                                            "is_completed", "completed_at", "scheduled_date", "was_auto_added"};
    const std::vector<std::string> metadataKeys{"last_error", "link_extraction", "capture_note", "image_attachments",
                                                "link_attachments", "document_attachments", "shared_url", "source"};
    for (int page = 0; page < 120; ++page) {
        std::vector<Json> rows;
        const std::size_t rowCount = 1 + pick(6);
        for (std::size_t r = 0; r < rowCount; ++r) {
            Json row = journalEntryRow(int(r), int(pick(40)));
            // Gives 0 to 4 changes, so undamaged rows stand among damaged ones. Changes to one row
            // build on each other.
            const std::size_t changes = pick(5);
            for (std::size_t c = 0; c < changes; ++c) {
                const std::string &key = keys[pick(keys.size())];
                const Json &value = pool[pick(pool.size())];
                // The key and the value are drawn before this choice in every case, although the
                // cases for tasks and metadata pick their own key.
                switch (pick(4)) {
                case 0:
                    row.erase(key);
                    break;
                case 1:
                    // Inside a task: the damage the model writes.
                    if (Json &tasks = row["generated_tasks"]; tasks.is_array() && !tasks.empty()) {
                        // The list may by now be one from the pool, with plain strings or numbers
                        // in it. Subscripting those by name would throw, so only objects are
                        // changed.
                        if (Json &task = tasks[pick(tasks.size())]; task.is_object())
                            task[taskKeys[pick(taskKeys.size())]] = value;
                    }
                    break;
                case 2:
                    // Asking for a member that an earlier change erased puts it back as null; the
                    // object check then leaves it at that.
                    if (Json &metadata = row["metadata"]; metadata.is_object())
                        metadata[metadataKeys[pick(metadataKeys.size())]] = value;
                    break;
                default:
                    row[key] = value;
                }
            }
            rows.push_back(row);
        }
        expectSameOutcome(pageOf(rows), "page " + std::to_string(page));
    }
}

// Texts no JSON value can print: repeated keys, escaped keys, negative zero, integer forms.
TEST(JournalEntryPageReaderTest, RawTextsReadAsTheGeneralParserReadsThem)
{
    std::string fixture = journalEntryRow().dump();
    // Drops the closing brace so that each case can append raw members and close the object
    // itself. A Json object could not carry them, as it holds a key only once.
    fixture.pop_back();
    const std::vector<std::pair<std::string, std::string>> cases{
        {"repeated keys", fixture + R"(,"title":"Second title","id":"BBBBBBBB-0000-4000-8000-0000000000B2"})"},
        {"repeated map keys", fixture + R"(,"translations":{"de":"eins","de":"zwei"}})"},
        {"escaped key", fixture + R"(,"\u0074itle":"Escaped \u00e9 \ud83d\ude00"})"},
        {"negative zero", fixture + R"(,"audio_duration":-0,"embedding":[-0,0.0,-0.0,1E2]})"},
        {"whole numbers", fixture + R"(,"audio_summary_duration":18446744073709551615,"embedding":[9223372036854775807]})"},
        {"white space", "\n [ " + fixture + "} ] \t"},
    };
    for (const auto &[name, body] : cases)
        expectSameOutcome("[" + body + "]", name);
}

TEST(JournalEntryPageReaderTest, LeavesOtherBodiesToTheGeneralParser)
{
    const ManualClock clock;
    SequentialUuidSource uuids;
    // Balanced and valid JSON, so depth alone sets this body apart from the ones that are read.
    const std::string deep = std::string(1100, '[') + std::string(1100, ']');
    for (const std::string &body : {std::string(journalEntryRow().dump()), std::string("[1e999]"), std::string("[1,"),
                                   std::string(""), std::string("[99999999999999999999999]"), deep}) {
        int rows = 0;
        EXPECT_FALSE(JournalEntryPageReader::read(QByteArrayView(body.data(), qsizetype(body.size())), clock, uuids,
                                                  [&rows](JournalEntryDB) { ++rows; }))
            << body.substr(0, 40);
        // A declined body must not have handed over a row, or a caller turning to the general
        // parser afterwards would receive it twice.
        EXPECT_EQ(rows, 0);
    }
}

// The gateway's page decoding against converting row after row, as it did: the notes made up of the
// rows, with the identifiers chat messages without one receive.
TEST(JournalEntryPageReaderTest, GatewayPageDecodingMatchesConvertingRowAfterRow)
{
    std::vector<Json> rows;
    for (int i = 0; i < 50; ++i)
        rows.push_back(journalEntryRow(i, 64));
    const std::string body = pageOf(rows);
    BackendResponse response;
    response.status = 200;
    response.body = QByteArray::fromStdString(body);

    const ManualClock clock;
    // Two sources that start alike, one for each way, so that neither uses up the other's
    // identifiers.
    SequentialUuidSource pageUuids;
    SequentialUuidSource rowUuids;
    const QList<JournalEntry> paged = NoteRowGateway::notesOfPage(response, clock, pageUuids);
    // Each row is read and converted before the next one is touched, with one source serving both
    // steps. Page decoding has to draw in this same order, or the identifiers would land on other
    // messages.
    QList<JournalEntry> rowByRow;
    for (const Json &row : Json::parse(body))
        rowByRow.append(JournalEntry::initFromRow(JournalEntryDB::read(row, clock, rowUuids), clock, rowUuids));

    ASSERT_EQ(paged.size(), rowByRow.size());
    // Compared as written JSON, because equality of notes looks only at the identifier and the
    // update time and would miss a difference elsewhere.
    for (qsizetype i = 0; i < paged.size(); ++i)
        EXPECT_EQ(paged.at(i).toJson().dump(), rowByRow.at(i).toJson().dump()) << "note " << i;
    EXPECT_EQ(pageUuids.next(), rowUuids.next());

    // A body the page reader leaves alone still fails as before.
    response.body = QByteArrayLiteral("{\"id\": 1}");
    EXPECT_THROW(NoteRowGateway::notesOfPage(response, clock, pageUuids), JsonDecodingError);
}
