/*
 * Stages reminder situations and checks what the scheduler leaves waiting in an in-memory centre.
 * The world's task rows play the server's table, and a store sees a change to them only when it
 * loads, so the order of edit, load and sync decides whether the list is current or out of date.
 * Failures are armed just before the call that should meet them. The steps share one world, so
 * rows and recorded backend calls carry over from one to the next and the order of the steps
 * matters.
 */
#include "TuvoActionsDemoReminderSteps.h"

#include "DemoReminderCenter.h"
#include "DemoSession.h"
#include "DemoTuvoActionsBackend.h"
#include "TuvoActionsDemoActionsPageStep.h"
#include "TuvoActionsDemoLog.h"
#include "TuvoActionsDemoSettingsStep.h"
#include "TuvoActionsDemoTaskRowStep.h"
#include "TuvoActionsDemoTasks.h"
#include "TuvoActionsDemoWorld.h"

#include "analytics/AnalyticsService.h"
#include "assistant/TuvoActionsError.h"
#include "gateway/SupabaseService.h"
#include "localnotifications/NotificationCategoryRegistry.h"
#include "AppNotificationCenter.h"
#include "localnotifications/NotificationIdentifiers.h"
#include "notifications/UserNotificationCenter.h"
#include "MacReminderScheduler.h"
#include "support/Clock.h"
#include "support/NotificationCenter.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"
#include "tasks/TaskStore.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvel::TuvoActionsDemo {

namespace {

// An open, medium-priority task on the to-do list, scheduled now, after the rows the table holds.
JournalTask stepTask(const QString &title, const QUuid &owner, const std::optional<QDateTime> &remindAt,
                     const TuvoActionsDemoTasks &tasks, const QDateTime &now)
{
    JournalTask task;
    task.id = QUuid::createUuid();
    task.title = title;
    task.addedToTodoList = true;
    task.priority = TaskPriority::medium;
    // Worked out from the table's size at the call: with 4 rows the order is 94, and 95 once that
    // task is appended. Append each task before building the next, or both get the same order.
    task.order = tasks.rows.size() + 90;
    task.scheduledDate = now;
    task.remindAt = remindAt;
    task.ownerUserId = owner;
    return task;
}

// Touches only the staged table. A store that has already loaded keeps its copy of the task until
// it loads again.
void removeRows(TuvoActionsDemoTasks &tasks, const QUuid &taskId)
{
    tasks.rows.removeIf([&taskId](const JournalTask &row) { return row.id == taskId; });
}

// The reminder of the task is due `seconds` from now, give or take 5 s.
bool dueIn(const DemoReminderCenter &center, const QUuid &taskId, qint64 seconds, const QDateTime &now)
{
    const auto reminder = center.waiting.constFind(taskId);
    // A task with no waiting reminder counts as not due. The margin absorbs the time the step
    // itself takes: for 3600 s, a reminder 3,598,000 ms ahead is 2,000 off and passes, while one
    // 3,594,000 ms ahead is 6,000 off and fails.
    return reminder != center.waiting.cend() && std::abs(now.msecsTo(reminder->fireAt) - seconds * 1000) < 5000;
}

bool snoozedOnServer(const DemoTuvoActionsBackend &backend, const QUuid &taskId)
{
    // Each entry pairs a task id with its minutes; only the id is compared, so a snooze of another
    // length counts too.
    return std::any_of(backend.snoozes.cbegin(), backend.snoozes.cend(),
                       [&taskId](const auto &snooze) { return snooze.first == taskId; });
}

// The task-reminder category as the app defines it: Done and "Snooze 1 hour", nothing else.
bool hasReminderButtons(const QList<NotificationCategory> &categories)
{
    const auto category = std::find_if(categories.cbegin(), categories.cend(), [](const NotificationCategory &c) {
        return c.identifier == NotificationCategories::taskReminder;
    });
    // The count is checked before the hash is built, because a hash would fold two actions with
    // the same identifier into one.
    if (category == categories.cend() || category->actions.size() != 2)
        return false;
    QHash<QString, QString> titles;
    for (const NotificationAction &action : category->actions)
        titles.insert(action.identifier, action.title);
    // Comparing hashes ignores the order of the buttons but needs both titles to match exactly.
    return titles == QHash<QString, QString>{{NotificationActions::taskReminderDone, u"Done"_s},
                                             {NotificationActions::taskReminderSnooze, u"Snooze 1 hour"_s}};
}

} // namespace

