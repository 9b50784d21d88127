/*
 * Checks the in-place edits of a journal entry and the conversion of a slim row into a full entry.
 * The edit tests pass one fixture entry to free functions together with a manual clock, then read
 * back the changed fields and updatedAt, which a successful edit sets to the clock's time. The
 * conversion tests share no state with them: each builds a row by hand and calls toJournalEntry
 * with its own clock, which supplies the times the row lacks or holds in unreadable form.
 */
#include "ManualClock.h"
#include "notes/JournalEntryPartial.h"
#include "notes/NoteEditing.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace {

// A fixed UTC instant, so no expected value depends on the machine's time zone or on the day of
// the run.
const QDateTime created(QDate(2025, 1, 1), QTime(8, 0), Qt::UTC);

// Builds a task with a fresh random id, so two tasks with the same title would still differ by id.
JournalTask task(const QString &title, bool completed = false)
{
    JournalTask made;
    made.id = QUuid::createUuid();
    made.title = title;
    made.isCompleted = completed;
    // Keeps completedAt paired with isCompleted: an open task has no completion time, which is the
    // same rule the toggle test checks after reopening.
    if (completed)
        made.completedAt = created;
    made.scheduledDate = created;
    return made;
}

// googletest builds a new fixture for each test, so an edit in one test does not reach the next.
// The tests rely on the positions set up here: index 0 is the open task "a", index 1 the completed
// task "b". updatedAt starts at the fixed created value rather than at the clock's time.
class NoteEditingTest : public ::testing::Test
{
protected:
    NoteEditingTest()
    {
        entry = JournalEntry::make(JournalEntry{.id = QUuid::createUuid(),
                                                .timestamp = created,
                                                .rawContent = QStringLiteral("first"),
                                                .aiSummary = QStringLiteral("old summary"),
                                                .generatedTasks = {task(QStringLiteral("a")),
                                                                   task(QStringLiteral("b"), true)},
                                                .mood = Mood::calm,
                                                .createdAt = created,
                                                .updatedAt = created});
        clock.advance(1h);
    }

    ManualClock clock;
    JournalEntry entry;
};

} // namespace

TEST_F(NoteEditingTest, ToggleCompletesWithTheCurrentTimeAndReopensWithoutOne)
{
    // Task 1 starts completed, so the first toggle reopens it and must drop completedAt as well as
    // the flag.
    toggleTask(entry, 1, clock);
    EXPECT_FALSE(entry.generatedTasks[1].isCompleted);
    EXPECT_FALSE(entry.generatedTasks[1].completedAt);
    EXPECT_EQ(entry.updatedAt, clock.now());

    // Without this step the second toggle would happen at the same instant as the first, and
    // updatedAt would match even if only the first toggle had set it.
    clock.advance(5min);
    toggleTask(entry, 1, clock);
    EXPECT_TRUE(entry.generatedTasks[1].isCompleted);
    EXPECT_EQ(entry.generatedTasks[1].completedAt, clock.now());
    EXPECT_EQ(entry.updatedAt, clock.now());
}

TEST_F(NoteEditingTest, IndexesOutsideTheTaskListChangeNothingNotEvenTheChangeTime)
{
    const JournalEntry before = entry;
    // With two tasks the valid indexes are 0 and 1. The value 2 is the first one past the end, 7
    // lies well beyond it, and -1 shows that negative indexes are ignored too instead of counting
    // from the end.
    for (qsizetype index : {qsizetype(2), qsizetype(7), qsizetype(-1)}) {
        toggleTask(entry, index, clock);
        removeTask(entry, index, clock);
    }
    EXPECT_EQ(entry.updatedAt, created);
    EXPECT_EQ(entry.generatedTasks.size(), before.generatedTasks.size());
    EXPECT_FALSE(entry.generatedTasks[0].isCompleted);
    EXPECT_TRUE(entry.generatedTasks[1].isCompleted);
}

TEST_F(NoteEditingTest, ListEditsAppendOrRemoveAndTouch)
{
    removeTask(entry, 0, clock);
    // Stops the test here if the size is wrong, because the next line indexes the list. Removing
    // index 0 moves "b" from 1 to 0.
    ASSERT_EQ(entry.generatedTasks.size(), 1);
    EXPECT_EQ(entry.generatedTasks[0].title, QStringLiteral("b"));
    addTask(entry, task(QStringLiteral("c")), clock);
    EXPECT_EQ(entry.generatedTasks.last().title, QStringLiteral("c"));

    addChatMessage(entry, ChatMessage{QUuid::createUuid(), QStringLiteral("user"), QStringLiteral("hi"), created, {}},
                   clock);
    addConversationMessage(entry, ConversationMessage{.id = QUuid::createUuid(), .content = QStringLiteral("more")},
                           clock);
    EXPECT_EQ(entry.chatHistory.size(), 1);
    EXPECT_EQ(entry.conversationMessages.size(), 1);
    EXPECT_EQ(entry.updatedAt, clock.now());
}

