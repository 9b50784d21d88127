/*
 * Runs the manual edit operations on the in-memory store and checks their results, the order of
 * store calls and the columns written. Task edits read the note, change the task's row if it has
 * one, then write the note's whole task list. When a write fails the row change is undone, which
 * the parameterised cases pin call by call with injected failures. Two tests hold reads at gates
 * to show that operations on one note take turns through the shared queue, and the last test
 * checks due dates in the user's zone.
 */
#include "EntryEditingFixture.h"
#include "GatedEntryDataStore.h"

#include "editing/EntryManualEditError.h"
#include "editing/EntryManualEditService.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

class EntryManualEditServiceTest : public EntryEditingTest
{
protected:
    // With UTC as the user's zone, the day of a new task is the clock's own date. The queue is the
    // fixture's, so a second service built on it takes turns with this one.
    EntryManualEditService service{{store, clock, uuids, QTimeZone(QByteArrayLiteral("UTC")), queue}};

    JournalEntry stored() const { return store.entries.value(noteId); }
};

TEST_F(EntryManualEditServiceTest, SignedOutEveryOperationRefusesBeforeAnyCall)
{
    store.userId.reset();
    // Operations that return a value are wrapped so that all fit one function type. A new
    // operation of the service needs an entry here to be covered by the sign-in check.
    const QList<std::function<QCoro::Task<>()>> operations = {
        [this] { return withoutResult(service.createEntry(u"T"_s, u"x"_s, std::nullopt, std::nullopt, std::nullopt, {})); },
        [this] { return service.updateTitle(noteId, u"T"_s); },
        [this] { return service.updateText(noteId, u"x"_s); },
        [this] { return withoutResult(service.appendDictation(noteId, QUrl::fromLocalFile(u"/tmp/a.m4a"_s))); },
        [this] { return withoutResult(service.addTask(noteId, u"T"_s, std::nullopt)); },
        [this] { return withoutResult(service.editTask(noteId, taskId(0), u"T"_s, std::nullopt)); },
        [this] { return withoutResult(service.setTaskPriority(noteId, taskId(0), TaskPriority::high)); },
        [this] { return withoutResult(service.setTaskOnTodoList(noteId, taskId(1), true)); },
        [this] { return service.setTaskCompleted(noteId, taskId(0), true); },
        [this] { return service.deleteTask(noteId, taskId(0)); },
        [this] { return withoutResult(service.addLink(noteId, otherNote)); },
        [this] { return service.removeLink(otherNote); },
        [this] { return withoutResult(service.fetchLinks(noteId)); },
    };
    for (qsizetype i = 0; i < operations.size(); ++i) {
        // Creating the task already runs the operation up to its first wait. The index in the
        // messages tells which entry failed.
        const auto error = errorOf<EntryManualEditError>(operations[i]());
        ASSERT_TRUE(error) << i;
        EXPECT_EQ(error->kind(), EntryManualEditErrorKind::notAuthenticated) << i;
        EXPECT_STREQ(error->what(), "Sign in to save this entry.");
    }
    EXPECT_TRUE(store.calls.isEmpty()) << store.calls.join(u' ').toStdString();
}

TEST_F(EntryManualEditServiceTest, CreateEntryBuildsACompletedTextNote)
{
    // The title is trimmed but the body keeps its spaces. A folder is passed without a project
    // here, and the new note must drop it.
    const JournalEntry created = runTask(service.createEntry(u"  Plan  "_s, u"  body "_s, u"Sum"_s, std::nullopt, otherNote,
                                                             {u"a"_s}));
    // One insert and nothing else: creating a note needs no read first.
    EXPECT_EQ(store.calls, QStringList{u"insertEntry"_s});
    EXPECT_EQ(created.title, std::optional<QString>(u"Plan"_s));
    EXPECT_EQ(created.rawContent, u"  body "_s);
    EXPECT_EQ(created.allRawContent, QStringList{u"  body "_s});
    EXPECT_EQ(created.userId, lowerText(me));
    EXPECT_FALSE(created.themeId) << "a folder only counts with a project";
    EXPECT_EQ(created.processingStatus, ProcessingStatus::completed);
    EXPECT_EQ(created.sourceType, EntrySourceType::text);
    EXPECT_EQ(created.timestamp, clock.now());
    EXPECT_EQ(created.updatedAt, clock.now());

    // A blank title is accepted on creation, unlike in updateTitle. It is stored as an empty
    // string, not as a missing title.
    const JournalEntry filed = runTask(service.createEntry(u" "_s, {}, std::nullopt, project, otherNote, {}));
    EXPECT_EQ(filed.title, std::optional<QString>(QString()));
    EXPECT_EQ(filed.themeId, std::optional<QUuid>(otherNote));
}