QCoro::Task<> onThisComputerSteps(World &world, TuvoActionsDemoLog &log, Clock &clock)
{
    TuvoActionsDemoTasks &tasks = world.tasks();
    TaskStore &store = world.taskStore();
    DemoTuvoActionsBackend &backend = world.backend();
    const JournalTask &standCall = world.standCall;

    log.line(u"15. Reminders on this computer"_s);
    // Read from the clock once and shared by all three rows, so only owner and completion set them
    // apart, and the check below can compare with the very time that was staged.
    const QDateTime reminderTime = clock.now().addSecs(7200);
    tasks.setRemindAt(standCall.id, reminderTime);
    JournalTask theirs = stepTask(u"Their task with a reminder"_s, QUuid::createUuid(), reminderTime, tasks, clock.now());
    tasks.rows.append(theirs);
    JournalTask finished = stepTask(u"A finished task with a reminder"_s, world.owner, reminderTime, tasks, clock.now());
    finished.isCompleted = true;
    finished.completedAt = clock.now();
    tasks.rows.append(finished);
    // The server moves a snoozed task's reminder, as the real one does.
    backend.onSnooze = [&world](QUuid taskId, qint64 minutes) { world.remindIn(taskId, minutes); };
    co_await store.load(true);

    // Declared before the scheduler that works on it, so it is destroyed after it.
    DemoReminderCenter center;
    SupabaseService *gateway = &SupabaseService::shared();
    // The user source holds a copy of the owner and never answers "nobody", so signed-out
    // behaviour is left to step 18b.
    MacReminderScheduler scheduler(MacReminderScheduler::Collaborators{
        center, store, backend, [owner = world.owner] { return std::optional<QUuid>(owner); },
        [gateway] { return gateway->isAuthInitialized(); }, clock});

    co_await scheduler.runSync();
    const auto standReminder = center.waiting.constFind(standCall.id);
    // Guards each later use of the iterator: when the reminder is missing it equals cend() and
    // must not be dereferenced.
    const bool standWaits = standReminder != center.waiting.cend();
    log.check(standWaits && world.isStandCallReminder(*standReminder, reminderTime),
              u"Call "_s + World::firstContact + u" waits in the notification center for its time"_s);
    log.check(standWaits && standReminder->identifier() == u"task-reminder-"_s + lowerText(standCall.id),
              u"keyed by the task's lowercase id, so a re-sync replaces it"_s);
    // The size check also rules out a reminder for any other row in the world's table.
    log.check(!center.waiting.contains(theirs.id) && !center.waiting.contains(finished.id) && center.waiting.size() == 1,
              u"nothing for a task someone else owns or one already done"_s);
    // `added` counts over both passes, so a value of 1 means the second pass found the reminder in
    // place and left it.
    co_await scheduler.runSync();
    log.check(center.added == 1, u"a second sync adds nothing"_s);

    log.line(u"16. Snooze, online then offline"_s);
    co_await scheduler.snooze(standCall.id, standCall.title, std::nullopt, 60);
    log.check(dueIn(center, standCall.id, 3600, clock.now()),
              u"Snooze puts it an hour from now on this computer at once"_s);
    // last() needs a list that isn't empty, hence the test before it.
    log.check(!backend.snoozes.isEmpty() && backend.snoozes.last() == qMakePair(standCall.id, qint64(60)),
              u"and tells the server (task_snooze, 60 minutes)"_s);
    // The reminder went off; the server still carries that time.
    tasks.setRemindAt(standCall.id, clock.now().addSecs(-60));
    // Brings the past time into the store, so the list and the coming snooze disagree.
    co_await store.load(true);
    // Armed after the load and right before the snooze, so the snooze is the call that meets the
    // failure.
    backend.failNextWith = DemoTuvoActionsBackend::offline();
    co_await scheduler.snooze(standCall.id, standCall.title, std::nullopt, 60);
    // The reload and the sync are where the snooze could be lost: the row says 60 s ago, while the
    // reminder has to stay 3600 s ahead.
    co_await store.load(true);
    co_await scheduler.runSync();
    log.check(dueIn(center, standCall.id, 3600, clock.now()),
              u"an offline snooze stands through a task reload that still carries the old time"_s);

    log.line(u"17. Done"_s);
    // Runs while the offline snooze still stands, so Done has to clear that as well as the
    // reminder. Comparing the whole list shows that this is the first Done the backend recorded
    // and that it was recorded once.
    co_await scheduler.completeTask(standCall.id, standCall.title, std::nullopt);
    log.check(!center.waiting.contains(standCall.id) && backend.doneTasks == QList<QUuid>{standCall.id},
              u"Done takes the reminder down and tells the server (task_done)"_s);

    // Needs a second task, as the first one is done by now.
    const JournalTask &report = world.report;
    tasks.setRemindAt(report.id, clock.now().addSecs(3600));
    co_await store.load(true);
    co_await scheduler.runSync();
    backend.failNextWith = DemoTuvoActionsBackend::offline();
    co_await scheduler.completeTask(report.id, report.title, std::nullopt);
    // The reminder was staged 3600 s ahead, so finding it at the retry time shows that the failed
    // Done moved it and did not just leave it alone.
    log.check(dueIn(center, report.id, MacReminderScheduler::doneRetrySeconds, clock.now())
                  && !backend.doneTasks.contains(report.id),
              u"a Done that can't reach the server asks again in 15 minutes on this computer"_s);

    const JournalTask deleted
        = stepTask(u"A task deleted on the iPhone"_s, world.owner, clock.now().addSecs(3600), tasks, clock.now());
    tasks.rows.append(deleted);
    co_await store.load(true);
    // Puts the reminder up while the row still exists; otherwise the refusal would have nothing to
    // take down.
    co_await scheduler.runSync();
    // Gone on the other device; this computer's list has not heard yet.
    removeRows(tasks, deleted.id);
    // Unlike the offline failure above, this is a final answer, so no retry may be left behind.
    backend.failNextWith = std::make_exception_ptr(TuvoActionsError::notFound());
    co_await scheduler.completeTask(deleted.id, deleted.title, std::nullopt);
    // One more pass, because a reminder taken down by the refusal could still be put back by the
    // next sync.
    co_await scheduler.runSync();
    log.check(!center.waiting.contains(deleted.id) && !scheduler.snoozes().contains(deleted.id)
                  && !backend.doneTasks.contains(deleted.id),
              u"a Done the server refuses for good (the task is gone, 404) takes the reminder down and asks nothing again"_s);

    // Its time is already 60 s past, as if the reminder had just gone off, so a reminder found
    // waiting later could only come from the snooze.
    const JournalTask doneElsewhere
        = stepTask(u"A task done on the iPhone first"_s, world.owner, clock.now().addSecs(-60), tasks, clock.now());
    tasks.rows.append(doneElsewhere);
    // The load comes before the row is marked complete, which leaves the store with an open task
    // that the server already counts as done.
    co_await store.load(true);
    tasks.setCompleted(doneElsewhere.id, true);
    backend.failNextWith = std::make_exception_ptr(TuvoActionsError::conflict());
    co_await scheduler.snooze(doneElsewhere.id, doneElsewhere.title, std::nullopt, 60);
    co_await scheduler.runSync();
    // Snooze sets the local hour before the server answers, so the refusal has to undo both the
    // waiting reminder and the remembered snooze.
    log.check(!center.waiting.contains(doneElsewhere.id) && !scheduler.snoozes().contains(doneElsewhere.id)
                  && !snoozedOnServer(backend, doneElsewhere.id),
              u"a Snooze the server refuses for good (already done, 409) takes back the hour it set on this computer"_s);
    // Takes the staged task out of the table and the store for the steps that follow. The two
    // extra rows from step 15 stay in the table.
    removeRows(tasks, doneElsewhere.id);
    co_await store.load(true);
}

