// The Actions list model over a task store on the in-memory data store and a scripted assistant-actions
// backend, in virtual time.
#include "../assistant/ScriptedMacActionsBackend.h"

#include "ManualClock.h"
#include "TaskRunner.h"

#include "ActionsViewModel.h"

#include "analytics/AnalyticsService.h"
#include "assistant/TuvoActionsError.h"
#include "assistant/TuvoActionsSignal.h"
#include "preferences/InMemoryPreferences.h"
#include "support/Json.h"
#include "support/NotificationCenter.h"
#include "support/UuidSource.h"
#include "tasks/InMemoryTaskDataStore.h"
#include "tasks/TaskStore.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

const QUuid listUser = QUuid::fromString(u"3A000000-0000-4000-8000-0000000000A1"_s);
const QUuid listOtherUser = QUuid::fromString(u"3A000000-0000-4000-8000-0000000000A2"_s);
const QUuid listProject = QUuid::fromString(u"3B000000-0000-4000-8000-0000000000B1"_s);

// `n` is written in decimal, zero-padded to the last group's twelve digits: 7 ends in
// 000000000007. Decimal digits are valid hex, so the text parses.
QUuid listTaskId(int n)
{
    return QUuid::fromString(QStringLiteral("3C000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// On the list and due 5 January 2026, stored as midnight UTC; owner, assignee and project are left
// for the test to set.
JournalTask listTask(int n, bool completed = false)
{
    JournalTask task;
    task.id = listTaskId(n);
    task.title = u"Task %1"_s.arg(n);
    task.addedToTodoList = true;
    task.isCompleted = completed;
    task.scheduledDate = QDateTime(QDate(2026, 1, 5), QTime(0, 0), Qt::UTC);
    return task;
}

// `n` numbers the action and `task` the task, so one task can have several completions. The link
// between them is the task_id in the result, in lower case.
TuvoAction completionOf(int task, int n, const QDateTime &created)
{
    TuvoAction action;
    action.id = QUuid::fromString(QStringLiteral("3D000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
    action.kind = TuvoActionKind::taskComplete;
    action.status = TuvoActionStatus::done;
    action.hasUndo = true;
    action.createdAt = created;
    action.result = Json{{"task_id", lowerText(listTaskId(task)).toStdString()}};
    return action;
}

class ActionsViewModelTest : public ::testing::Test
{
protected:
    ActionsViewModelTest()
    {
        taskData.userId = listUser;
    }

    // The recorded calls are dropped after the load, so a later count of fetchTasks sees the
    // reloads the model itself caused.
    void loadTasks(QList<JournalTask> tasks, QHash<QUuid, TaskContext> contexts = {})
    {
        taskData.tasks = std::move(tasks);
        taskData.contexts = std::move(contexts);
        runTask(store.load(true));
        taskData.calls.clear();
    }

    // Without `mineOnly` the model takes the remembered preference; an empty `zone` leaves it the
    // device's own. `signedIn` is read through the lambda, so a test can sign out after the model
    // is made.
    std::unique_ptr<ActionsViewModel> makeModel(std::optional<bool> mineOnly = std::nullopt,
                                                std::optional<QTimeZone> zone = QTimeZone::utc())
    {
        return std::make_unique<ActionsViewModel>(
            ActionsViewModel::Collaborators{store, &backend, &preferences, &notifications, &clock,
                                            [this] { return signedIn; }, zone},
            mineOnly);
    }

    static QList<QUuid> idsOf(const QList<JournalTask> &tasks)
    {
        QList<QUuid> ids;
        for (const JournalTask &task : tasks)
            ids.append(task.id);
        return ids;
    }

    ManualClock clock;
    NotificationCenter notifications;
    InMemoryTaskDataStore taskData{clock};
    SequentialUuidSource uuids;
    InMemoryAnalyticsService analytics;
    TaskStore store{TaskStore::Collaborators{taskData, clock, uuids, analytics, QTimeZone::utc()}};
    ScriptedMacActionsBackend backend;
    InMemoryPreferences preferences;
    std::optional<QUuid> signedIn = listUser;
};

TEST_F(ActionsViewModelTest, FiltersByTheStoresContextAndByOwnership)
{
    JournalTask mine = listTask(1);
    mine.ownerUserId = listUser;
    JournalTask given = listTask(2);
    given.ownerUserId = listOtherUser;
    given.assignedToUserId = listUser;
    JournalTask theirs = listTask(3);
    theirs.ownerUserId = listOtherUser;
    JournalTask ownProjectOnly = listTask(4);
    ownProjectOnly.projectId = listProject; // no context in the store
    JournalTask offList = listTask(5);
    offList.addedToTodoList = false;
    // Contexts exist for the first two tasks alone: one in the filtered project, one in another.
    // `theirs` and `ownProjectOnly` have none.
    loadTasks({mine, given, theirs, ownProjectOnly, offList},
              {{mine.id, TaskContext{listProject, std::nullopt, std::nullopt}},
               {given.id, TaskContext{QUuid::createUuid(), std::nullopt, std::nullopt}}});

    auto model = makeModel();
    EXPECT_EQ(idsOf(model->visibleTasks()), (QList<QUuid>{mine.id, given.id, theirs.id, ownProjectOnly.id}));
    model->setFilterProjectId(listProject);
    EXPECT_EQ(idsOf(model->visibleTasks()), QList<QUuid>{mine.id}) << "the task's own project is not consulted";
    model->setFilterProjectId(std::nullopt);
    model->setMineOnly(true);
    // Assigned to the user counts as mine, and so does having no owner; a task someone else owns
    // and has not assigned is left out.
    EXPECT_EQ(idsOf(model->visibleTasks()), (QList<QUuid>{mine.id, given.id, ownProjectOnly.id}));
    EXPECT_TRUE(model->canDrag(mine));
    EXPECT_FALSE(model->canDrag(given)) << "someone else gave it to the user";

    // Mine-only is still on here, so with no user nothing passes, while dragging is no longer
    // refused for the assigned task.
    signedIn.reset();
    EXPECT_TRUE(model->visibleTasks().isEmpty()) << "signed out, nothing is mine";
    EXPECT_TRUE(model->isEmpty());
    EXPECT_TRUE(model->canDrag(given));
}

TEST_F(ActionsViewModelTest, MineOnlyIsRememberedUnlessOverridden)
{
    preferences.setBool(u"actionsMineOnly"_s, true);
    auto remembered = makeModel();
    EXPECT_TRUE(remembered->mineOnly());
    remembered->setMineOnly(false);
    EXPECT_EQ(preferences.boolValue(u"actionsMineOnly"_s), false);

    auto overridden = makeModel(true);
    EXPECT_TRUE(overridden->mineOnly());
    EXPECT_FALSE(overridden->persistsFilters());
    overridden->setMineOnly(false);
    // Ending on true matters: the stored value is false, so a write by this model would show in
    // the next check.
    overridden->setMineOnly(true);
    EXPECT_EQ(preferences.boolValue(u"actionsMineOnly"_s), false) << "the preference is left alone";
}

TEST_F(ActionsViewModelTest, TodaysCompletionsKeepTheLaterOneAndSurviveAFailedRead)
{
    loadTasks({listTask(1, true), listTask(2, true), listTask(3, true)});
    auto model = makeModel();
    const QDateTime now = clock.now();
    // Task 1 was completed an hour ago and again ten minutes ago, so action 2 wins. Task 2's
    // completion is 90,000 seconds old, 25 hours, past the day in which an undo is offered.
    backend.completed = {completionOf(1, 1, now.addSecs(-3600)), completionOf(1, 2, now.addSecs(-600)),
                         completionOf(2, 3, now.addSecs(-90'000))};
    runTask(model->loadTuvoCompletions(now));
    // The read asks from the start of the day in the model's zone, here midnight UTC.
    EXPECT_EQ(backend.completionReadsSince, QList<QDateTime>{QDateTime(QDate(2026, 1, 5), QTime(0, 0), Qt::UTC)});
    ASSERT_EQ(model->tuvoCompletions().size(), 1) << "created more than a day ago: not undoable";
    // Compared by id alone; the time given to the expected action plays no part.
    EXPECT_EQ(model->tuvoCompletions().value(listTaskId(1)).id, completionOf(1, 2, now).id);
    EXPECT_EQ(idsOf(model->doneByTuvoToday()), QList<QUuid>{listTaskId(1)});
    // Tasks 2 and 3 stay under plain completed: one's completion is too old and the other has
    // none.
    EXPECT_EQ(idsOf(model->completedTasks()), (QList<QUuid>{listTaskId(2), listTaskId(3)}));

    backend.readFailure = std::make_exception_ptr(TuvoActionsError::server(500));
    runTask(model->loadTuvoCompletions(now));
    EXPECT_EQ(model->tuvoCompletions().size(), 1);

    // Any note's change reads them again.
    backend.readFailure = nullptr;
    backend.completed = {};
    // Nothing is awaited after the post: the scripted answer comes at once, so the reread has
    // ended by the time post returns.
    notifications.post(tuvoActionsChanged, nullptr, {{u"entryId"_s, QVariant::fromValue(QUuid::createUuid())}});
    EXPECT_TRUE(model->tuvoCompletions().isEmpty());
}

TEST_F(ActionsViewModelTest, ARefusedUndoNeverReturns)
{
    JournalTask task = listTask(1, true);
    loadTasks({task});
    auto model = makeModel();
    const TuvoAction completion = completionOf(1, 1, clock.now().addSecs(-60));
    backend.completed = {completion};
    runTask(model->loadTuvoCompletions(clock.now()));
    backend.undoAnswer = UndoOutcome::changed;
    runTask(model->undoTuvoAction(task));
    EXPECT_EQ(model->tuvoUndoNote(), u"“Task 1” changed since Tuvo completed it, so Tuvo left it as it is."_s);
    EXPECT_TRUE(model->undoRefused().contains(completion.id));
    EXPECT_TRUE(model->tuvoCompletions().isEmpty());
    EXPECT_EQ(taskData.calls.filter(u"fetchTasks"_s).size(), 1) << "the store is reloaded";
    // The backend still lists the completion as done and undoable; the model has to drop it by its
    // refused id, or the undo would be offered again.
    runTask(model->loadTuvoCompletions(clock.now()));
    EXPECT_TRUE(model->tuvoCompletions().isEmpty());
    EXPECT_EQ(idsOf(model->completedTasks()), QList<QUuid>{task.id});
    EXPECT_TRUE(model->tuvoUndoBusy().isEmpty());
}

TEST_F(ActionsViewModelTest, TheFailedUndoNoteShowsOnlyWhileTheUndoIsStillOffered)
{
    JournalTask task = listTask(1, true);
    loadTasks({task});
    auto model = makeModel();
    backend.completed = {completionOf(1, 1, clock.now().addSecs(-60))};
    runTask(model->loadTuvoCompletions(clock.now()));

    backend.failure = std::make_exception_ptr(TuvoActionsError::server(503));
    runTask(model->undoTuvoAction(task));
    EXPECT_EQ(model->tuvoUndoNote(), u"Couldn't undo that. Try again in a moment."_s);

    // The undo went through elsewhere meanwhile: the task is open again after the reload.
    taskData.tasks = {listTask(1, false)};
    // The undo fails again, but the reload finds the task open, so no undo is left to offer and
    // the note goes.
    runTask(model->undoTuvoAction(task));
    EXPECT_FALSE(model->tuvoUndoNote());

    // Busy: a second undo of the same task waits for nothing and sends nothing.
    loadTasks({task});
    backend.failure = nullptr;
    backend.gate = Gate();
    // The coroutine runs as far as the closed gate and is held there, leaving the task busy for
    // the next call.
    QCoro::Task<> first = model->undoTuvoAction(task);
    runTask(model->undoTuvoAction(task));
    // Two failed undos and the gated one make three; the call made while busy added none.
    EXPECT_EQ(backend.calls.filter(u"undo"_s).size(), 3);
    backend.gate->release();
    runTask(std::move(first));
    EXPECT_TRUE(model->tuvoUndoBusy().isEmpty());
}

TEST_F(ActionsViewModelTest, NewTasksAreDueOnTheChosenLocalDay)
{
    struct Case
    {
        const char *zone;
        ActionsViewModel::NewTaskDue due;
        QDate day;
    };
    // 09:00 UTC on 5 January is 23:00 on the 5th in Kiritimati (UTC+14) and 01:00 on the 5th in Los Angeles.
    clock.advanceTo(QDateTime(QDate(2026, 1, 5), QTime(11, 0), Qt::UTC)); // 01:00 on the 6th in Kiritimati
    // At 11:00 UTC it is the 6th in Kiritimati, so next week is the 13th; in Los Angeles it is
    // 03:00 on the 5th, so tomorrow is the 6th.
    const QList<Case> cases{
        {"Pacific/Kiritimati", ActionsViewModel::NewTaskDue::today, QDate(2026, 1, 6)},
        {"Pacific/Kiritimati", ActionsViewModel::NewTaskDue::nextWeek, QDate(2026, 1, 13)},
        {"America/Los_Angeles", ActionsViewModel::NewTaskDue::tomorrow, QDate(2026, 1, 6)},
        {"UTC", ActionsViewModel::NewTaskDue::today, QDate(2026, 1, 5)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.zone);
        auto model = makeModel(std::nullopt, QTimeZone(QByteArray(c.zone)));
        model->setFilterProjectId(listProject);
        ASSERT_TRUE(runTask(model->addTask(u"Water the plants"_s, c.due)));
        const JournalTask added = taskData.tasks.last();
        EXPECT_EQ(added.scheduledDate, QDateTime(c.day, QTime(0, 0), Qt::UTC)) << "the stored UTC day is the local date";
        EXPECT_EQ(added.priority, TaskPriority::medium);
        // The filter's project goes into the stored context of the new task, so the task stays
        // visible under the filter that was on.
        EXPECT_EQ(store.context(added.id)->projectId, listProject);
    }
    EXPECT_EQ(ActionsViewModel::parseNewTaskDue(u"Next week"), ActionsViewModel::NewTaskDue::nextWeek);
    // The words are matched with their case.
    EXPECT_FALSE(ActionsViewModel::parseNewTaskDue(u"next week"));

    signedIn.reset();
    // The model's user and the data store's are both cleared; addTask then reports false.
    taskData.userId.reset();
    EXPECT_FALSE(runTask(makeModel()->addTask(u"Nobody's"_s, ActionsViewModel::NewTaskDue::today)));
}

TEST_F(ActionsViewModelTest, NextWeekInTheDevicesZoneKeepsTheLocalDate)
{
    // ctest runs this again under TZ=Pacific/Kiritimati and America/Los_Angeles.
    clock.advanceTo(QDateTime(QDate(2026, 1, 5), QTime(11, 0), Qt::UTC));
    auto model = makeModel(std::nullopt, std::nullopt);
    ASSERT_TRUE(runTask(model->addTask(u"Plan the week"_s, ActionsViewModel::NewTaskDue::nextWeek)));
    // The expected day comes from the device's zone at run time: at this instant 13 January in
    // Kiritimati, 12 January in Los Angeles.
    const QDate localToday = clock.now().toLocalTime().date();
    EXPECT_EQ(taskData.tasks.last().scheduledDate, QDateTime(localToday.addDays(7), QTime(0, 0), Qt::UTC));
}

} // namespace
} // namespace quorvel::test