TEST_F(EntryManualEditServiceTest, TitleAndTextWriteTheirColumnsWithAMillisecondStamp)
{
    // A title of whitespace alone is refused, and no update is written.
    EXPECT_EQ(errorOf<EntryManualEditError>(service.updateTitle(noteId, u" \n\t"_s))->kind(), EntryManualEditErrorKind::emptyTitle);
    EXPECT_TRUE(store.entryUpdates.isEmpty());
    runTask(service.updateTitle(noteId, u"  New title \n"_s));
    EXPECT_EQ(update(0), R"({"title":"New title","updated_at":")" + stamp + R"("})");

    runTask(service.updateText(noteId, u" new first "_s));
    // The edit replaces the first block only and keeps the later ones. raw_content repeats that
    // first block, and the text is not trimmed as a title is.
    EXPECT_EQ(update(1), R"({"raw_content":" new first ","all_raw_content":[" new first ","Added later","And more"],"updated_at":")"
                             + stamp + R"("})");
    // With no blocks to replace, the edit creates the first one. The null string is written as "",
    // so the list becomes [""] and not [].
    store.entries[noteId].allRawContent.clear();
    runTask(service.updateText(noteId, QString()));
    EXPECT_EQ(update(2), R"({"raw_content":"","all_raw_content":[""],"updated_at":")" + stamp + R"("})");

    // No entry with this id was put into the store, so it is the read that fails. A missing task
    // in a note that exists gives notFound instead.
    const auto missing = errorOf<EntryManualEditError>(service.updateText(otherNote, u"x"_s));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->kind(), EntryManualEditErrorKind::network) << "a missing note is a failed read";
}

TEST_F(EntryManualEditServiceTest, AppendDictationUploadsTranscribesThenAppends)
{
    store.recordingLanguage = u"de"_s;
    store.functionReply = [](const QString &, const Json &) { return Json{{"text", "  und noch etwas \n"}, {"language", "de"}}; };
    const QString text = runTask(service.appendDictation(noteId, QUrl::fromLocalFile(u"/tmp/rec.m4a"_s)));

    EXPECT_EQ(text, u"und noch etwas"_s);
    // The note is read after the transcription, so the append starts from the blocks as they are
    // then and not as they were when the upload began.
    EXPECT_EQ(store.calls, (QStringList{u"uploadEntryAudio"_s, u"invokeFunctionJson"_s, u"fetchEntry"_s, u"updateEntry"_s}));
    const QString path = store.files.firstKey();
    EXPECT_TRUE(path.startsWith(lowerText(me) + u'/' + lowerText(noteId) + u"-manual-dictation-"_s)) << path.toStdString();
    ASSERT_EQ(store.functionCalls.size(), 1);
    EXPECT_EQ(store.functionCalls[0].first, u"transcribe-audio"_s);
    EXPECT_EQ(store.functionCalls[0].second.dump(), R"({"storage_path":")" + path.toStdString() + R"(","language_hint":"de"})");
    // The transcript becomes a new last block. raw_content is not written, because the first block
    // has not changed.
    EXPECT_EQ(update(0), R"({"all_raw_content":["First words","Added later","And more","und noch etwas"],"updated_at":")" + stamp + R"("})");

    // A blank transcript changes nothing, the upload stays; a reply without "text" is a network failure.
    store.functionReply = [](const QString &, const Json &) { return Json{{"text", " \n"}}; };
    // The transcript is blank once trimmed, so the operation stops before the note is read or
    // written.
    EXPECT_EQ(errorOf<EntryManualEditError>(service.appendDictation(noteId, QUrl::fromLocalFile(u"/tmp/b.m4a"_s)))->kind(),
              EntryManualEditErrorKind::emptyTranscription);
    store.functionReply = [](const QString &, const Json &) { return Json{{"language", "de"}}; };
    EXPECT_EQ(errorOf<EntryManualEditError>(service.appendDictation(noteId, QUrl::fromLocalFile(u"/tmp/c.m4a"_s)))->kind(),
              EntryManualEditErrorKind::network);
    // The one update is from the first dictation. The three files are one per call, since the
    // upload comes before either failure can be seen.
    EXPECT_EQ(store.entryUpdates.size(), 1);
    EXPECT_EQ(store.files.size(), 3);
}

