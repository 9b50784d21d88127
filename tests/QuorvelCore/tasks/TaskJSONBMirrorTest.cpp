/*
 * Pins down how a change to a task reaches the JSON list that its note keeps under
 * generated_tasks. The first tests call the pure functions: the exact text of the list, and the
 * edits that replace, append or remove a task by id. The others go through the store, where an
 * accepted task write queues a copy that fetches the note and then updates it. Those copies start
 * once events are flushed and run one after another on a note, so the tests flush before they
 * expect an entry update.
 */
#include "TaskStoreFixture.h"

#include "support/UuidText.h"
#include "tasks/TaskJSONBMirror.h"

using namespace Qt::Literals::StringLiterals;

namespace quorvel::test {
namespace {

// ---- the column form and the list edits ------------------------------------------------------------

TEST(TaskJSONBMirrorForm, writesTheSnakeCaseElementWithoutAbsentKeys)
{
    JournalTask bare;
    bare.id = QUuid::fromString(u"6f1c2d3e-0000-4000-8000-0000000000c1");
    bare.title = u"Call back"_s;
    bare.priority = TaskPriority::minimal;
    bare.order = 2;
    bare.scheduledDate = QDateTime(QDate(2025, 6, 2), QTime(0, 0), Qt::UTC);
    bare.eisenhowerQuadrant = EisenhowerQuadrant::q1; // none of these reach the note
    bare.listRank = 512;
    bare.assignedToUserId = QUuid::fromString(u"22222222-0000-4000-8000-000000000002");
    JournalTask full = bare;
    full.projectId = QUuid::fromString(u"bbbbbbbb-0000-4000-8000-0000000000f1");
    full.description = u"Ask about the invoice"_s;
    full.isCompleted = true;
    full.completedAt = QDateTime(QDate(2025, 6, 3), QTime(8, 30, 15, 250), Qt::UTC);

    // The whole text is compared, so key order counts as well. An unset project, description or
    // completion time leaves no key rather than a null, while false flags are still written. Ids
    // come out in upper case although they were parsed from lower case, and times stop at the
    // second: 08:30:15.250 becomes 08:30:15Z.
    EXPECT_EQ(TaskJSONBMirror::generatedTasksJSON({bare, full}).dump(),
              R"([{"id":"6F1C2D3E-0000-4000-8000-0000000000C1","title":"Call back","priority":"minimal","order":2,)"
              R"("is_completed":false,"added_to_todo_list":false,"scheduled_date":"2025-06-02T00:00:00Z",)"
              R"("was_auto_added":false},)"
              R"({"id":"6F1C2D3E-0000-4000-8000-0000000000C1","project_id":"BBBBBBBB-0000-4000-8000-0000000000F1",)"
              R"("title":"Call back","description":"Ask about the invoice","priority":"minimal","order":2,)"
              R"("is_completed":true,"added_to_todo_list":false,"completed_at":"2025-06-03T08:30:15Z",)"
              R"("scheduled_date":"2025-06-02T00:00:00Z","was_auto_added":false}])");
    EXPECT_EQ(TaskJSONBMirror::generatedTasksJSON({}).dump(), "[]");
}

TEST(TaskJSONBMirrorForm, upsertingReplacesTheFirstAndRemovingDropsEveryCopy)
{
    const auto make = [](int n, const QString &title) {
        JournalTask t;
        t.id = QUuid::fromString(QStringLiteral("6F1C2D3E-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
        t.title = title;
        return t;
    };
    const QList<JournalTask> twice{make(1, u"a"_s), make(2, u"b"_s), make(1, u"c"_s)};
    // Only the copy at index 0 gives way to the new task; the later one with the same id keeps its
    // title. An id the list doesn't hold is appended at the end.
    const QList<JournalTask> upserted = TaskJSONBMirror::upserting(make(1, u"new"_s), twice);
    EXPECT_EQ(upserted[0].title, u"new");
    EXPECT_EQ(upserted[2].title, u"c");
    EXPECT_EQ(TaskJSONBMirror::upserting(make(3, u"d"_s), twice).last().title, u"d");
    EXPECT_EQ(TaskJSONBMirror::upserting(make(3, u"d"_s), {}).size(), 1);
    // Removal takes both copies of task 1, leaving 1 of 3, and an unknown id leaves the list as it
    // was.
    EXPECT_EQ(TaskJSONBMirror::removing(make(1, {}).id, twice).size(), 1);
    EXPECT_EQ(TaskJSONBMirror::removing(make(7, {}).id, twice).size(), 3);
}

// ---- the store's mirror ----------------------------------------------------------------------------

class TaskMirrorTest : public TaskStoreTest
{
protected:
    // Tasks 1 and 2 belong to the note, which holds them in its column; task 3 stands alone.
    void loadNoteTasks()
    {
        JournalTask first = task(1);
        first.entryId = note;
        JournalTask second = task(2);
        second.entryId = note;
        JournalEntry entry;
        entry.id = note;
        entry.generatedTasks = {first, second};
        memory.entries.insert(note, entry);
        loadWith({first, second, task(3)});
    }

    // Reads the newest update, so a test must know there is one: last() may not be called on an
    // empty list.
    Json column() const { return memory.entryUpdates.last().second["generated_tasks"]; }
};

TEST_F(TaskMirrorTest, anAcceptedChangeIsWrittenIntoTheNoteAfterTheWrite)
{
    loadNoteTasks();
    runTask(store.setCompleted(listed(1), true));
    EXPECT_TRUE(memory.entryUpdates.isEmpty()); // started, not awaited
    flushEvents();

    ASSERT_EQ(memory.entryUpdates.size(), 1);
    EXPECT_EQ(memory.entryUpdates.first().first, note);
    // The list, and the version moved on so that other writers over the old one see the change.
    EXPECT_EQ(memory.entryUpdates.first().second.size(), 2);
    EXPECT_TRUE(memory.entryUpdates.first().second.contains("updated_at"));
    EXPECT_EQ(column().size(), 2);
    EXPECT_EQ(column()[0]["is_completed"], true);
    EXPECT_EQ(column()[0]["completed_at"], "2026-01-05T09:00:00Z");

    // Reopening has to take completed_at out of the column again, not leave the old time or a null
    // behind.
    runTask(store.setCompleted(listed(1), false));
    flushEvents();
    EXPECT_FALSE(column()[0].contains("completed_at"));

    // Stand-alone tasks and failed writes touch no note.
    runTask(store.setCompleted(listed(3), true));
    // Set only now, so that the failure hits task 2's write. The counts below stay at the 2
    // accepted changes above, one fetch and one update each.
    memory.failNext = networkError();
    runTask(store.setCompleted(listed(2), true));
    flushEvents();
    EXPECT_EQ(memory.entryUpdates.size(), 2);
    EXPECT_EQ(data.calls.count(u"fetchEntry"_s), 2);
}

TEST_F(TaskMirrorTest, twoQuickChangesOnOneNoteBothLand)
{
    loadNoteTasks();
    // Holds each updateEntry call until it is released, which keeps the first copy unfinished
    // while the second is due.
    data.gate({u"updateEntry"_s});

    runTask(store.setCompleted(listed(1), true));
    runTask(store.updateDetails(listed(2), u"Renamed"_s, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    flushEvents();
    // The second copy waits until the first one's write is done, and only then reads the note.
    EXPECT_EQ(data.waiting(u"updateEntry"_s), 1);
    // If both had read the note at the start, the second write would carry the old state of task 1
    // and undo its completion.
    EXPECT_EQ(data.calls.count(u"fetchEntry"_s), 1);

    data.release(u"updateEntry"_s);
    flushEvents();
    EXPECT_EQ(data.calls.count(u"fetchEntry"_s), 2);
    data.release(u"updateEntry"_s);
    flushEvents();

    const QList<JournalTask> kept = memory.entries.value(note).generatedTasks;
    ASSERT_EQ(kept.size(), 2);
    EXPECT_TRUE(kept[0].isCompleted);
    EXPECT_EQ(kept[1].title, u"Renamed");
}

TEST_F(TaskMirrorTest, aDeletionTakesTheTaskOutAndAFailedMirrorOnlyLogs)
{
    loadNoteTasks();
    runTask(store.deleteTask(taskId(2)));
    flushEvents();
    ASSERT_EQ(column().size(), 1);
    EXPECT_EQ(column()[0]["id"], "6F1C2D3E-0000-4000-8000-000000000001");

    runTask(store.deleteTask(taskId(1)));
    flushEvents();
    // An emptied list is written as [], so the column doesn't keep the last task.
    EXPECT_EQ(column().dump(), "[]");

    LogCapture log;
    memory.entries.clear(); // the note is gone
    JournalTask orphan = task(4);
    orphan.entryId = note;
    const std::optional<JournalTask> created =
        runTask(store.addTask(u"Orphan"_s, std::nullopt, note, orphan.scheduledDate, TaskPriority::low));
    ASSERT_TRUE(created);
    flushEvents();
    const QString added = upperText(created->id);
    EXPECT_TRUE(log.contains(u"[TaskStore] JSONB mirror for "_s + added + u" failed (non-fatal): "_s));
    EXPECT_FALSE(store.errorMessage());
    EXPECT_EQ(store.tasks().size(), 2);
}

TEST_F(TaskMirrorTest, aStoreGoingAwayDropsTheCopiesNotYetStarted)
{
    loadNoteTasks();
    auto shortLived = std::make_unique<TaskStore>(TaskStore::Collaborators{data, clock, uuids, analytics});
    runTask(shortLived->load(true));
    runTask(shortLived->setCompleted(shortLived->taskWithId(taskId(1)).value(), true));
    // The change was accepted, but its copy is still queued. Destroying the store before events
    // run must drop it, so not even the fetch happens.
    shortLived.reset();
    flushEvents();
    EXPECT_TRUE(memory.entryUpdates.isEmpty());
    EXPECT_EQ(data.calls.count(u"fetchEntry"_s), 0);
}

} // namespace
} // namespace quorvel::test
