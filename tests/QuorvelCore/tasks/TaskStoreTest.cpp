/*
 * Drives the task store through loads, local changes, failures and account switches, and checks
 * the list, contexts, signals, messages and backend calls that result. Store operations are
 * coroutines: a change shows in the list at once, then the operation waits for the data store. A
 * gate holds a named call, and release or fail answers it, so a test can fix the order in which
 * overlapping operations finish. Gates are set after the initial loadWith, which would otherwise
 * wait on them, and a held operation is run to its end after its answer.
 */
#include "TaskStoreFixture.h"

#include "support/UuidText.h"

using namespace Qt::Literals::StringLiterals;

namespace quorvel::test {
namespace {

// ---- loading ---------------------------------------------------------------------------------------

TEST_F(TaskStoreTest, loadAppliesTheListInOrderWithContextsAndPeople)
{
    // Given out of order on purpose: the done task shares day 5 with the assigned one but belongs
    // after all open tasks, so the expected order is 2, 1, 3.
    JournalTask later = task(1);
    later.scheduledDate = day(7);
    JournalTask assigned = task(2);
    assigned.ownerUserId = other;
    assigned.assignedToUserId = me;
    JournalTask done = task(3);
    done.isCompleted = true;
    const SharedUserInfo bob{other, QStringLiteral("BB"), QStringLiteral("Bob Baker"), std::nullopt, std::nullopt};
    memory.people.insert(other, bob);
    // Spies are attached before the load, because they count just what is emitted after they
    // exist.
    QSignalSpy tasksSpy(&store, &TaskStore::tasksChanged);
    QSignalSpy loadingSpy(&store, &TaskStore::isLoadingChanged);

    loadWith({done, later, assigned});

    EXPECT_EQ(idsInList(), (QList<QUuid>{taskId(2), taskId(1), taskId(3)}));
    EXPECT_EQ(listed(2).ownerInfo, bob);
    EXPECT_FALSE(listed(2).assigneeInfo); // the account itself is never looked up
    EXPECT_EQ(store.contexts().size(), 3);
    EXPECT_TRUE(store.hasLoaded());
    EXPECT_EQ(store.loadedAccountId(), me);
    EXPECT_EQ(store.lastLoadedAt(), clock.now());
    EXPECT_FALSE(store.isLoading());
    EXPECT_EQ(store.loadsInFlight(), 0);
    // Tasks, contexts and people arrive as one change, so views redraw once rather than once per
    // stage.
    EXPECT_EQ(tasksSpy.count(), 1);
    // One signal for the start of the load and one for its end.
    EXPECT_EQ(loadingSpy.count(), 2);
    EXPECT_EQ(data.calls, (QStringList{u"fetchTasks"_s, u"fetchUserInfos"_s}));

    // Loaded for the same account: nothing is fetched and isLoading is not touched.
    runTask(store.load(false));
    EXPECT_EQ(data.calls.size(), 2);
    EXPECT_EQ(loadingSpy.count(), 2);
}

TEST_F(TaskStoreTest, aListWithoutOtherPeopleMakesNoLookupAndAFailedLookupIsIgnored)
{
    loadWith({task(1)});
    EXPECT_EQ(data.calls, QStringList{u"fetchTasks"_s});

    JournalTask shared = task(2);
    shared.assignedToUserId = other;
    memory.tasks.append(shared);
    // Holding the lookup lets the fetch succeed and the lookup alone fail.
    data.gate({u"fetchUserInfos"_s});
    auto loading = store.load(true);
    data.fail(u"fetchUserInfos"_s, networkError());
    runTask(std::move(loading));
    EXPECT_EQ(store.tasks().size(), 2);
    EXPECT_FALSE(listed(2).assigneeInfo);
    // People's details are an extra: without them the tasks are still listed, and the user gets no
    // message.
    EXPECT_FALSE(store.errorMessage());
}

TEST_F(TaskStoreTest, aFailedFirstLoadKeepsTheEmptyListAndTriesAgainUnforced)
{
    LogCapture log;
    memory.tasks = {task(1)};
    // Makes the next data store call fail and is then used up, so the second load below succeeds.
    memory.failNext = networkError();
    runTask(store.load(false));

    EXPECT_EQ(store.errorMessage(), u"The network connection was lost.");
    EXPECT_TRUE(log.contains(u"[TaskStore] load failed: The network connection was lost."_s));
    EXPECT_TRUE(store.tasks().isEmpty());
    // A failed load must not count as loaded; otherwise the unforced load below would skip the
    // fetch and the list would stay empty.
    EXPECT_FALSE(store.hasLoaded());
    EXPECT_FALSE(store.isLoading());

    runTask(store.load(false));
    EXPECT_EQ(store.tasks().size(), 1);
    EXPECT_FALSE(store.errorMessage()); // a successful load clears it
}

TEST_F(TaskStoreTest, anotherAccountEmptiesTheListBeforeTheFetch)
{
    loadWith({task(1)});
    memory.tasks = {task(2)};
    memory.userId = other;
    data.gate({u"fetchTasks"_s});

    // The call runs up to the held fetch before it returns, so the checks below see the state
    // while the answer is still out. The old account's tasks must be gone by then, not just once
    // the new ones arrive.
    auto loading = store.load(false);
    EXPECT_TRUE(store.tasks().isEmpty());
    EXPECT_TRUE(store.contexts().isEmpty());
    EXPECT_FALSE(store.hasLoaded());
    EXPECT_FALSE(store.lastLoadedAt());
    EXPECT_TRUE(store.isLoading());

    data.release(u"fetchTasks"_s);
    runTask(std::move(loading));
    EXPECT_EQ(idsInList(), QList<QUuid>{taskId(2)});
    EXPECT_EQ(store.loadedAccountId(), other);

    // Signed out: the same reset, then an empty list that counts as loaded for nobody.
    memory.userId.reset();
    // Takes the gate away so that no fetch can hold the next load.
    data.ungate(u"fetchTasks"_s);
    runTask(store.load(false));
    EXPECT_TRUE(store.tasks().isEmpty());
    EXPECT_TRUE(store.hasLoaded());
    EXPECT_FALSE(store.loadedAccountId());
}

TEST_F(TaskStoreTest, anAccountChangeDuringTheFetchOrTheLookupDiscardsTheResult)
{
    JournalTask shared = task(1);
    shared.assignedToUserId = other;
    memory.tasks = {shared};
    // Neither gate is lifted in the loop; each round answers the calls it wants to let through.
    data.gate({u"fetchTasks"_s, u"fetchUserInfos"_s});

    for (const QString &step : {u"fetchTasks"_s, u"fetchUserInfos"_s}) {
        // The load has to begin under the original account; the switch comes further down, while a
        // call is held.
        memory.userId = me;
        QSignalSpy tasksSpy(&store, &TaskStore::tasksChanged);
        QSignalSpy errorSpy(&store, &TaskStore::errorMessageChanged);
        auto loading = store.load(true);
        // For the second step the fetch is answered while the account is still the right one,
        // which brings the load to its lookup before the switch. In the first step the lookup is
        // not released, so the load can finish only by giving up before it.
        if (step == u"fetchUserInfos")
            data.release(u"fetchTasks"_s);
        memory.userId = other;
        data.release(step);
        runTask(std::move(loading));

        EXPECT_TRUE(store.tasks().isEmpty()) << step.toStdString();
        // The discarded load counts as neither a change nor an error, so no listener hears of it.
        EXPECT_EQ(tasksSpy.count(), 0) << step.toStdString();
        EXPECT_EQ(errorSpy.count(), 0) << step.toStdString();
        EXPECT_FALSE(store.hasLoaded());
        EXPECT_FALSE(store.isLoading());
        // The counter must fall on this early exit too, or the store would appear to be loading
        // for good.
        EXPECT_EQ(store.loadsInFlight(), 0);
    }
}

TEST_F(TaskStoreTest, aWriteInFlightOrSettledDuringTheLoadKeepsItsLocalValue)
{
    JournalTask shared = task(1);
    shared.assignedToUserId = other; // makes the load look people up, a second suspension
    loadWith({shared, task(2)});
    data.gate({u"fetchTasks"_s, u"fetchUserInfos"_s, u"setTaskCompleted"_s, u"updateTask"_s});

    // Task 1: its write settles between the fetch and the merge. Task 2: still in flight at the merge.
    auto ticking = store.setCompleted(listed(1), true);
    auto renaming = store.updateDetails(listed(2), u"Renamed"_s, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    auto loading = store.load(true);
    data.release(u"fetchTasks"_s); // the server still has the old values
    data.release(u"setTaskCompleted"_s);
    runTask(std::move(ticking));
    // Once settled, the write no longer counts as in flight. This set is what still tells the
    // merge to prefer the local value.
    EXPECT_TRUE(store.writesSettledDuringLoad().contains(taskId(1)));
    data.release(u"fetchUserInfos"_s);
    runTask(std::move(loading));

    EXPECT_TRUE(listed(1).isCompleted);
    EXPECT_EQ(listed(2).title, u"Renamed");
    // With no load left there is nothing to protect, and a stale entry would shield the task from
    // the next load.
    EXPECT_TRUE(store.writesSettledDuringLoad().isEmpty());
    // The merge must leave this count alone, since the write itself lowers it when it ends.
    EXPECT_EQ(store.writesInFlight().value(taskId(2)), 1);
    data.release(u"updateTask"_s);
    runTask(std::move(renaming));
    EXPECT_TRUE(store.writesInFlight().isEmpty());
}

TEST_F(TaskStoreTest, aTaskDeletedDuringALoadStaysDeleted)
{
    loadWith({task(1), task(2)});
    data.gate({u"fetchTasks"_s, u"deleteTask"_s});

    auto loading = store.load(true);
    // Removes the task from the list immediately, while both the fetch and the delete are still
    // unanswered.
    auto deleting = store.deleteTask(taskId(1));
    data.release(u"fetchTasks"_s); // the server still returns it
    runTask(std::move(loading));
    // The fetched list contains task 1, so it is the pending delete that keeps it from coming
    // back.
    EXPECT_EQ(idsInList(), QList<QUuid>{taskId(2)});
    EXPECT_FALSE(store.context(taskId(1)));

    data.release(u"deleteTask"_s);
    runTask(std::move(deleting));
    EXPECT_EQ(idsInList(), QList<QUuid>{taskId(2)});
    EXPECT_TRUE(store.writesInFlight().isEmpty());
}

TEST_F(TaskStoreTest, anInsertTheServerDidNotReturnYetSurvivesTheLoadSortedIntoPlace)
{
    JournalTask later = task(1);
    later.scheduledDate = day(9);
    loadWith({later});
    data.gate({u"fetchTasks"_s, u"insertTask"_s});

    auto adding = store.addTask(u"Buy milk"_s, project, std::nullopt, day(6), TaskPriority::medium);
    // Day 6 sorts before day 9, so the new task is already first while its insert is held. Its id
    // is generated, hence read from the list.
    const QUuid added = store.tasks().first().id;
    auto loading = store.load(true);
    data.release(u"fetchTasks"_s);
    runTask(std::move(loading));

    // The fetched list has task 1 alone. The added task is kept because its insert is still out,
    // and it is sorted in rather than appended.
    EXPECT_EQ(idsInList(), (QList<QUuid>{added, taskId(1)}));
    EXPECT_EQ(store.context(added), (TaskContext{project, std::nullopt, std::nullopt}));
    data.release(u"insertTask"_s);
    EXPECT_TRUE(runTask(std::move(adding)));
}

// Rows the app wrote by another path (the welcome tasks, a typed task) are listed at once in each
// state the list can be in; a read out since before they were written does not take them away.
TEST_F(TaskStoreTest, tasksTheAppCreatedElsewhereAreListedAtOnceInEveryState)
{
    struct Case
    {
        const char *name;
        bool loadedFirst;
        bool readOut;
    };
    const Case cases[] = {
        {"never loaded", false, false},
        {"loaded and fresh", true, false},
        {"a read out that left before the rows existed", true, true},
        {"the first read out", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A separate store per case, since loading leaves state behind that would blur the next
        // one. The data store is shared.
        TaskStore fresh(TaskStore::Collaborators{data, clock, uuids, analytics, QTimeZone(QByteArrayLiteral("UTC"))});
        if (c.loadedFirst)
            runTask(fresh.load(true));
        JournalTask welcome = task(7, u"Say hello"_s);
        welcome.entryId = note;
        std::optional<QCoro::Task<>> loading;
        // Leaves a read waiting, so the announcement below arrives between the request and its
        // answer.
        if (c.readOut) {
            data.gate({u"fetchTasks"_s});
            loading.emplace(fresh.load(true));
        }
        QSignalSpy changed(&fresh, &TaskStore::tasksChanged);
        // The row is not put into memory.tasks, so no fetch in this test returns it. It stays
        // listed because the store keeps it, not because the backend supplies it.
        fresh.listCreated({welcome});
        ASSERT_EQ(fresh.tasks().size(), 1);
        EXPECT_EQ(fresh.tasks().first().id, welcome.id);
        // The number of signals may differ between the states; what matters is that listeners hear
        // of the row.
        EXPECT_GE(changed.count(), 1);
        EXPECT_EQ(fresh.context(welcome.id), (TaskContext{std::nullopt, note, std::nullopt}));
        if (loading) {
            data.release(u"fetchTasks"_s);
            runTask(std::move(*loading));
            // Both the unforced load below and the next case need the fetch to run freely.
            data.ungate(u"fetchTasks"_s);
        }
        // A load that is not forced keeps the listed rows; a repeated announcement lists nothing twice.
        runTask(fresh.load(false));
        fresh.listCreated({welcome});
        ASSERT_EQ(fresh.tasks().size(), 1);
        EXPECT_EQ(fresh.tasks().first().id, welcome.id);
    }
}

TEST_F(TaskStoreTest, tasksCreatedForAnotherAccountAreNotListed)
{
    loadWith({task(1)});
    // The list still belongs to the first account, as nothing has reloaded it. Adding the row
    // would mix two people's tasks.
    memory.userId = other;
    store.listCreated({task(2)});
    EXPECT_EQ(idsInList(), QList<QUuid>{taskId(1)});
    // Being signed out is refused in the same way, although the loaded list is still there.
    memory.userId = std::nullopt;
    store.listCreated({task(3)});
    EXPECT_EQ(idsInList(), QList<QUuid>{taskId(1)});
}

TEST_F(TaskStoreTest, twoOverlappingWritesWhereTheFirstFailsUndoOnlyTheFirstsOwnChange)
{
    loadWith({task(1, u"Draft"_s)});
    data.gate({u"updateTask"_s});
    QSignalSpy tasksSpy(&store, &TaskStore::tasksChanged);

    // Changes the title only, and the second call the priority only. An undo that restored the
    // whole task would wipe out the second change too.
    auto first = store.updateDetails(listed(1), u"First"_s, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    auto second = store.updateDetails(listed(1), std::nullopt, std::nullopt, std::nullopt, TaskPriority::high,
                                      std::nullopt);
    EXPECT_EQ(listed(1).title, u"First");
    EXPECT_EQ(listed(1).priority, TaskPriority::high);
    // A count rather than a flag: when the first write ends, the task must still be protected for
    // the second.
    EXPECT_EQ(store.writesInFlight().value(taskId(1)), 2);
    EXPECT_EQ(tasksSpy.count(), 2); // one notification per local change

    // Held calls of the same name are answered oldest first, so this failure reaches the first
    // update.
    data.fail(u"updateTask"_s, networkError());
    runTask(std::move(first));
    // Falls back to the title from before the first write, since nothing has changed the title
    // since.
    EXPECT_EQ(listed(1).title, u"Draft");
    EXPECT_EQ(listed(1).priority, TaskPriority::high); // the later change, still on its way, stays
    EXPECT_EQ(store.errorMessage(), u"Couldn't update task: The network connection was lost.");
    EXPECT_EQ(store.writesInFlight().value(taskId(1)), 1);
    EXPECT_EQ(tasksSpy.count(), 3); // one for the rollback

    data.release(u"updateTask"_s);
    runTask(std::move(second));
    EXPECT_EQ(listed(1).priority, TaskPriority::high) << "as the backend holds it";
    EXPECT_TRUE(store.writesInFlight().isEmpty());
    EXPECT_EQ(tasksSpy.count(), 3); // the order did not change: no re-sort notice
}

TEST_F(TaskStoreTest, overlappingLoadsKeepTheSettledWritesUntilBothHaveFinished)
{
    loadWith({task(1)});
    data.gate({u"fetchTasks"_s, u"setTaskOnTodoList"_s});
    QSignalSpy loadingSpy(&store, &TaskStore::isLoadingChanged);

    auto first = store.load(true);
    // A second forced load does not join the first; each makes its own fetch, which is why two
    // releases are needed.
    auto second = store.load(true);
    auto writing = store.setOnTodoList(listed(1), false);
    data.release(u"setTaskOnTodoList"_s);
    runTask(std::move(writing));
    data.release(u"fetchTasks"_s);
    runTask(std::move(first));
    EXPECT_TRUE(store.isLoading()); // the newer read is still out
    EXPECT_EQ(store.loadsInFlight(), 1);
    // The second read also set out before the write settled, so its answer may be out of date as
    // well. Clearing the entry after the first load would let that answer undo the change.
    EXPECT_TRUE(store.writesSettledDuringLoad().contains(taskId(1)));

    data.release(u"fetchTasks"_s);
    runTask(std::move(second));
    EXPECT_FALSE(listed(1).addedToTodoList);
    EXPECT_TRUE(store.writesSettledDuringLoad().isEmpty());
    // Two loads give four signals, although isLoading still reads true after the first ends. A
    // listener must read the value and not assume that it flipped.
    EXPECT_EQ(loadingSpy.count(), 4);
}

TEST_F(TaskStoreTest, theNewestLoadWinsWhenAnswersArriveInReverseOrder)
{
    loadWith({task(1)});
    data.gate({u"fetchTasks"_s});
    auto older = store.load(true);
    // Lifts the gate for later calls; the one already held stays held until its release.
    data.ungate(u"fetchTasks"_s);
    memory.tasks = {task(1), task(2)};
    runTask(store.load(true));
    EXPECT_EQ(idsInList(), (QList<QUuid>{taskId(1), taskId(2)}));

    // The older read answers last, with the list from before the second task.
    memory.tasks = {task(1)};
    // The held fetch reads memory when it is released, so it answers with the shorter list set
    // just above.
    data.release(u"fetchTasks"_s);
    runTask(std::move(older));
    EXPECT_EQ(idsInList(), (QList<QUuid>{taskId(1), taskId(2)})) << "the older answer is dropped";
    EXPECT_EQ(store.loadsInFlight(), 0);
}

TEST_F(TaskStoreTest, reloadIfStaleLoadsOnlyALoadedListOlderThanTenSeconds)
{
    // A list that was never loaded is not stale, so there is nothing to refresh.
    runTask(store.reloadIfStale());
    EXPECT_TRUE(data.calls.isEmpty());

    loadWith({task(1)});
    // Exactly ten seconds still counts as fresh; the single millisecond added below makes it
    // 10,001 and triggers the second fetch.
    clock.advance(std::chrono::milliseconds(10'000));
    runTask(store.reloadIfStale());
    EXPECT_EQ(data.calls.size(), 1);
    clock.advance(std::chrono::milliseconds(1));
    runTask(store.reloadIfStale());
    EXPECT_EQ(data.calls.size(), 2);
}

TEST_F(TaskStoreTest, lookupsByProjectAndTodoList)
{
    JournalTask inProject = task(1);
    JournalTask ownProjectOnly = task(2);
    ownProjectOnly.projectId = project;
    JournalTask doneOnList = task(3);
    doneOnList.isCompleted = true;
    JournalTask offList = task(4);
    offList.addedToTodoList = false;
    memory.tasks = {inProject, ownProjectOnly, doneOnList, offList};
    // Filled by hand instead of through loadWith, which would give every task a context and hide
    // the difference tested here.
    memory.contexts.insert(taskId(1), TaskContext{project, note, u"Standup"_s});
    runTask(store.load(false));

    // Membership is decided by the context, not by the task's own projectId: task 1 has no
    // projectId but is found, and task 2 is the reverse.
    EXPECT_EQ(store.tasksInProject(project).size(), 1); // task 2 has no context entry
    EXPECT_EQ(store.tasksInProject(project).first().id, taskId(1));
    // Completed tasks stay on the to-do list, so 1, 2 and 3 are counted; the open count leaves out
    // task 3.
    EXPECT_EQ(store.todoListTasks().size(), 3);
    EXPECT_EQ(store.openTodoListCount(), 2);
    EXPECT_EQ(store.context(taskId(1))->entryTitle, u"Standup");
    EXPECT_FALSE(store.taskWithId(taskId(9)));
}

// ---- changing a task -------------------------------------------------------------------------------

TEST_F(TaskStoreTest, tickingWritesReportsAndStampsTheCompletionTime)
{
    JournalTask fromNote = task(1);
    fromNote.wasAutoAdded = true;
    fromNote.entryId = note;
    loadWith({fromNote});
    QSignalSpy tasksSpy(&store, &TaskStore::tasksChanged);
    // Moves time on, so the completion stamp cannot be mistaken for the time of the load.
    clock.advance(std::chrono::minutes(5));

    runTask(store.setCompleted(listed(1), true));
    EXPECT_TRUE(listed(1).isCompleted);
    EXPECT_EQ(listed(1).completedAt, clock.now());
    EXPECT_EQ(tasksSpy.count(), 1);
    ASSERT_EQ(analytics.tracked(u"task_completed"_s).size(), 1);
    EXPECT_EQ(analytics.tracked(u"task_completed"_s).first().properties,
              (QVariantMap{{u"completed"_s, true}, {u"was_auto_added"_s, true}, {u"has_entry"_s, true}}));

    // Ticking again writes again with a new time; unticking clears it locally.
    clock.advance(std::chrono::minutes(1));
    runTask(store.setCompleted(listed(1), true));
    EXPECT_EQ(listed(1).completedAt, clock.now());
    runTask(store.setCompleted(listed(1), false));
    EXPECT_FALSE(listed(1).completedAt);
    EXPECT_EQ(data.calls.count(u"setTaskCompleted"_s), 3);

    store.setReportsAnalytics(false);
    runTask(store.setCompleted(listed(1), true));
    // Three writes gave three reports, the unticking included. The fourth write, made with
    // reporting off, adds none.
    EXPECT_EQ(analytics.tracked(u"task_completed"_s).size(), 3);
}

TEST_F(TaskStoreTest, aFailedWriteShowsTheChangeThenPutsItBack)
{
    loadWith({task(1)});
    LogCapture log;
    data.gate({u"setTaskOnTodoList"_s});
    QSignalSpy tasksSpy(&store, &TaskStore::tasksChanged);

    // Runs as far as the held write, so the flag is already off locally while the backend has not
    // answered.
    auto writing = store.setOnTodoList(listed(1), false);
    EXPECT_FALSE(listed(1).addedToTodoList);
    data.fail(u"setTaskOnTodoList"_s, networkError());
    runTask(std::move(writing));

    EXPECT_TRUE(listed(1).addedToTodoList);
    // One signal for the change and one for putting it back.
    EXPECT_EQ(tasksSpy.count(), 2);
    EXPECT_EQ(store.errorMessage(), u"Couldn't update task: The network connection was lost.");
    EXPECT_TRUE(log.contains(u"[TaskStore] mutate(6F1C2D3E-0000-4000-8000-000000000001) failed: "
                             "The network connection was lost."_s));
    EXPECT_TRUE(store.writesInFlight().isEmpty());

    // A failed tick of an open task reports nothing.
    memory.failNext = networkError();
    runTask(store.setCompleted(listed(1), true));
    EXPECT_TRUE(analytics.tracked(u"task_completed"_s).isEmpty());
}

TEST_F(TaskStoreTest, aWriteOnAnUnknownOrDeletedTaskChangesNothing)
{
    loadWith({task(1)});
    // Task 7 was not loaded. An unlisted task is ignored without a call or a message, unlike in
    // setAssignee, which adds it.
    runTask(store.setOnTodoList(task(7), false));
    EXPECT_TRUE(data.calls.count(u"setTaskOnTodoList"_s) == 0);
    EXPECT_TRUE(store.writesInFlight().isEmpty());
    EXPECT_FALSE(store.errorMessage());

    // Deleted while its write was out: the failure restores nothing but still tells the user.
    data.gate({u"setTaskQuadrant"_s});
    auto writing = store.setQuadrant(listed(1), EisenhowerQuadrant::q4);
    // The delete is not gated and completes while the quadrant write is out, leaving its rollback
    // no row to act on.
    runTask(store.deleteTask(taskId(1)));
    data.fail(u"setTaskQuadrant"_s, networkError());
    runTask(std::move(writing));
    EXPECT_TRUE(store.tasks().isEmpty());
    EXPECT_TRUE(store.errorMessage()->startsWith(u"Couldn't update task: "));
}

TEST_F(TaskStoreTest, quadrantChangesCompareWithTheEffectiveQuadrantOfTheGivenTask)
{
    loadWith({task(1)});
    runTask(store.setQuadrant(listed(1), EisenhowerQuadrant::q2)); // medium already means q2
    EXPECT_FALSE(listed(1).eisenhowerQuadrant);
    EXPECT_TRUE(data.calls.count(u"setTaskQuadrant"_s) == 0);

    runTask(store.setQuadrant(listed(1), EisenhowerQuadrant::q1));
    EXPECT_EQ(listed(1).eisenhowerQuadrant, EisenhowerQuadrant::q1);
    // The write reached the backend, not just the local list.
    EXPECT_EQ(memory.tasks.first().eisenhowerQuadrant, EisenhowerQuadrant::q1);

    JournalTask stale = task(1); // still medium, no quadrant: skips although the list says q1
    runTask(store.setQuadrant(stale, EisenhowerQuadrant::q2));
    EXPECT_EQ(listed(1).eisenhowerQuadrant, EisenhowerQuadrant::q1);
    EXPECT_EQ(data.calls.count(u"setTaskQuadrant"_s), 1);
}

TEST_F(TaskStoreTest, aDateChangeMovesTheTaskOnlyWhenTheWriteSucceeds)
{
    loadWith({task(1), task(2)});
    QSignalSpy tasksSpy(&store, &TaskStore::tasksChanged);

    memory.failNext = networkError();
    // The date is the third value after the task; an empty optional leaves that field as it is.
    runTask(store.updateDetails(listed(1), std::nullopt, std::nullopt, day(8), std::nullopt, std::nullopt));
    EXPECT_EQ(idsInList(), (QList<QUuid>{taskId(1), taskId(2)}));
    EXPECT_EQ(listed(1).scheduledDate, day(5));

    // Drops the signals of the failed attempt, so the count below covers the successful one alone.
    tasksSpy.clear();
    runTask(store.updateDetails(listed(1), std::nullopt, std::nullopt, day(8), std::nullopt, std::nullopt));
    // Both tasks began on day 5. Moving the row after success means that a failure has no position
    // to restore.
    EXPECT_EQ(idsInList(), (QList<QUuid>{taskId(2), taskId(1)}));
    EXPECT_EQ(tasksSpy.count(), 2); // the change, then the new order
}

TEST_F(TaskStoreTest, updateDetailsChangesOnlyWhatIsGivenAndKeepsTheContextInStep)
{
    JournalTask described = task(1);
    described.description = u"Details"_s;
    described.projectId = project;
    loadWith({described});
    store.setReportsAnalytics(false);

    runTask(store.updateDetails(listed(1), u"Only the title"_s, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    EXPECT_EQ(listed(1).title, u"Only the title");
    EXPECT_EQ(listed(1).description, u"Details");
    EXPECT_EQ(listed(1).projectId, project);

    // A cleared field differs from an empty optional: it asks for the value to be removed, while
    // an empty optional asks for no change.
    runTask(store.updateDetails(listed(1), std::nullopt, clearedField<QString>(), std::nullopt, std::nullopt,
                                clearedField<QUuid>()));
    EXPECT_FALSE(listed(1).description);
    EXPECT_FALSE(listed(1).projectId);
    // Project lookups go by the context, so it must follow the task or the task would still be
    // found under its old project.
    EXPECT_FALSE(store.context(taskId(1))->projectId);

    // A failed project change: the task gets its old project back, the context keeps the new one.
    memory.failNext = networkError();
    runTask(store.updateDetails(listed(1), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                FieldChange<QUuid>(project)));
    EXPECT_FALSE(listed(1).projectId);
    EXPECT_EQ(store.context(taskId(1))->projectId, project);
}

TEST_F(TaskStoreTest, assigningATaskNotInTheListAddsItAndTakesItOutWhenTheWriteFails)
{
    loadWith({task(1)});
    const SharedUserInfo bob{other, u"BB"_s, u"Bob Baker"_s, std::nullopt, std::nullopt};
    JournalTask fromNote = task(2);
    fromNote.entryId = note;
    // Sets the assignment time apart from the moment of the load.
    clock.advance(std::chrono::seconds(30));

    // Task 2 is not in the loaded list, so this both adds it and assigns it. The result tells
    // whether the assignment ended as asked.
    EXPECT_TRUE(runTask(store.setAssignee(fromNote, other, bob)));
    EXPECT_EQ(listed(2).assignedToUserId, other);
    EXPECT_EQ(listed(2).assignedByUserId, me);
    EXPECT_EQ(listed(2).assignedAt, clock.now());
    EXPECT_EQ(listed(2).assigneeInfo, bob);
    EXPECT_EQ(store.context(taskId(2)), (TaskContext{std::nullopt, note, std::nullopt}));

    // Bob's details are passed without an assignee id. They must be dropped, or the task would
    // show a person it is not assigned to.
    EXPECT_TRUE(runTask(store.setAssignee(listed(2), std::nullopt, bob)));
    EXPECT_FALSE(listed(2).assignedToUserId);
    EXPECT_FALSE(listed(2).assignedAt);
    EXPECT_FALSE(listed(2).assignedByUserId);
    EXPECT_FALSE(listed(2).assigneeInfo);

    memory.failNext = networkError();
    EXPECT_FALSE(runTask(store.setAssignee(task(3), other, bob)));
    // The task was listed just for this write, so undoing it means removing the row and its
    // context, not merely clearing the assignee.
    EXPECT_FALSE(store.taskWithId(taskId(3)));
    EXPECT_FALSE(store.context(taskId(3)));
    EXPECT_TRUE(store.errorMessage()->startsWith(u"Couldn't update task: "));

    // A failed unassignment of a task without an assignee still ends with "nobody": true.
    memory.failNext = networkError();
    EXPECT_TRUE(runTask(store.setAssignee(listed(1), std::nullopt, std::nullopt)));
}

// ---- adding and deleting ---------------------------------------------------------------------------

TEST_F(TaskStoreTest, addTaskBuildsTheTaskReportsItAndMirrorsItIntoItsNote)
{
    loadWith({task(1), task(2)});
    JournalEntry entry;
    entry.id = note;
    // Gives the mirror a note to update once the task has been inserted.
    memory.entries.insert(note, entry);
    QSignalSpy tasksSpy(&store, &TaskStore::tasksChanged);

    const std::optional<JournalTask> added =
        runTask(store.addTask(u"  Call the bank \n"_s, project, note, day(4), TaskPriority::high));

    ASSERT_TRUE(added);
    EXPECT_EQ(added->title, u"Call the bank");
    // Task 2 already has order 2, so the value is not unique and cannot identify a task.
    EXPECT_EQ(added->order, 2);
    EXPECT_TRUE(added->addedToTodoList);
    EXPECT_FALSE(added->isCompleted);
    EXPECT_FALSE(added->eisenhowerQuadrant);
    EXPECT_FALSE(added->listRank);
    EXPECT_EQ(added->createdAt, clock.now());
    EXPECT_EQ(idsInList().first(), added->id); // sorted: the earliest day first
    EXPECT_EQ(tasksSpy.count(), 2);
    EXPECT_EQ(store.context(added->id), (TaskContext{project, note, std::nullopt}));
    EXPECT_EQ(memory.tasks.last().ownerUserId, me);
    const auto created = analytics.calls().last();
    EXPECT_EQ(created.kind, u"trackFirstTime");
    EXPECT_EQ(created.name, u"task_created");
    EXPECT_EQ(created.properties,
              (QVariantMap{{u"source"_s, u"entry"_s}, {u"priority"_s, u"high"_s}, {u"has_project"_s, true},
                           {u"firstTimeKind"_s, u"task"_s}}));

    // The note is updated by queued work that addTask does not wait for, so the events must run
    // before the check.
    flushEvents();
    ASSERT_EQ(memory.entryUpdates.size(), 1);
    // The note keeps its generated tasks as a list, and the new task is the first one in it.
    EXPECT_EQ(memory.entryUpdates.first().second["generated_tasks"][0]["title"], "Call the bank");

    runTask(store.addTask(u"Stand-alone"_s, std::nullopt, std::nullopt, day(5), TaskPriority::medium));
    flushEvents();
    // A task without a note triggers no mirroring, so the count stays at one even after the events
    // have run.
    EXPECT_EQ(memory.entryUpdates.size(), 1);
    EXPECT_EQ(analytics.calls().last().properties.value(u"source"_s), u"manual"_s);
}

TEST_F(TaskStoreTest, addTaskRefusesAnEmptyTitleOrNobodySignedInAndUndoesAFailedInsert)
{
    loadWith({task(1)});
    // Forgets the fetch made by the load, so that an empty list below proves that neither refusal
    // reached the data store.
    data.calls.clear();
    // The title is trimmed first, so one made of spaces and line breaks counts as empty.
    EXPECT_FALSE(runTask(store.addTask(u" \n\t"_s, std::nullopt, std::nullopt, day(5), TaskPriority::medium)));
    memory.userId.reset();
    EXPECT_FALSE(runTask(store.addTask(u"Title"_s, std::nullopt, std::nullopt, day(5), TaskPriority::medium)));
    EXPECT_TRUE(data.calls.isEmpty());
    EXPECT_FALSE(store.errorMessage());

    memory.userId = me;
    LogCapture log;
    memory.failNext = networkError();
    EXPECT_FALSE(runTask(store.addTask(u"Title"_s, std::nullopt, std::nullopt, day(5), TaskPriority::medium)));
    EXPECT_EQ(idsInList(), QList<QUuid>{taskId(1)});
    // The context added with the task has to go as well, or it would linger for an id that is no
    // longer listed.
    EXPECT_EQ(store.contexts().size(), 1);
    EXPECT_EQ(store.errorMessage(), u"Couldn't add task: The network connection was lost.");
    EXPECT_TRUE(log.contains(u"[TaskStore] add failed: The network connection was lost."_s));
    // Creation is reported after the insert succeeds, so a failed one leaves no trace in the
    // statistics.
    EXPECT_TRUE(analytics.calls().isEmpty());
    EXPECT_TRUE(store.writesInFlight().isEmpty());
}

TEST_F(TaskStoreTest, aFailedDeletePutsTheTaskBackAtItsPlaceOrAtTheEnd)
{
    loadWith({task(1), task(2), task(3), task(4)});
    LogCapture log;
    memory.failNext = networkError();
    runTask(store.deleteTask(taskId(3)));
    // Task 3 returns to index 2, between its old neighbours, not to the end.
    EXPECT_EQ(idsInList(), (QList<QUuid>{taskId(1), taskId(2), taskId(3), taskId(4)}));
    EXPECT_TRUE(store.context(taskId(3)));
    EXPECT_EQ(store.errorMessage(), u"Couldn't delete task: The network connection was lost.");
    EXPECT_TRUE(log.contains(u"[TaskStore] delete failed: The network connection was lost."_s));

    // The list shrank while the delete was out: the task goes back at the end.
    data.gate({u"deleteTask"_s});
    // Index 2 is remembered from the list 1, 2, 3, 4. Deleting task 1 as well leaves 2, 4, so when
    // the first delete fails that index equals the size and task 3 goes to the end: 2, 4, 3.
    auto deletingThird = store.deleteTask(taskId(3));
    auto deletingFirst = store.deleteTask(taskId(1));
    data.fail(u"deleteTask"_s, networkError());
    runTask(std::move(deletingThird));
    data.release(u"deleteTask"_s);
    runTask(std::move(deletingFirst));
    EXPECT_EQ(idsInList(), (QList<QUuid>{taskId(2), taskId(4), taskId(3)}));

    data.calls.clear();
    // An id that is not listed ends the delete before it reaches the data store.
    runTask(store.deleteTask(taskId(9)));
    EXPECT_TRUE(data.calls.isEmpty());
}

// A write held while another change lands, then failing: the store ends as the backend holds the task.
TEST_F(TaskStoreTest, aFailedWriteUndoesOnlyItsOwnChangeWhereNothingChangedItSince)
{
    struct Case
    {
        const char *name;
        // Name of the data store call to hold; the change in meanwhile must use a different one,
        // or it would wait too.
        QString held;
        // A function rather than a finished task, because the operation must begin after the load
        // and the gate.
        std::function<QCoro::Task<>()> start;
        std::function<void()> meanwhile;
    };
    const QList<Case> cases{
        {"a tick fails after a new title landed", u"setTaskCompleted"_s,
         [this] { return store.setCompleted(listed(2), true); },
         [this] { runTask(store.updateDetails(listed(2), u"Renamed"_s, std::nullopt, std::nullopt, std::nullopt, std::nullopt)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        memory.tasks.clear();
        loadWith({task(1), task(2), task(3)});
        data.gate({c.held});
        QCoro::Task<> held = c.start();
        // Runs to its end while the tick is still held, so the new title is already stored when
        // the failure arrives.
        c.meanwhile();
        data.fail(c.held, networkError());
        runTask(std::move(held));
        QStringList shown;
        for (const JournalTask &t : store.tasks())
            shown.append(t.title + (t.isCompleted ? u" ✓"_s : QString()));
        QStringList stored;
        for (const QUuid &id : idsInList()) {
            // Looks the task up by id, because the backend's order need not match the list's. A
            // missing one is written as not stored, so it appears as a mismatch instead of being
            // read through the end iterator.
            const auto found = std::find_if(memory.tasks.cbegin(), memory.tasks.cend(), [&id](const JournalTask &t) { return t.id == id; });
            stored.append(found == memory.tasks.cend() ? u"(not stored)"_s : found->title + (found->isCompleted ? u" ✓"_s : QString()));
        }
        // Both sides should read Task 1, Renamed, Task 3: the tick is undone and the new title is
        // kept.
        EXPECT_EQ(shown, stored) << "the list shows each task once, as the backend holds it";
        // Both texts are built from the same listed ids, so a lost or doubled row could match
        // itself above. The count catches that.
        EXPECT_EQ(idsInList().size(), 3);
    }
}

} // namespace
} // namespace quorvel::test