TEST_F(EntryManualEditServiceTest, AddTaskAppendsAMediumToDoTaskOnTheNotesProject)
{
    // A description of spaces alone is treated as none.
    const JournalTask added = runTask(service.addTask(noteId, u"  Call Ana "_s, u"   "_s));
    // The row is inserted before the note's list is written, so a failed list write leaves a row
    // to take back.
    EXPECT_EQ(store.calls, (QStringList{u"fetchEntry"_s, u"insertEntryTask"_s, u"updateEntry"_s}));
    EXPECT_EQ(added.title, u"Call Ana"_s);
    EXPECT_FALSE(added.description);
    // The note already has tasks with orders 0, 1 and 2, so the new one goes last.
    EXPECT_EQ(added.order, 3);
    EXPECT_EQ(added.priority, TaskPriority::medium);
    EXPECT_TRUE(added.addedToTodoList);
    EXPECT_FALSE(added.wasAutoAdded);
    EXPECT_EQ(added.entryId, std::optional<QUuid>(noteId));
    EXPECT_EQ(added.projectId, std::optional<QUuid>(project));
    // The due date is midnight UTC of the user's day, without the clock's time of 10:00.
    EXPECT_EQ(added.scheduledDate, QDateTime(QDate(2024, 6, 1), QTime(0, 0), Qt::UTC));
    EXPECT_TRUE(store.tasks.contains(added.id));
    ASSERT_EQ(lastUpdate()["generated_tasks"].size(), 4u);
    // Ids inside generated_tasks are written in upper case, while the user id on the note is in
    // lower case.
    EXPECT_EQ(lastUpdate()["generated_tasks"][3]["id"], upperText(added.id).toStdString());
    EXPECT_EQ(lastUpdate()["updated_at"], stamp);
    EXPECT_EQ(stored().generatedTasks.size(), 4);
}

