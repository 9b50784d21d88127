/*
 * Checks how a note's database row is decoded from JSON and encoded again. Most tests take the
 * shared fixture row, change or remove one key, decode it and look at the field concerned. Damage
 * ends in one of three ways here: the read fails with a decoding error, a field falls back to a
 * default, or a bad element is dropped while the rest stays. Embedding text gets the closest look,
 * with readCLocaleFloat as the reference and results compared bit by bit. Values the reader must
 * make up come from the fixture's clock and id source, so the tests can predict them.
 */
#include "MutationTable.h"
#include "NoteRowFixtures.h"

#include "LogCapture.h"
#include "ManualClock.h"
#include "notes/JournalEntryDB.h"
#include "support/TextRules.h"
#include "support/UuidSource.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <cstdio>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

class JournalEntryDBTest : public ::testing::Test
{
protected:
    JournalEntryDB read(const Json &json) { return JournalEntryDB::read(json, clock, uuids); }
    // Assignment through the key replaces a value or adds a missing one, so the same helper serves
    // for keys the fixture row lacks. The change is made on a local copy, and the rest of the row
    // stays valid, so a surprising result can be put down to this key.
    JournalEntryDB readChanged(const std::string &key, const Json &value)
    {
        Json json = journalEntryRow();
        json[key] = value;
        return read(json);
    }
    // A missing key and a key holding null are different inputs to the decoder: the mutation table
    // expects keyNotFound for one and valueNotFound for the other. Tests of defaults therefore use
    // this next to readChanged with null.
    JournalEntryDB readWithout(const std::string &key)
    {
        Json json = journalEntryRow();
        json.erase(key);
        return read(json);
    }

    ManualClock clock;
    // Sequential rather than random, so that a second source started afresh gives the same ids in
    // the same order.
    SequentialUuidSource uuids;
};

TEST_F(JournalEntryDBTest, FixtureDecodesWithFlattenedMetadata)
{
    const JournalEntryDB row = read(journalEntryRow());
    EXPECT_EQ(row.generated_tasks.size(), 3);
    EXPECT_EQ(row.generated_tasks.at(2).title, QStringLiteral("Book the retro room"));
    EXPECT_EQ(row.chat_history.size(), 2);
    EXPECT_EQ(row.conversation_messages.size(), 1);
    // capture_note and metadata_source are plain members of the row, though the JSON nests them
    // under the metadata key as capture_note and source.
    EXPECT_EQ(row.capture_note, QStringLiteral("from the train"));
    EXPECT_EQ(row.metadata_source, QStringLiteral("share_extension"));
    EXPECT_EQ(row.image_attachments.size(), 1);
    EXPECT_TRUE(row.link_attachments.isEmpty());
    ASSERT_TRUE(row.link_extraction);
    EXPECT_EQ(row.link_extraction->kind, QStringLiteral("website"));
    ASSERT_TRUE(row.embedding);
    EXPECT_EQ(row.embedding->size(), 8);
    EXPECT_EQ(row.translations->value(QStringLiteral("de")), QStringLiteral("Wir haben vereinbart..."));
}

