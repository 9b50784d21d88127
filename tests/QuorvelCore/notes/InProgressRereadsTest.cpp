#include "NoteRowFixtures.h"

#include "ManualClock.h"
#include "notes/InProgressRereads.h"
#include "notes/JournalEntryDB.h"
#include "support/UuidSource.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// A voice note being transcribed, whose row holds a task stored as plain words and a message without an id: both
// come with a new id, and the task with today's date, at every read.
Json inProgressRow()
{
    Json row = journalEntryRow(0);
    row["processing_status"] = "processing";
    row["ai_summary"] = nullptr;
    row["updated_at"] = "2026-01-05T08:59:00Z";
    row["chat_history"].push_back(Json{{"role", "assistant"}, {"content", "On it."}});
    return row;
}

} // namespace

class InProgressRereadsTest : public ::testing::Test
{
protected:
    JournalEntry read(const Json &row)
    {
        return JournalEntry::initFromRow(JournalEntryDB::read(row, clock, uuids), clock, uuids);
    }

    ManualClock clock{QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC)};
    RandomUuidSource uuids;
};

// A poll that reads a note in progress as it was changes nothing: the list, its rows and the window's picture stay
// as they were. What processing moves does take the listed note's place, whether or not updated_at moved with it.
TEST_F(InProgressRereadsTest, OnlyANoteWhoseProcessingMovedTakesTheListedOnesPlace)
{
    const auto moved = [](const char *key, Json value) {
        Json row = inProgressRow();
        row[key] = std::move(value);
        return row;
    };
    const struct
    {
        const char *why;
        Json row;
        bool changes;
    } cases[] = {
        {"read again as it was", inProgressRow(), false},
        {"finished", moved("processing_status", "completed"), true},
        {"failed", moved("processing_status", "failed"), true},
        {"a summary written without updated_at", moved("ai_summary", "The venue is booked."), true},
        {"a live summary", moved("live_summary", "So far: the venue."), true},
        {"its transcript", moved("raw_content", "Call the venue."), true},
        {"a task more", moved("generated_tasks", Json::array({"Call the venue", "Send the agenda", "Book", "Pay"})), true},
        {"only updated_at", moved("updated_at", "2026-01-05T09:00:00Z"), true},
    };
    for (const auto &c : cases) {
        const JournalEntry shown = read(inProgressRow());
        QList<JournalEntry> listed{read(journalEntryRow(1)), shown};
        const QList<JournalEntry> before = listed;
        const JournalEntry again = read(c.row);
        EXPECT_EQ(takeRereadNotes(listed, {again}), c.changes) << c.why;
        ASSERT_EQ(listed.size(), 2) << c.why;
        EXPECT_EQ(listed[0].toJson(), before[0].toJson()) << c.why << ": another note was touched";
        EXPECT_EQ(listed[1].toJson(), (c.changes ? again : shown).toJson()) << c.why;
    }
    QList<JournalEntry> listed{read(inProgressRow())};
    EXPECT_FALSE(takeRereadNotes(listed, {read(journalEntryRow(5))})) << "a note the list does not show is left out";
    EXPECT_EQ(listed.size(), 1);
}