TEST_F(EntryManualEditServiceTest, TaskEditsChangeTheRowAndTheWholeList)
{
    // Task 2 is on the to-do list, so both its row and its entry in the note's list must change.
    const JournalTask edited = runTask(service.editTask(noteId, taskId(2), u" Renamed "_s, std::nullopt));
    EXPECT_EQ(edited.title, u"Renamed"_s);
    EXPECT_FALSE(edited.description) << "editing without a description clears it";
    EXPECT_EQ(store.tasks.value(taskId(2)).title, u"Renamed"_s);

    // Set beforehand so the test can see that a new priority clears the quadrant and that the
    // returned task has no owner.
    store.entries[noteId].generatedTasks[0].eisenhowerQuadrant = EisenhowerQuadrant::q1;
    store.entries[noteId].generatedTasks[0].ownerUserId = me;
    const JournalTask prioritised = runTask(service.setTaskPriority(noteId, taskId(0), TaskPriority::high));
    EXPECT_EQ(prioritised.priority, TaskPriority::high);
    EXPECT_FALSE(prioritised.eisenhowerQuadrant);
    EXPECT_FALSE(prioritised.ownerUserId);
    EXPECT_EQ(stored().generatedTasks[0].priority, TaskPriority::high);

    // Task 1 is off the list and starts without a row, so there is none to update and one has to
    // be created.
    const JournalTask listed = runTask(service.setTaskOnTodoList(noteId, taskId(1), true));
    EXPECT_TRUE(listed.addedToTodoList);
    EXPECT_TRUE(store.tasks.contains(taskId(1))) << "the upsert makes the row";

    // Drops the calls of the edits above, so the comparison below sees the deletion alone.
    store.calls.clear();
    runTask(service.deleteTask(noteId, taskId(0)));
    EXPECT_EQ(store.calls, (QStringList{u"fetchEntry"_s, u"deleteTask"_s, u"updateEntry"_s}));
    const QList<JournalTask> left = stored().generatedTasks;
    // The remaining tasks are numbered again from 0: task 1 moves from order 1 to 0 and task 2
    // from 2 to 1.
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left[0].id, taskId(1));
    EXPECT_EQ(left[0].order, 0);
    EXPECT_EQ(left[1].order, 1);

    // The note exists but its list has no task 9, so the read succeeds and the lookup fails.
    const auto unknown = errorOf<EntryManualEditError>(service.editTask(noteId, taskId(9), u"x"_s, std::nullopt));
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->kind(), EntryManualEditErrorKind::notFound);
    EXPECT_STREQ(unknown->what(), "This entry or task could not be found.");
}

TEST_F(EntryManualEditServiceTest, CompletionWritesARowOnlyForToDoTasks)
{
    runTask(service.setTaskCompleted(noteId, taskId(0), true));
    EXPECT_EQ(store.calls, (QStringList{u"fetchEntry"_s, u"updateEntryTask"_s, u"updateEntry"_s}));
    EXPECT_TRUE(store.tasks.value(taskId(0)).isCompleted);
    // The completion time is cut to whole seconds, although the clock stands at 10:00:00.123 and
    // updated_at keeps its milliseconds.
    EXPECT_EQ(lastUpdate()["generated_tasks"][0]["completed_at"], "2024-06-01T10:00:00Z");

    store.calls.clear();
    runTask(service.setTaskCompleted(noteId, taskId(1), true));
    // Task 1 has no row, so only the note's list is written.
    EXPECT_EQ(store.calls, (QStringList{u"fetchEntry"_s, u"updateEntry"_s}));

    runTask(service.setTaskCompleted(noteId, taskId(0), false));
    // Reopening a task removes the key altogether and does not write a null.
    EXPECT_FALSE(lastUpdate()["generated_tasks"][0].contains("completed_at"));
    EXPECT_FALSE(store.tasks.value(taskId(0)).isCompleted);
    EXPECT_FALSE(store.tasks.value(taskId(0)).completedAt);
}

// Which step fails, and what the service puts back before it reports the failure.
struct RollbackCase
{
    // Becomes the last part of the test's name, so it must be unique in the list and made of
    // letters and digits.
    const char *name;
    // Takes the service as an argument because the cases are built before any fixture, and so any
    // service, exists.
    std::function<QCoro::Task<>(EntryManualEditService &)> operation;
    // Name of the store call that is made to fail.
    const char *failing;
    // The full call list, undo included, so a missing or an extra undo step both show up.
    QStringList expectedCalls;
};

// Adds the case parameter to the ordinary fixture, so each case starts with its own store and the
// same note.
class EntryManualEditRollbackTest : public EntryManualEditServiceTest, public ::testing::WithParamInterface<RollbackCase>
{
};

TEST_P(EntryManualEditRollbackTest, PutsTheRowBackAndReportsTheFirstFailure)
{
    const RollbackCase &c = GetParam();
    // Copied before the operation, as the row may be changed and put back in between.
    const JournalTask before = store.tasks.value(taskId(0));
    // Uses the 503 error, which the service must turn into its own network kind.
    store.failNextCallOf.insert(QString::fromLatin1(c.failing), std::make_exception_ptr(serviceUnavailable()));
    const auto error = errorOf<EntryManualEditError>(c.operation(service));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), EntryManualEditErrorKind::network);
    EXPECT_EQ(store.calls, c.expectedCalls);
    EXPECT_EQ(stored().generatedTasks.size(), 3) << "the note's list is unchanged";
    EXPECT_EQ(store.tasks.value(taskId(0)).title, before.title);
    EXPECT_EQ(store.tasks.value(taskId(0)).isCompleted, before.isCompleted);
    EXPECT_TRUE(store.tasks.contains(taskId(0)));
    // The fixture starts with rows for tasks 0 and 2. A third would be one that addTask did not
    // take back.
    EXPECT_EQ(store.tasks.size(), 2) << "no new row is left behind";
}

