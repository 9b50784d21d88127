/*
 * Checks the two-way conversion between a database row and a JournalEntry. Reading takes two
 * steps, JournalEntryDB::read and then JournalEntry::initFromRow, both given the same clock and id
 * source so that filled-in values can be predicted. Writing goes through
 * JournalEntryDB::initFromEntry and toJson. Reading is lenient: unknown texts take defaults and
 * unreadable items are left out instead of failing the note. The way back is not fully symmetric,
 * and the last test lists what changes.
 */
#include "NoteRowFixtures.h"

#include "ManualClock.h"
#include "notes/JournalEntry.h"
#include "notes/JournalEntryDB.h"
#include "support/UuidSource.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Month and day count from 1, as in QDate. The explicit UTC keeps the expected times the same
// whatever zone the tests run in.
QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

} // namespace

class RowConversionTest : public ::testing::Test
{
protected:
    JournalEntry note(const Json &json)
    {
        return JournalEntry::initFromRow(JournalEntryDB::read(json, clock, uuids), clock, uuids);
    }
    // Starts from a fresh fixture row each time and sets one top-level key, so a result can be
    // traced to that value alone.
    JournalEntry noteWith(const std::string &key, const Json &value)
    {
        Json json = journalEntryRow();
        json[key] = value;
        return note(json);
    }

    // Dates that cannot be read become this time, which makes the fallback an exact value to
    // compare with.
    ManualClock clock{utc(2026, 1, 5, 9, 0, 0)};
    // Shared by all conversions within one test, so later calls go on drawing new ids instead of
    // starting again.
    SequentialUuidSource uuids;
};