TEST_F(NoteEditingTest, AnalysisReplacesAllFourResultsAndAbsentValuesClear)
{
    // An absent summary or mood means "no result" and not "keep the old one": the fixture's "old
    // summary" and calm mood must both be gone afterwards.
    applyAnalysis(entry, std::nullopt, {QStringLiteral("Tool: Saw")}, {QStringLiteral("wood")}, std::nullopt, clock);
    EXPECT_FALSE(entry.aiSummary);
    EXPECT_FALSE(entry.mood);
    EXPECT_EQ(entry.extractedContext, QStringList{QStringLiteral("Tool: Saw")});
    EXPECT_EQ(entry.tags, QStringList{QStringLiteral("wood")});
    EXPECT_EQ(entry.updatedAt, clock.now());
}

TEST_F(NoteEditingTest, SummaryRawTextAndProjectEditsTouch)
{
    // Emptied first so the expected list holds just the appended text, whatever the entry started
    // with. Appending extends allRawContent and leaves rawContent at "first".
    entry.allRawContent.clear();
    appendRawContent(entry, QStringLiteral("second"), clock);
    EXPECT_EQ(entry.allRawContent, QStringList{QStringLiteral("second")});
    EXPECT_EQ(entry.rawContent, QStringLiteral("first"));

    const QUuid project = QUuid::createUuid();
    assignProject(entry, project, clock);
    EXPECT_EQ(entry.projectId, project);
    // Separates the two edits in time. If clearProject did not set updatedAt, it would still hold
    // the assignment's time, one second behind the clock, and the check below would fail. The same
    // step precedes setLiveSummary.
    clock.advance(1s);
    clearProject(entry, clock);
    EXPECT_FALSE(entry.projectId);
    EXPECT_EQ(entry.updatedAt, clock.now());
    clock.advance(1s);
    setLiveSummary(entry, QStringLiteral("live"), clock);
    EXPECT_EQ(entry.liveSummary, QStringLiteral("live"));
    EXPECT_EQ(entry.updatedAt, clock.now());
}

TEST(PartialNoteTest, SlimRowBecomesACompletedTextNote)
{
    ManualClock clock;
    JournalEntryPartial row{.id = QUuid::createUuid(),
                            .raw_content = QStringLiteral("Ran 5k"),
                            .title = QStringLiteral("Run"),
                            .ai_summary = QStringLiteral("Exercise"),
                            .extracted_insights = QStringList{QStringLiteral("Consistency")},
                            .timestamp = QStringLiteral("2024-01-02T03:04:05Z"),
                            .tags = QStringList{QStringLiteral("health")},
                            .mood = QStringLiteral("calm")};
    const JournalEntry note = row.toJournalEntry(clock);
    EXPECT_EQ(note.id, row.id);
    EXPECT_TRUE(note.userId.isEmpty());
    EXPECT_EQ(note.timestamp, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));
    EXPECT_EQ(note.allRawContent, QStringList{QStringLiteral("Ran 5k")});
    // The row's extracted_insights land in extractedContext, while the entry's own
    // extractedInsights stays empty despite the matching name.
    EXPECT_EQ(note.extractedContext, QStringList{QStringLiteral("Consistency")});
    EXPECT_TRUE(note.extractedInsights.isEmpty());
    EXPECT_EQ(note.mood, Mood::calm);
    EXPECT_EQ(note.processingStatus, ProcessingStatus::completed);
    EXPECT_EQ(note.sourceType, EntrySourceType::text);
    EXPECT_EQ(note.createdAt, clock.now());
    EXPECT_EQ(note.updatedAt, clock.now());
    // Each operand is an optional tested for a value, so one check covers all five; a failure does
    // not tell which of them was set.
    EXPECT_FALSE(note.projectId || note.themeId || note.liveSummary || note.embedding || note.lastError);
}

TEST(PartialNoteTest, UnreadableTimestampsBecomeNowAndMoodsMatchExactly)
{
    ManualClock clock;
    // The backend's own form, with microseconds and an offset, is the note's time.
    const JournalEntry stored =
        JournalEntryPartial{.id = QUuid::createUuid(), .timestamp = QStringLiteral("2025-03-01T09:30:00.123456+00:00")}
            .toJournalEntry(clock);
    // QDateTime holds milliseconds, so .123456 seconds is expected as 123 ms.
    EXPECT_EQ(stored.timestamp, QDateTime(QDate(2025, 3, 1), QTime(9, 30, 0, 123), Qt::UTC));
    // A null string and a word that is no date both fall back to the clock. The mood "Calm"
    // differs from "calm" just by its capital, and that is enough to leave the note without a
    // mood.
    for (const QString &text : {QString(), QStringLiteral("yesterday")}) {
        const JournalEntry note =
            JournalEntryPartial{.id = QUuid::createUuid(), .timestamp = text, .mood = QStringLiteral("Calm")}
                .toJournalEntry(clock);
        EXPECT_EQ(note.timestamp, clock.now()) << text.toStdString();
        EXPECT_FALSE(note.mood);
        EXPECT_TRUE(note.tags.isEmpty());
        EXPECT_TRUE(note.extractedContext.isEmpty());
    }
}
