// The task store's copy of a task into its note and a hand edit of the same note share one write queue:
// the later one reads what the earlier one wrote.

#include "EntryEditingFixture.h"
#include "GatedEntryDataStore.h"
#include "../tasks/GatedTaskDataStore.h"

#include "analytics/AnalyticsService.h"
#include "editing/EntryManualEditService.h"
#include "tasks/InMemoryTaskDataStore.h"
#include "tasks/TaskStore.h"

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Checks that two writers of one note, TaskStore copying a task's change into it and
// EntryManualEditService renaming a task in it, take turns through the one queue both are given.
// Gated data stores hold a call open so that the other writer can be started meanwhile. Calls on
// the entries store are read from log and the task side's from taskData.calls, and together they
// show who ran when. The constructor loads taskStore, so a test starts with task 0 already linked
// to the note.
class NoteWriteOrderTest : public EntryEditingTest
{
protected:
    NoteWriteOrderTest()
        : taskMemory(clock)
        , taskData(taskMemory)
        , entries(store, log)
        , taskStore(TaskStore::Collaborators{taskData, clock, uuids, analytics, QTimeZone(QByteArrayLiteral("UTC")), queue})
        , service({entries, clock, uuids, QTimeZone(QByteArrayLiteral("UTC")), queue})
    {
        taskMemory.userId = me;
        taskMemory.tasks = {task(0)};
        taskMemory.contexts.insert(taskId(0), TaskContext{project, noteId, std::nullopt});
        taskMemory.entries.insert(noteId, note());
        runTask(taskStore.load(true));
    }

    // Members are built in declaration order, whatever the initialiser list says: log and
    // taskMemory must stay above the stores constructed from them, and those above taskStore and
    // service.
    QStringList log;
    InMemoryTaskDataStore taskMemory;
    GatedTaskDataStore taskData;
    GatedEntryDataStore entries;
    InMemoryAnalyticsService analytics;
    TaskStore taskStore;
    EntryManualEditService service;
};

TEST_F(NoteWriteOrderTest, AMirrorWriteAndAServiceEditOfOneNoteRunInOrder)
{
    taskData.gate({u"fetchEntry"_s});
    // setCompleted finishes although its copy into the note is still held at the gate, so the copy
    // runs on by itself and has its turn before the edit is started.
    runTask(taskStore.setCompleted(taskStore.tasks().at(0), true));
    QCoreApplication::processEvents();
    ASSERT_EQ(taskData.waiting(u"fetchEntry"_s), 1) << "the store's note copy has started";

    bool edited = false;
    auto rename = [](EntryManualEditService &s, bool *done) -> QCoro::Task<> {
        co_await s.editTask(EntryEditingTest::noteId, EntryEditingTest::taskId(2), u"Renamed"_s, std::nullopt);
        *done = true;
    };
    QCoro::Task<> renaming = rename(service, &edited);
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.isEmpty()) << "the edit waits for the copy: " << log.join(u' ').toStdString();

    taskData.release(u"fetchEntry"_s);
    QCoreApplication::processEvents();
    runTask(std::move(renaming));
    EXPECT_TRUE(edited);
    EXPECT_EQ(log.value(0), u"entries.fetchEntry"_s);
    const QStringList taskCalls = taskData.calls;
    EXPECT_EQ(taskCalls.mid(taskCalls.indexOf(u"fetchEntry"_s)), (QStringList{u"fetchEntry"_s, u"updateEntry"_s}));
}

// A task store that goes away leaves the shared queue running for the others; its own waiting copy
// is skipped.
TEST_F(NoteWriteOrderTest, ACopyOfAStoreThatWentAwayIsSkipped)
{
    // The roles are reversed here: the edit takes the note's turn first and stops at its read, so
    // the copy queued after it has to wait.
    entries.holdReads = true;
    bool edited = false;
    auto rename = [](EntryManualEditService &s, bool *done) -> QCoro::Task<> {
        co_await s.editTask(EntryEditingTest::noteId, EntryEditingTest::taskId(2), u"Renamed"_s, std::nullopt);
        *done = true;
    };
    QCoro::Task<> renaming = rename(service, &edited);
    QCoreApplication::processEvents();
    ASSERT_EQ(entries.readGates.size(), 1);

    auto leaving = std::make_unique<TaskStore>(
        TaskStore::Collaborators{taskData, clock, uuids, analytics, QTimeZone(QByteArrayLiteral("UTC")), queue});
    runTask(leaving->load(true));
    runTask(leaving->setCompleted(leaving->tasks().at(0), true));
    leaving.reset();
    // Forgets the calls made by load and setCompleted, so a fetchEntry found later would come from
    // the destroyed store's copy.
    taskData.calls.clear();

    entries.readGates[0].release();
    runTask(std::move(renaming));
    QCoreApplication::processEvents();
    EXPECT_TRUE(edited);
    EXPECT_FALSE(taskData.calls.contains(u"fetchEntry"_s)) << taskData.calls.join(u' ').toStdString();
    // A skipped copy must still give up its place, or the note would stay busy.
    EXPECT_EQ(queue->busyNotes(), 0);
}

} // namespace
} // namespace quorvel::test