TEST_F(JournalEntryDBTest, JsonCoderMakesUpMissingValuesFromTheCallersSources)
{
    // A bare task title has neither id nor date, so the reader must make both up.
    Json json = journalEntryRow();
    json["generated_tasks"] = Json::array({"Call the plumber"});
    clock.advanceTo(QDateTime(QDate(2026, 4, 7), QTime(8, 15), Qt::UTC));
    const JsonOptions options = JsonOptions{}.withSources(clock, uuids);
    // Runs in step with the fixture's source: each next() below must match one id made up by the
    // reader, in the same order. An extra decode of an idless task in between would shift all
    // later comparisons.
    SequentialUuidSource expected;

    const JournalEntryDB direct = JournalEntryDB::fromJson(json, options);
    ASSERT_EQ(direct.generated_tasks.size(), 1);
    EXPECT_EQ(QUuid::fromString(direct.generated_tasks.front().id), expected.next());
    EXPECT_EQ(direct.generated_tasks.front().scheduled_date, QStringLiteral("2026-04-07T08:15:00Z"));

    // The sources travel through the coder of a list of rows as well.
    clock.advanceTo(QDateTime(QDate(2026, 4, 8), QTime(10, 0), Qt::UTC));
    // The options were built before the clock moved, yet the new time is expected, so they must
    // refer to the live clock and not hold a time taken when they were made.
    const QList<JournalEntryDB> rows = decodeJsonValue<QList<JournalEntryDB>>(Json::array({json}), options);
    ASSERT_EQ(rows.size(), 1);
    ASSERT_EQ(rows.front().generated_tasks.size(), 1);
    EXPECT_EQ(QUuid::fromString(rows.front().generated_tasks.front().id), expected.next());
    EXPECT_EQ(rows.front().generated_tasks.front().scheduled_date, QStringLiteral("2026-04-08T10:00:00Z"));

    // A task decoded by itself, outside a row, takes the third id of the same sequence, and the
    // time is still that of the last advance.
    const JournalTaskDTO task = decodeJsonValue<JournalTaskDTO>(Json("Water the plants"), options);
    EXPECT_EQ(QUuid::fromString(task.id), expected.next());
    EXPECT_EQ(task.scheduled_date, QStringLiteral("2026-04-08T10:00:00Z"));
}

TEST_F(JournalEntryDBTest, RowMutations)
{
    using K = JsonDecodingErrorKind;
    // The flag says whether the row still decodes, and the kind names the error if it does not.
    // Note the line between type and content: processing_status may be an unknown word but not a
    // number, while a numeric handoff_brief or a metadata value of the wrong type is tolerated.
    expectMutations(journalEntryRow(),
                    {
                        {"missing id", removeKey("id"), false, K::keyNotFound},
                        {"bad id", setKey("id", "1234"), false, K::dataCorrupted},
                        {"null user_id", setKey("user_id", nullptr), false, K::valueNotFound},
                        {"missing created_at", removeKey("created_at"), false, K::keyNotFound},
                        {"numeric title", setKey("title", 5), false, K::typeMismatch},
                        {"tags not a list", setKey("tags", "a,b"), false, K::typeMismatch},
                        {"generated_tasks not a list", setKey("generated_tasks", "x"), false, K::typeMismatch},
                        {"bad project_id", setKey("project_id", "nope"), false, K::dataCorrupted},
                        {"numeric processing_status", setKey("processing_status", 1), false, K::typeMismatch},
                        {"unknown processing_status", setKey("processing_status", "Processing"), true},
                        {"unknown mood", setKey("mood", "grumpy"), true},
                        {"numeric handoff_brief", setKey("handoff_brief", 3), true},
                        {"metadata is text", setKey("metadata", "x"), true},
                        {"extra key", setKey("extra", 1), true},
                        {"missing extracted_insights", removeKey("extracted_insights"), true},
                    },
                    [this](const Json &json) { return read(json); });
}

TEST_F(JournalEntryDBTest, TolerantListsFallBackToTheirDefaults)
{
    // Null, a wrong type and an empty list all end in a list of one element, the row's own
    // raw_content, so the result is not empty even when the stored list is.
    for (const Json &value : {Json(nullptr), Json("text"), Json::array()}) {
        const JournalEntryDB row = readChanged("all_raw_content", value);
        EXPECT_EQ(row.all_raw_content, QStringList{row.raw_content}) << value.dump();
    }
    EXPECT_EQ(readWithout("all_raw_content").all_raw_content.size(), 1);

    Json badChat = journalEntryRow()["chat_history"];
    // A single message with a numeric role empties the whole chat, valid messages included.
    // Generated tasks behave differently and lose just the bad element.
    badChat.push_back(Json{{"role", 7}, {"content", "x"}});
    EXPECT_TRUE(readChanged("chat_history", badChat).chat_history.isEmpty());
    EXPECT_TRUE(readWithout("chat_history").chat_history.isEmpty());
    Json badTurn = journalEntryRow()["conversation_messages"];
    badTurn[0].erase("extracted_tasks");
    EXPECT_TRUE(readChanged("conversation_messages", badTurn).conversation_messages.isEmpty());

    using Translations = QMap<QString, QString>;
    // The last value has one good and one bad entry, and the good one is lost too. The expected
    // result is a map that is present but empty; an absent optional would not compare equal to it.
    for (const Json &value : {Json(nullptr), Json::object(), Json{{"de", "x"}, {"fr", 2}}})
        EXPECT_EQ(readChanged("translations", value).translations, Translations()) << value.dump();
    EXPECT_EQ(readWithout("translations").translations, Translations());
}

