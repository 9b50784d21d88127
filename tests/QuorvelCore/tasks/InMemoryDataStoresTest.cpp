/*
 * Runs the in-memory task and note stores through their abstract interfaces and then looks at the
 * stores' public fields to see what each call did. The first test walks one task store through
 * sign-in, edits, an injected failure and deletes; its steps build on each other, so their order
 * matters. The others cover ids and times drawn from the injected sources, uploaded files, a
 * scripted function reply and the error codes for missing and duplicate notes.
 */
#include "backend/BackendError.h"
#include "notes/InMemoryEntryDataStore.h"
#include "tasks/InMemoryTaskDataStore.h"

#include "gateway/SupabaseError.h"
#include "support/UuidSource.h"

#include "ManualClock.h"
#include "TaskRunner.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

const QUuid storeUserId = QUuid::fromString(u"2B5A1C9E-0000-4000-8000-0000000000AB");

// Builds an equal task for the same arguments each time, so a test can call it again to get the id
// or the original date instead of keeping a copy.
JournalTask task(int n, bool onList)
{
    JournalTask t;
    // The number is padded to the twelve digits of the last group: 1 gives 000000000001.
    t.id = QUuid::fromString(QStringLiteral("6F1C2D3E-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
    t.title = QStringLiteral("Task %1").arg(n);
    t.addedToTodoList = onList;
    t.scheduledDate = QDateTime(QDate(2026, 3, 5), QTime(0, 0), Qt::UTC);
    return t;
}

// Callers hold the protocol, never the concrete store.
QCoro::Task<TaskList> loadThrough(TaskDataStore &store)
{
    co_return co_await store.fetchTasks();
}

TEST(InMemoryTaskDataStore, servesTheTaskStoreThroughTheProtocol)
{
    test::ManualClock clock;
    InMemoryTaskDataStore memory(clock);
    TaskDataStore &store = memory;
    memory.tasks = {task(1, true), task(2, false)};

    // Signed out, the fetch answers with an empty list instead of throwing, though two tasks are
    // held.
    EXPECT_TRUE(test::runTask(loadThrough(store)).tasks.isEmpty()) << "nobody signed in";
    memory.userId = storeUserId;
    EXPECT_EQ(store.currentUserId(), storeUserId);
    EXPECT_EQ(test::runTask(loadThrough(store)).tasks.size(), 2) << "every task, not only the to-do list";

    test::runTask(store.setTaskCompleted(task(1, true).id, true));
    test::runTask(store.updateTask(task(2, false).id, QStringLiteral("Renamed"), clearedField<QString>(), std::nullopt,
                                   TaskPriority::high, std::nullopt));
    test::runTask(store.setTaskSchedule(task(2, false).id, std::nullopt, 1.5));
    EXPECT_TRUE(memory.tasks[0].isCompleted);
    EXPECT_EQ(memory.tasks[0].completedAt, clock.now());
    EXPECT_EQ(memory.tasks[1].title, u"Renamed");
    EXPECT_FALSE(memory.tasks[1].description);
    EXPECT_EQ(memory.tasks[1].listRank, 1.5);
    // Neither updateTask nor setTaskSchedule was given a date, so the first one stands: nullopt
    // here means no change, not a cleared date.
    EXPECT_EQ(memory.tasks[1].scheduledDate, task(2, false).scheduledDate);

    // The failure is used up by one call: the first delete throws and removes nothing, the second
    // goes through.
    memory.failNext = std::make_exception_ptr(SupabaseError(SupabaseErrorKind::notAuthenticated));
    EXPECT_THROW(test::runTask(store.deleteTask(task(1, true).id)), SupabaseError);
    EXPECT_EQ(memory.tasks.size(), 2);
    test::runTask(store.deleteTask(task(1, true).id));
    EXPECT_EQ(memory.tasks.size(), 1);
    // Calls are logged even when they achieve nothing: the signed-out fetch and the failed delete
    // are both in the list.
    EXPECT_EQ(memory.calls, (QStringList{QStringLiteral("fetchTasks"), QStringLiteral("fetchTasks"), QStringLiteral("setTaskCompleted"), QStringLiteral("updateTask"),
                                         QStringLiteral("setTaskSchedule"), QStringLiteral("deleteTask"), QStringLiteral("deleteTask")}));
}

struct Reply
{
    QString echo;

    static Reply fromJson(const Json &json) { return Reply{JsonReader(json).required<QString>("echo")}; }
};

struct Request
{
    QString text;

    Json toJson() const { return JsonWriter().set("text", text).take(); }
};

TEST(InMemoryTaskDataStore, readsAKeptNotesNewTasksWithItsOwnClockAndIds)
{
    const test::ManualClock clock;
    SequentialUuidSource uuids;
    InMemoryTaskDataStore store(clock, &uuids);
    const QUuid noteId = QUuid::fromString(u"7A000000-0000-4000-8000-000000000001");
    JournalEntry note;
    note.id = noteId;
    store.entries.insert(noteId, note);

    // The column holds bare titles, so the store has to supply the id and the date of the new task
    // itself.
    test::runTask(store.updateEntry(noteId, Json{{"generated_tasks", Json::array({"Call the plumber"})}}));

    // A fresh sequential source starts over, so its first id equals the first one the store drew.
    SequentialUuidSource expected;
    const QList<JournalTask> &tasks = store.entries.value(noteId).generatedTasks;
    ASSERT_EQ(tasks.size(), 1);
    EXPECT_EQ(tasks.front().id, expected.next());
    EXPECT_EQ(tasks.front().scheduledDate, clock.now());
}

TEST(InMemoryEntryDataStore, servesTheNoteServicesThroughTheProtocol)
{
    test::ManualClock clock;
    SequentialUuidSource uuids;
    InMemoryEntryDataStore memory(clock, uuids);
    EntryDataStore &store = memory;
    const QUuid entryId = QUuid::fromString(u"AAAAAAAA-0000-4000-8000-0000000000E1");

    memory.userId = QUuid::fromString(u"2B5A1C9E-0000-4000-8000-0000000000AB");
    EXPECT_FALSE(store.primaryRecordingLanguage());
    // The name is given twice, but the recorded JSON object holds it once. If no update had been
    // recorded, value(0) would yield a default pair and the check would fail without reading out
    // of range.
    test::runTask(store.clearEntryFields(entryId, {QStringLiteral("email_draft"), QStringLiteral("email_draft")}));
    EXPECT_EQ(memory.entryUpdates.value(0).second.dump(), R"({"email_draft":null})");

    const QString path = test::runTask(store.uploadAudioData("abc", entryId, QStringLiteral("summary.mp3"), QStringLiteral("audio/mpeg")));
    EXPECT_EQ(path, u"2B5A1C9E-0000-4000-8000-0000000000AB/AAAAAAAA-0000-4000-8000-0000000000E1-summary.mp3");
    EXPECT_EQ(memory.files.value(path), "abc");
    test::runTask(store.removeAudioSummaryFile(path));
    EXPECT_TRUE(memory.files.isEmpty());

    memory.functionReply = [](const QString &name, const Json &body) {
        return JsonWriter().set("echo", name + u':' + QString::fromStdString(body["text"].get<std::string>())).take();
    };
    const Reply reply = test::runTask(store.invokeFunction<Reply>(QStringLiteral("summarize"), Request{QStringLiteral("hi")}));
    EXPECT_EQ(reply.echo, u"summarize:hi");

    // Missing rows and second inserts are refused with the backend's codes.
    try {
        test::runTask(store.fetchEntry(entryId));
        ADD_FAILURE() << "a missing note was found";
    } catch (const BackendError &error) {
        EXPECT_EQ(error.code(), u"PGRST116");
    }
    JournalEntry entry;
    entry.id = entryId;
    // The first insert stands outside the try block, so a throw here fails the test. Only the
    // second one may be refused, with PostgreSQL's code for a unique violation.
    test::runTask(store.insertEntry(entry));
    try {
        test::runTask(store.insertEntry(entry));
        ADD_FAILURE() << "a second insert of one id went through";
    } catch (const BackendError &error) {
        EXPECT_EQ(error.code(), u"23505");
    }
}

} // namespace
} // namespace quorvel