// The empty first argument leaves the suite name without a prefix. The undo also runs when the row
// write itself fails: addTaskRowFails expects deleteTask right after the failed insert, and
// completionRowFails a second updateEntryTask. When the list write fails, the undo comes after
// updateEntry. Deleting is undone by inserting the row again.
INSTANTIATE_TEST_SUITE_P(
    , EntryManualEditRollbackTest,
    ::testing::Values(
        RollbackCase{"addTaskRowFails",
                     [](EntryManualEditService &s) { return withoutResult(s.addTask(EntryEditingTest::noteId, u"New"_s, std::nullopt)); },
                     "insertEntryTask", {u"fetchEntry"_s, u"insertEntryTask"_s, u"deleteTask"_s}},
        RollbackCase{"addTaskListFails",
                     [](EntryManualEditService &s) { return withoutResult(s.addTask(EntryEditingTest::noteId, u"New"_s, std::nullopt)); },
                     "updateEntry", {u"fetchEntry"_s, u"insertEntryTask"_s, u"updateEntry"_s, u"deleteTask"_s}},
        RollbackCase{"editTaskListFails",
                     [](EntryManualEditService &s) {
                         // Of the two updateEntryTask calls expected, the first renames the row
                         // and the second restores its old title.
                         return withoutResult(s.editTask(EntryEditingTest::noteId, EntryEditingTest::taskId(0), u"Renamed"_s, std::nullopt));
                     },
                     "updateEntry", {u"fetchEntry"_s, u"updateEntryTask"_s, u"updateEntry"_s, u"updateEntryTask"_s}},
        RollbackCase{"priorityListFails",
                     [](EntryManualEditService &s) {
                         // Takes the same path as the title edit: the row is changed, the list
                         // write fails and the row is written back.
                         return withoutResult(s.setTaskPriority(EntryEditingTest::noteId, EntryEditingTest::taskId(0), TaskPriority::low));
                     },
                     "updateEntry", {u"fetchEntry"_s, u"updateEntryTask"_s, u"updateEntry"_s, u"updateEntryTask"_s}},
        RollbackCase{"completionRowFails",
                     [](EntryManualEditService &s) { return s.setTaskCompleted(EntryEditingTest::noteId, EntryEditingTest::taskId(0), true); },
                     "updateEntryTask", {u"fetchEntry"_s, u"updateEntryTask"_s, u"updateEntryTask"_s}},
        RollbackCase{"deleteListFails",
                     [](EntryManualEditService &s) { return s.deleteTask(EntryEditingTest::noteId, EntryEditingTest::taskId(0)); },
                     "updateEntry", {u"fetchEntry"_s, u"deleteTask"_s, u"updateEntry"_s, u"insertEntryTask"_s}}),
    [](const ::testing::TestParamInfo<RollbackCase> &info) { return std::string(info.param.name); });

TEST_F(EntryManualEditServiceTest, ADeletedTaskThatWasOffTheListIsNotPutBack)
{
    // Task 1 never had a row, so putting one back would create a row that was not there before.
    // The calls therefore end at the failed updateEntry, with no insertEntryTask.
    store.failNextCallOf.insert(u"updateEntry"_s, std::make_exception_ptr(serviceUnavailable()));
    EXPECT_TRUE(errorOf<EntryManualEditError>(service.deleteTask(noteId, taskId(1))));
    EXPECT_EQ(store.calls, (QStringList{u"fetchEntry"_s, u"deleteTask"_s, u"updateEntry"_s}));
}