TEST_F(JournalEntryDBTest, EmbeddingReadsNumbersOrText)
{
    struct Case
    {
        const char *name;
        Json value;
        std::optional<QList<float>> expected;
    };
    // An empty list and nullopt mean different things: "[]" is a vector without numbers, while
    // null, a boolean or a JSON list with a text element gives no embedding at all. In the text
    // form a bad piece is just skipped, so "[0.5, 1,abc,,2]" keeps 0.5, 1 and 2.
    const std::vector<Case> cases{
        {"numbers", Json::array({0.5, 1}), QList<float>{0.5f, 1.0f}},
        {"text with junk", "[0.5, 1,abc,,2]", QList<float>{0.5f, 1.0f, 2.0f}},
        {"empty text list", "[]", QList<float>{}},
        {"nested brackets and exponent", "[[1e-3, -2]]", QList<float>{0.001f, -2.0f}},
        {"tab-led piece skipped", "[\t1, 2]", QList<float>{2.0f}},
        {"null", nullptr, std::nullopt},
        {"boolean", true, std::nullopt},
        {"list of text", Json::array({"1"}), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readChanged("embedding", c.value).embedding, c.expected) << c.name;
    EXPECT_EQ(readWithout("embedding").embedding, std::nullopt);
}

namespace {

// Bit patterns, so that nan and the sign of zero count too.
std::vector<quint32> embeddingBits(const QList<float> &values)
{
    std::vector<quint32> bits;
    for (const float value : values)
        bits.push_back(std::bit_cast<quint32>(value));
    return bits;
}

} // namespace

TEST_F(JournalEntryDBTest, EmbeddingTextPiecesReadAsTheCLibraryReadsThem)
{
    // The pieces with a zero byte pass their length, since the text would otherwise end at that
    // byte, and "\0" "1" is split so that the 1 does not join the octal escape.
    // 1.000000059604644775390625001 lies just above the midpoint of 1 and the next float: reading
    // it as a double first would land on the midpoint and round down to 1, where a direct read
    // rounds up.
    const std::vector<std::string> pieces{
        "0.5", "-0.12345678", "1e-3", "1E+05", "+1.5", ".5", "5.", "-.5", "-0", "0x1p3", "0X1.8P1",
        "inf", "-INFINITY", "nan", "-nan", "nan(123)", "1e39", "-1e39", "1e-50", "1e-40", "1.4e-45",
        "3.4028235e38", "3.4028236e38", "1.00000005960464477539", "1.000000059604644775390625001",
        "0.1000000000000000000000000000000000000000001", "00012.5000",
        "1e", ".", "-", "+", "e5", "1..2", "1-2", "1,5", "1 5", " 7 ", "\t1", "1\t", "\n1", "\r1", "1\n",
        std::string("\0" "1", 2), std::string("1\0", 2), "é", "1é", "١", "0.5f", "1_000", "true",
    };
    for (const std::string &piece : pieces) {
        // What the C library makes of the piece with its spaces taken out, split at commas.
        QList<float> expected;
        // Spaces go before the split, so "1 5" becomes 15 while "1,5" becomes two values. Tabs and
        // line breaks are not removed and reach readCLocaleFloat with the piece.
        for (const QString &part : QString::fromStdString(piece).remove(u' ').split(u',', Qt::SkipEmptyParts)) {
            if (const std::optional<float> value = readCLocaleFloat(part))
                expected.append(*value);
        }
        const std::optional<QList<float>> read = readChanged("embedding", "[" + piece + "]").embedding;
        // A piece that does not read must still leave a present, empty list. The assertion also
        // guards the dereference below.
        ASSERT_TRUE(read) << piece;
        EXPECT_EQ(embeddingBits(*read), embeddingBits(expected)) << piece;
    }
}

TEST_F(JournalEntryDBTest, EmbeddingTextKeepsItsBracketsCommasAndSpacesRules)
{
    struct Case
    {
        const char *text;
        QList<float> expected;
    };
    // Brackets are stripped at the ends whichever way they face, so "]1,2[" reads as 1 and 2.
    // "[1],[2]" loses its outer pair and splits into "1]" and "[2", neither a number. Spaces
    // vanish even inside a number: "2 5" is 25 and "- 3" is -3.
    const std::vector<Case> cases{
        {"[[ 1 , 2 ]]", {1.0f, 2.0f}},
        {"]1,2[", {1.0f, 2.0f}},
        {"1,2", {1.0f, 2.0f}},
        {",,,", {}},
        {"", {}},
        {"[1],[2]", {}},             // inner brackets stay in their pieces, which then do not read
        {"[1, 2 5, - 3]", {1.0f, 25.0f, -3.0f}},
        {"[0.25,abc,0.75,]", {0.25f, 0.75f}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readChanged("embedding", c.text).embedding, c.expected) << c.text;

    // A full-size vector as the database prints it, value for value.
    std::string text = "[";
    QList<float> expected;
    for (int i = 0; i < 1536; ++i) {
        char number[32];
        // The remainder spreads the values from -1 to 0.9999 in steps of 0.0001, and the tiny
        // addend fills the last printed decimals: for i = 10 the text is 0.91900001.
        std::snprintf(number, sizeof number, "%.8f", ((i * 7919) % 20000 - 10000) / 10000.0 + i * 1e-9);
        text += (i ? "," : "") + std::string(number);
        // Expected values are read from the printed text, not taken from the double, so the
        // rounding done by printing cannot cause a mismatch.
        expected.append(*readCLocaleFloat(QString::fromLatin1(number)));
    }
    text += "]";
    const std::optional<QList<float>> read = readChanged("embedding", text).embedding;
    ASSERT_TRUE(read);
    EXPECT_EQ(embeddingBits(*read), embeddingBits(expected));
}

// Many numbers in the forms databases and models print, and decimals right next to a tie between two
// floats, read value for value as the C library reads them, inside a long text and at its end.
TEST_F(JournalEntryDBTest, EmbeddingTextNumbersReadAsTheCLibraryReadsThemAtRandom)
{
    // A fixed seed makes a failure repeatable with the same standard library; the distributions
    // may yield other numbers under another one.
    std::mt19937 random(1536);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    // Dividing by 4 in integers turns this into a power of ten from -10 to 10, with 0 the
    // likeliest since -3 to 3 all give it.
    std::uniform_int_distribution<int> scale(-40, 40);
    std::vector<std::string> numbers;
    char buffer[64];
    for (int i = 0; i < 20000; ++i) {
        const double value = unit(random) * std::pow(10.0, scale(random) / 4);
        const float single = float(value);
        switch (i % 6) {
        case 0:
            // Small negative values print as -0.00000000 here, which is why the sign of zero
            // matters in the comparison.
            std::snprintf(buffer, sizeof buffer, "%.8f", value);
            break;
        case 1:
            std::snprintf(buffer, sizeof buffer, "%.*g", 1 + i % 17, value);
            break;
        case 2:
            std::snprintf(buffer, sizeof buffer, "%.*e", i % 12, value);
            break;
        case 3: {
            // to_chars writes the shortest text that reads back to the same float and adds no
            // terminator, so one byte of the buffer is held back for it.
            const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer - 1, single);
            *end = '\0';
            break;
        }
        default: {
            // Halfway between this float and the next, then a hair either side of it.
            const double next = double(std::nextafter(single, std::numeric_limits<float>::infinity()));
            // Exact, because a double has room for the one extra bit that the midpoint of two
            // neighbouring floats needs.
            const double tie = (double(single) + next) / 2;
            // Remainder 4 keeps the tie. Remainder 5 moves one double step: toward zero for i = 5,
            // away from zero for i = 11. Aiming at twice the tie works for either sign.
            const double nudged = i % 6 == 4 ? tie : std::nextafter(tie, i % 12 < 6 ? 0.0 : 2 * tie);
            // Between 9 and 19 digits: the short forms may round the nudge away, while 17 or more
            // keep the double apart from its neighbours.
            std::snprintf(buffer, sizeof buffer, "%.*g", 9 + i % 11, nudged);
        }
        }
        numbers.emplace_back(buffer);
    }
    std::string text = "[";
    QList<float> expected;
    for (const std::string &number : numbers) {
        text += (text.size() > 1 ? "," : "") + number;
        // Dereferenced unchecked, so every form printed above must be one that readCLocaleFloat
        // accepts.
        expected.append(*readCLocaleFloat(QString::fromStdString(number)));
    }
    text += "]";
    EXPECT_EQ(embeddingBits(JournalEntryDB::readEmbeddingText(text)), embeddingBits(expected));
}

TEST_F(JournalEntryDBTest, DamagedMetadataDropsTheWholeSlice)
{
    // The numeric last_error alone is wrong, yet the well-formed note and source go with it. The
    // row itself still decodes.
    const JournalEntryDB damaged =
        readChanged("metadata", Json{{"capture_note", "kept?"}, {"last_error", 5}, {"source", "x"}});
    EXPECT_EQ(damaged.capture_note, std::nullopt);
    EXPECT_EQ(damaged.metadata_source, std::nullopt);
    EXPECT_TRUE(damaged.image_attachments.isEmpty());

    // Missing keys are no damage: source is kept and the other metadata fields take their empty
    // defaults.
    const JournalEntryDB onlySource = readChanged("metadata", Json{{"source", "share_extension"}});
    EXPECT_EQ(onlySource.metadata_source, QStringLiteral("share_extension"));
    EXPECT_TRUE(onlySource.document_attachments.isEmpty());
    EXPECT_EQ(onlySource.last_error, std::nullopt);
    EXPECT_EQ(onlySource.link_extraction, std::nullopt);
    EXPECT_EQ(onlySource.shared_url, std::nullopt);
}

// A page of notes is decoded together: one model-written task the reader rejects must not empty it.
TEST_F(JournalEntryDBTest, RejectedGeneratedTaskIsDroppedAndTheRowKept)
{
    Json tasks = journalEntryRow()["generated_tasks"];
    // Has an id and a priority but no title. Placed second, it shows that the valid tasks after it
    // are still read.
    tasks.insert(tasks.begin() + 1, Json{{"id", "aaaaaaaa-0000-4000-8000-000000000009"}, {"priority", "low"}});
    tasks.push_back(42);
    // Has to exist before the read, which is when the dropped tasks are logged.
    LogCapture log;
    const JournalEntryDB row = readChanged("generated_tasks", tasks);
    ASSERT_EQ(row.generated_tasks.size(), 3);
    EXPECT_EQ(row.generated_tasks.at(0).title, QStringLiteral("Draft release notes"));
    EXPECT_EQ(row.generated_tasks.at(1).title, QStringLiteral("Check metrics"));
    EXPECT_EQ(log.lines().filter(QStringLiteral("Dropped a generated task")).size(), 2);
    // The logged index is the position in the stored list, not in the list that remains.
    EXPECT_TRUE(log.contains(QStringLiteral("generated_tasks[1].title")));
}

TEST_F(JournalEntryDBTest, EncodingWritesTheInsertForm)
{
    JournalEntryDB row = read(journalEntryRow());
    // Set by hand so that its absence from the output below shows that encoding leaves it out, not
    // that it was empty.
    row.handoff_brief = QStringLiteral("brief");
    const Json written = row.toJson();
    EXPECT_FALSE(written.contains("metadata"));
    EXPECT_FALSE(written.contains("handoff_brief"));
    EXPECT_FALSE(written.contains("linked_in_post"));
    EXPECT_TRUE(written.contains("translations"));
    EXPECT_EQ(written["id"], "00000001-1111-4111-8111-111111111111");
    EXPECT_EQ(written["generated_tasks"][0]["title"], "Draft release notes");
    // Keys keep the order in which they are written; sorted by name, generated_tasks would come
    // before id.
    EXPECT_EQ(keysOf(written).front(), "id");
    EXPECT_EQ(keysOf(written).back(), "updated_at");
    // An empty map is what the reader falls back to for unusable translations, and it is left out
    // on writing just like an absent one.
    row.translations = QMap<QString, QString>();
    EXPECT_FALSE(row.toJson().contains("translations"));
}