// Run again under two zones by the dates_in_* tests.
TEST_F(RowConversionTest, RowDateTable)
{
    // An offset is taken off to reach UTC: 12:34:56+05 is 07:34:56, and 12:34:56.5-02:00 is
    // 14:34:56.500. A text without an offset is read as UTC, not as local time. Six fraction
    // digits are cut to milliseconds, .123456 giving 123. Unreadable and empty texts give the
    // clock's time.
    const std::vector<std::pair<QString, QDateTime>> cases{
        {QStringLiteral("2024-05-01 12:34:56+00"), utc(2024, 5, 1, 12, 34, 56)},
        {QStringLiteral("2024-05-01 12:34:56+05"), utc(2024, 5, 1, 7, 34, 56)},
        {QStringLiteral("2024-05-01 12:34:56"), utc(2024, 5, 1, 12, 34, 56)},
        {QStringLiteral("2024-05-01T12:34:56Z"), utc(2024, 5, 1, 12, 34, 56)},
        {QStringLiteral("2024-05-01T12:34:56.123456+00:00"), utc(2024, 5, 1, 12, 34, 56, 123)},
        {QStringLiteral("2024-05-01 12:34:56.5-02:00"), utc(2024, 5, 1, 14, 34, 56, 500)},
        {QStringLiteral("no date"), clock.now()},
        {QString(), clock.now()},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(JournalEntry::parseRowDate(text, clock), expected) << text.toStdString();
}

TEST_F(RowConversionTest, FixtureBecomesANote)
{
    const JournalEntry e = note(journalEntryRow());
    EXPECT_EQ(e.timestamp, utc(2025, 5, 1, 12, 34, 56, 123));
    EXPECT_EQ(e.updatedAt, utc(2025, 5, 1, 13, 10, 0));
    EXPECT_EQ(e.extractedContext, (QStringList{QStringLiteral("Release next sprint"), QStringLiteral("Metrics matter")}));
    // The row's insights land in extractedContext, and extractedInsights stays empty after a read.
    EXPECT_TRUE(e.extractedInsights.isEmpty());
    EXPECT_EQ(e.mood, Mood::focused);
    EXPECT_EQ(e.processingStatus, ProcessingStatus::completed);
    EXPECT_EQ(e.processingStep, std::nullopt);
    // Asserted, not just expected, because at(1) below needs the element to exist.
    ASSERT_EQ(e.generatedTasks.size(), 3);
    const JournalTask &second = e.generatedTasks.at(1);
    EXPECT_EQ(second.entryId, e.id);
    EXPECT_EQ(second.priority, TaskPriority::medium);
    EXPECT_EQ(second.projectId, std::nullopt);
    EXPECT_EQ(second.completedAt, utc(2025, 5, 3, 6, 0, 0));
    ASSERT_EQ(e.chatHistory.size(), 2);
    EXPECT_EQ(e.chatHistory.at(1).timestamp, e.timestamp);
    EXPECT_FALSE(e.chatHistory.at(1).id.isNull());
    ASSERT_EQ(e.conversationMessages.size(), 1);
    EXPECT_EQ(e.conversationMessages.at(0).extractedTasks.size(), 1);
    EXPECT_EQ(e.sourceType, EntrySourceType::share);
    EXPECT_EQ(e.captureNote, QStringLiteral("from the train"));
}

TEST_F(RowConversionTest, UnknownTextsTakeTheirDefaults)
{
    // "Processing" is not the exact stored text, so it counts as unknown; unknown and null both
    // become completed. The "failed" line shows that a known status is kept.
    EXPECT_EQ(noteWith("processing_status", "Processing").processingStatus, ProcessingStatus::completed);
    EXPECT_EQ(noteWith("processing_status", nullptr).processingStatus, ProcessingStatus::completed);
    EXPECT_EQ(noteWith("processing_status", "failed").processingStatus, ProcessingStatus::failed);
    EXPECT_EQ(noteWith("mood", "Focused").mood, std::nullopt);
    EXPECT_EQ(noteWith("source_type", "ixa").sourceType, EntrySourceType::ixa);

    // A task id that is no UUID does not make the read throw; the task is missing from the note.
    Json tasks = Json::array({Json{{"id", "T-1"}, {"title", "not a uuid"}}});
    EXPECT_TRUE(noteWith("generated_tasks", tasks).generatedTasks.isEmpty());

    Json turns = journalEntryRow()["conversation_messages"];
    // Just the capital letter makes the role unknown, which is enough to lose the message.
    turns[0]["role"] = "User";
    EXPECT_TRUE(noteWith("conversation_messages", turns).conversationMessages.isEmpty());

    Json chat = Json::array({Json{{"role", "user"}, {"content", "no id"}}});
    // A chat turn without an id gets a new one at each conversion, so reading the same row twice
    // gives two ids. They become stable once the note has been written back with them.
    const QUuid first = noteWith("chat_history", chat).chatHistory.at(0).id;
    const QUuid second = noteWith("chat_history", chat).chatHistory.at(0).id;
    EXPECT_NE(first, second);
}

TEST_F(RowConversionTest, DerivedSourceType)
{
    struct Case
    {
        const char *name;
        Json tags;
        Json sourceUrl;
        const char *raw;
        Json audio;
        EntrySourceType expected;
    };
    // Signs of sharing win over audio: the "shared" tag with a.m4a is still share. A source url
    // counts by being present, even when empty, while an empty audio url does not count and leaves
    // text. Tags are compared exactly, so "URL" is no sign.
    const std::vector<Case> cases{
        {"url tag", Json::array({"url"}), nullptr, "plain", nullptr, EntrySourceType::share},
        {"shared tag", Json::array({"shared"}), nullptr, "plain", "a.m4a", EntrySourceType::share},
        {"empty source url", Json::array(), "", "plain", nullptr, EntrySourceType::share},
        {"link line", Json::array(), nullptr, "see 🔗 **Link:** x", nullptr, EntrySourceType::share},
        {"shared from footer", Json::array(), nullptr, "*Shared from Safari*", nullptr, EntrySourceType::share},
        {"empty audio", Json::array(), nullptr, "plain", "", EntrySourceType::text},
        {"audio", Json::array(), nullptr, "plain", "a.m4a", EntrySourceType::voice},
        {"capitalised tag", Json::array({"URL"}), nullptr, "plain", nullptr, EntrySourceType::text},
    };
    for (const Case &c : cases) {
        Json json = journalEntryRow();
        // The type is derived when the row does not name one. The lines below then replace all
        // four inputs, so nothing from the fixture can decide the result.
        json.erase("source_type");
        json["tags"] = c.tags;
        json["source_url"] = c.sourceUrl;
        json["raw_content"] = c.raw;
        json["audio_url"] = c.audio;
        EXPECT_EQ(note(json).sourceType, c.expected) << c.name;
    }
}

TEST_F(RowConversionTest, NoteToRowWritesWholeSecondsInUtc)
{
    JournalEntry e = note(journalEntryRow());
    // The 789 milliseconds are there to be lost: the row holds 12:34:56Z, cut and not rounded up
    // to 57.
    e.timestamp = utc(2025, 1, 2, 12, 34, 56, 789);
    // A decoy: the row's extracted_insights must come from extractedContext, so "other" is not
    // saved.
    e.extractedInsights = QStringList{QStringLiteral("other")};
    e.mood.reset();
    e.translations.clear();
    e.allRawContent.clear();
    const JournalEntryDB row = JournalEntryDB::initFromEntry(e);
    EXPECT_EQ(row.timestamp, QStringLiteral("2025-01-02T12:34:56Z"));
    EXPECT_EQ(row.extracted_insights, e.extractedContext);
    EXPECT_EQ(row.processing_status, QStringLiteral("completed"));
    EXPECT_EQ(row.source_type, QStringLiteral("share"));
    EXPECT_EQ(row.generated_tasks.at(1).priority, QStringLiteral("medium"));
    EXPECT_EQ(row.generated_tasks.at(0).id, QStringLiteral("AAAAAAAA-0000-4000-8000-000000000001"));
    EXPECT_EQ(row.chat_history.at(0).timestamp, QStringLiteral("2025-05-01T13:00:00Z"));
    const Json written = row.toJson();
    // An unset mood and empty translations leave their keys out, whereas an empty allRawContent is
    // still written, as an empty array.
    EXPECT_FALSE(written.contains("mood"));
    EXPECT_FALSE(written.contains("translations"));
    EXPECT_TRUE(written["all_raw_content"].empty());

    // Reading the written row shows what does not survive: the milliseconds and extractedInsights.
    // The empty allRawContent comes back as a list holding rawContent. Chat ids do survive, since
    // they are now in the row.
    const JournalEntry back = note(written);
    EXPECT_EQ(back.timestamp, utc(2025, 1, 2, 12, 34, 56));
    EXPECT_EQ(back.extractedContext, e.extractedContext);
    EXPECT_TRUE(back.extractedInsights.isEmpty());
    EXPECT_EQ(back.allRawContent, QStringList{e.rawContent});
    EXPECT_EQ(back.generatedTasks.size(), e.generatedTasks.size());
    EXPECT_EQ(back.chatHistory.at(1).id, e.chatHistory.at(1).id);
}