TEST_F(EntryManualEditServiceTest, LinksRefuseASelfLinkAndPassTheStoresAnswers)
{
    // Both ids are equal, which can be seen without the store, so no call is made.
    EXPECT_EQ(errorOf<EntryManualEditError>(service.addLink(noteId, noteId))->kind(), EntryManualEditErrorKind::cannotLinkEntryToItself);
    EXPECT_TRUE(store.calls.isEmpty());
    const EntryReference link = runTask(service.addLink(noteId, otherNote));
    EXPECT_EQ(link.sourceEntryId, noteId);
    // The link was made from noteId to otherNote and is found from the target's side as well.
    EXPECT_EQ(runTask(service.fetchLinks(otherNote)).size(), 1);
    // Removal goes by the id of the link, not by the id of either note.
    runTask(service.removeLink(link.id));
    EXPECT_TRUE(runTask(service.fetchLinks(noteId)).isEmpty());
    store.failNextCallOf.insert(u"fetchEntryReferences"_s, std::make_exception_ptr(serviceUnavailable()));
    EXPECT_EQ(errorOf<EntryManualEditError>(service.fetchLinks(noteId))->kind(), EntryManualEditErrorKind::network);
}

// Two task changes on one note started back to back: each reads what the other wrote.
TEST_F(EntryManualEditServiceTest, AnAddAndACompletionStartedTogetherBothLand)
{
    QStringList log;
    GatedEntryDataStore gated(store, log);
    // Each read now waits at a gate until the test releases it, which lets the test count how many
    // operations have got as far as reading.
    gated.holdReads = true;
    // Works through the gated store but on the fixture's queue, which both operations below share.
    EntryManualEditService onGate({gated, clock, uuids, QTimeZone(QByteArrayLiteral("UTC")), queue});

    std::optional<JournalTask> added;
    bool completed = false;
    // The service and the target come in as parameters, which are kept in the coroutine's frame;
    // captures would stay in the lambda object. The locals they refer to must outlive the task.
    auto addThenKeep = [](EntryManualEditService &s, std::optional<JournalTask> *out) -> QCoro::Task<> {
        const JournalTask task = co_await s.addTask(EntryEditingTest::noteId, u"Book room"_s, std::nullopt);
        *out = task;
    };
    auto completeThenMark = [](EntryManualEditService &s, bool *out) -> QCoro::Task<> {
        co_await s.setTaskCompleted(EntryEditingTest::noteId, EntryEditingTest::taskId(2), true);
        *out = true;
    };
    // The add starts running on this line and so is first in the queue. The order of these two
    // lines decides which operation goes first.
    QCoro::Task<> adding = addThenKeep(onGate, &added);
    QCoro::Task<> completing = completeThenMark(onGate, &completed);
    QCoreApplication::processEvents();
    // Were both reads open at once, both operations would start from the same three tasks, and the
    // later list write would drop the earlier change.
    ASSERT_EQ(gated.readGates.size(), 1) << "the completion waits for the add to finish";
    gated.readGates[0].release();
    QCoreApplication::processEvents();
    // The second read appears only once the add has written its list, so the completion sees four
    // tasks.
    ASSERT_EQ(gated.readGates.size(), 2);
    gated.readGates[1].release();
    // Waits for each task to end, so that a failure inside it surfaces here.
    runTask(std::move(adding));
    runTask(std::move(completing));
    EXPECT_TRUE(completed);

    const QList<JournalTask> tasks = stored().generatedTasks;
    ASSERT_EQ(tasks.size(), 4);
    EXPECT_EQ(tasks[3].id, added->id);
    EXPECT_TRUE(tasks[2].isCompleted);
    // The three calls of the add come first, then the three of the completion, with none in
    // between.
    EXPECT_EQ(log, (QStringList{u"entries.fetchEntry"_s, u"entries.insertEntryTask"_s, u"entries.updateEntry"_s,
                                u"entries.fetchEntry"_s, u"entries.updateEntryTask"_s, u"entries.updateEntry"_s}));
}