void categoryStep(TuvoActionsDemoLog &log, UserNotificationCenter &center)
{
    log.line(u"18. The category on this computer"_s);
    NotificationCategoryRegistry::registerOn(center);
    // The desktop's notification service keeps no categories: the app's own centre holds what it registered.
    log.check(hasReminderButtons(center.categories()),
              u"Core's registry gives TASK_REMINDER its Done and Snooze here too (read back from the app's own "
              "centre: desktop notifications keep no categories)"_s);
}

// Uses a store and scheduler of its own over the world's table, so nothing is loaded or remembered
// when the first pass begins, as after a launch.
QCoro::Task<> launchAndOfflineStep(World &world, TuvoActionsDemoLog &log, Clock &clock)
{
    log.line(u"18b. Launch and offline leave the waiting reminders alone"_s);
    TuvoActionsDemoTasks &tasks = world.tasks();
    const QDateTime fireTime = clock.now().addSecs(7200);
    const JournalTask real
        = stepTask(u"A task whose reminder must survive a launch"_s, world.owner, fireTime, tasks, clock.now());
    tasks.rows.append(real);

    // Never gets a row, so only the notification centre knows this id.
    const QUuid goneId = QUuid::createUuid();
    DemoReminderCenter center;
    // Added straight to the centre, without a sync, to stand for reminders left waiting by an
    // earlier run.
    for (const QUuid &taskId : {real.id, goneId})
        co_await center.add({taskId, taskId == real.id ? real.title : u"A task deleted while this computer was off"_s,
                             fireTime, std::nullopt});

    SilentAnalyticsService analytics;
    // This step never loads the store itself; fetching the list is left to the scheduler's passes.
    TaskStore store(TaskStore::Collaborators{tasks, clock, UuidSource::system(), analytics});
    store.setReportsAnalytics(false);
    // The scheduler reads the session through its two sources, so the edits further down change
    // what the next pass sees.
    DemoSession session{world.owner, true};
    MacReminderScheduler scheduler(MacReminderScheduler::Collaborators{
        center, store, world.backend(), session.userIdSource(), session.restoredSource(), clock});

    // Set on the task table and not on the backend, so it is the read of the list that fails.
    tasks.failFetch = DemoTuvoActionsBackend::offline();
    co_await scheduler.runSync();
    // The list is empty because it is unknown, not because there are no tasks. A scheduler that
    // took it at face value would remove both reminders here.
    log.check(center.waiting.contains(real.id) && center.waiting.contains(goneId) && store.tasks().isEmpty(),
              u"a task list that has not loaded (no network) removes nothing: both waiting reminders stay"_s);

    tasks.failFetch = nullptr;
    co_await scheduler.runSync();
    log.check(center.waiting.contains(real.id) && !center.waiting.contains(goneId),
              u"once it loads the sync runs: the one for a task that is gone comes down, the real one stays"_s);

    // No user and not restored means "not known yet", which must not be read as signed out.
    session.userId.reset();
    session.restored = false;
    co_await scheduler.runSync();
    log.check(center.waiting.contains(real.id),
              u"before the session is restored a computer that looks signed out removes nothing"_s);

    // Only this flag differs from the pass before, so it alone decides between keeping the
    // reminders and clearing them.
    session.restored = true;
    co_await scheduler.runSync();
    log.check(center.waiting.isEmpty(), u"signed out for real, every reminder comes down"_s);

    // Leaves the world's table and store without the staged task, as later steps use the same
    // world.
    removeRows(tasks, real.id);
    co_await world.taskStore().load(true);
}

// The launch step comes last because it ends signed out, with a centre and session of its own that
// the earlier steps never see.
QCoro::Task<> remindersStep(World &world, TuvoActionsDemoLog &log, Clock &clock)
{
    co_await onThisComputerSteps(world, log, clock);
    categoryStep(log, appNotificationCenter());
    co_await launchAndOfflineStep(world, log, clock);
}

QCoro::Task<> remindersToSettingsSteps(World &world, TuvoActionsDemoLog &log, Clock &clock)
{
    co_await remindersStep(world, log, clock);
    co_await taskRowStep(log, clock);
    // The world's backend posts on the app's notices (makeWorld).
    co_await actionsPageStep(world, log, clock, NotificationCenter::shared());
    co_await settingsStep(world.backend(), log, clock);
}

} // namespace quorvel::TuvoActionsDemo