// A dictation that lands while the text is being edited: neither puts back the other's blocks.
TEST_F(EntryManualEditServiceTest, ADictationAndATextEditStartedTogetherBothLand)
{
    QStringList log;
    GatedEntryDataStore gated(store, log);
    gated.holdReads = true;
    EntryManualEditService onGate({gated, clock, uuids, QTimeZone(QByteArrayLiteral("UTC")), queue});
    // The transcript is given at once, so the only thing that holds the dictation back is the gate
    // on its read.
    store.functionReply = [](const QString &, const Json &) { return Json{{"text", "dictated"}}; };

    auto dictate = [](EntryManualEditService &s) -> QCoro::Task<> {
        co_await s.appendDictation(EntryEditingTest::noteId, QUrl::fromLocalFile(u"/tmp/rec.m4a"_s));
    };
    auto edit = [](EntryManualEditService &s) -> QCoro::Task<> {
        co_await s.updateText(EntryEditingTest::noteId, u"Rewritten"_s);
    };
    // Started first, so its append is ahead of the edit in the queue.
    QCoro::Task<> dictating = dictate(onGate);
    QCoro::Task<> editing = edit(onGate);
    QCoreApplication::processEvents();
    // A second open read here would mean that the edit had taken its blocks without the dictated
    // one and could write the list back without it.
    ASSERT_EQ(gated.readGates.size(), 1) << "the edit waits for the dictation's append";
    gated.readGates[0].release();
    QCoreApplication::processEvents();
    ASSERT_EQ(gated.readGates.size(), 2);
    gated.readGates[1].release();
    runTask(std::move(dictating));
    runTask(std::move(editing));

    // The edit read the note after the append, so it replaced the first of four blocks and kept
    // the dictated one at the end.
    EXPECT_EQ(stored().allRawContent, (QStringList{u"Rewritten"_s, u"Added later"_s, u"And more"_s, u"dictated"_s}));
    EXPECT_EQ(stored().rawContent, u"Rewritten"_s);
}

} // namespace
} // namespace quorvel::test

namespace quorvel::test {
namespace {

// 08:00 in Sydney is 22:00 UTC of the day before: the new task is still due on the user's day.
TEST(EntryManualEditTaskDay, ANewTaskIsDueOnTheUsersLocalDay)
{
    const QTimeZone sydney(QByteArrayLiteral("Australia/Sydney"));
    // An explicit zone is tested on any machine; the fallback to the system's zone is added only
    // where that zone is Sydney.
    QList<std::optional<QTimeZone>> zones{sydney};
    if (QTimeZone::systemTimeZoneId() == "Australia/Sydney")
        zones.append(std::nullopt); // the system's zone, as the shared service uses it
    for (const std::optional<QTimeZone> &zone : zones) {
        // The clock stands at 22:00 UTC on 31 May, so a due date taken from the UTC date would be
        // a day early.
        ManualClock clock(QDateTime(QDate(2024, 6, 1), QTime(8, 0), sydney).toUTC());
        SequentialUuidSource uuids;
        InMemoryEntryDataStore store(clock, uuids);
        store.userId = EntryEditingTest::me;
        // The note has no tasks, so the added one is at index 0 of the written list.
        JournalEntry entry;
        entry.id = EntryEditingTest::noteId;
        store.entries.insert(entry.id, entry);
        EntryManualEditService service({store, clock, uuids, zone, NoteWriteQueue::create()});
        const JournalTask added = runTask(service.addTask(entry.id, u"Water plants"_s, std::nullopt));
        // The expected value is midnight UTC of the local date, 1 June. Midnight in Sydney would
        // be 14:00 UTC on 31 May. The message tells whether the zone was given or taken from the
        // system.
        EXPECT_EQ(added.scheduledDate, QDateTime(QDate(2024, 6, 1), QTime(0, 0), Qt::UTC)) << bool(zone);
        EXPECT_EQ(store.entryUpdates.value(0).second["generated_tasks"][0]["scheduled_date"], "2024-06-01T00:00:00Z");
    }
}

} // namespace
} // namespace quorvel::test
