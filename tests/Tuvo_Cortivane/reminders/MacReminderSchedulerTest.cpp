// The task-reminder scheduler in virtual time over the in-memory notification centre, the task store on
// an in-memory data store, the gateway's signed-in state and a scripted assistant-actions backend.
#include "BackendServiceFixture.h"
#include "Gate.h"
#include "LogCapture.h"

#include "CaptureUploadQueue.h"
#include "MacReminderScheduler.h"
#include "MacTuvoActionsBackend.h"
#include "SystemReminderCenter.h"

#include "notifications/InMemoryUserNotificationCenter.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"
#include "tasks/InMemoryTaskDataStore.h"
#include "tasks/TaskStore.h"
#include "timezone/TimeZoneMonitor.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace quorvel;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

const QUuid schedulerUser = QUuid::fromString(u"11111111-0000-4000-8000-000000000001"_s);
const QUuid schedulerNote = QUuid::fromString(u"EEEEEEEE-0000-4000-8000-0000000000E1"_s);

// Pads n to the 12 digits of the last UUID group, so 1 becomes 000000000001. With fewer digits
// fromString would return a null id, and all tasks would share it.
QUuid schedulerTaskId(int n)
{
    return QUuid::fromString(QStringLiteral("6F1C2D3E-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// Done and Snooze as the server answers them: at once with `failure` (none: success), or held by `gate`.
class ScriptedReminderActions final : public MacTuvoActionsBackend
{
public:
    QStringList calls;
    std::exception_ptr failure;
    std::optional<test::Gate> gate;

    QCoro::Task<> markTaskDone(QUuid taskId) override
    {
        // Noted before the answer is awaited, so a test can see that the request went out while
        // its answer is still held.
        calls.append(u"markTaskDone "_s + lowerText(taskId));
        co_await answer();
    }
    QCoro::Task<> snoozeTask(QUuid taskId, qint64 minutes) override
    {
        calls.append(u"snoozeTask "_s + lowerText(taskId) + u' ' + QString::number(minutes));
        co_await answer();
    }

    // The rest of the interface answers at once with success or an empty list; these tests script
    // only Done and Snooze.
    QCoro::Task<QList<TuvoAction>> fetchActions(QUuid) override { co_return {}; }
    QCoro::Task<QList<TuvoAction>> fetchCompletedTaskActions(QDateTime) override { co_return {}; }
    QCoro::Task<> approve(QUuid) override { co_return; }
    QCoro::Task<> approveAll(QUuid) override { co_return; }
    QCoro::Task<> skip(QUuid) override { co_return; }
    QCoro::Task<UndoOutcome> undo(QUuid) override { co_return UndoOutcome::undone; }
    QCoro::Task<bool> fetchEnabled() override { co_return true; }
    QCoro::Task<> setEnabled(bool) override { co_return; }
    QCoro::Task<> markHandoffReviewed(QUuid) override { co_return; }

private:
    QCoro::Task<> answer()
    {
        if (gate) {
            // The wait runs on a copy kept in the coroutine's own frame, so a test may reset or
            // replace the member while the request is held.
            test::Gate held = *gate;
            co_await held;
        }
        // Checked after the gate, so a held request can still fail once it is let go. The test for
        // null is needed because rethrowing a null exception_ptr is undefined.
        if (failure)
            std::rethrow_exception(failure);
    }
};

// The system centre whose permission answer can be held, to keep a pass running.
class HeldPermissionCenter final : public MacReminderCenter
{
public:
    // Keeps only a reference, so the inner centre has to outlive this one; the fixture declares it
    // first.
    explicit HeldPermissionCenter(MacReminderCenter &inner)
        : m_inner(inner)
    {
    }

    std::optional<test::Gate> gate;

    QCoro::Task<bool> authorize(bool askIfNeeded) override
    {
        // Only the permission question can be held. The other calls go straight through, so a held
        // pass stops at this point, with its reminders not yet touched.
        if (gate) {
            test::Gate held = *gate;
            co_await held;
        }
        co_return co_await m_inner.authorize(askIfNeeded);
    }
    QCoro::Task<QHash<QUuid, ReminderSchedulePlan::Scheduled>> pendingReminders() override
    {
        co_return co_await m_inner.pendingReminders();
    }
    QCoro::Task<> add(ReminderSchedulePlan::Reminder reminder) override { co_await m_inner.add(std::move(reminder)); }
    void remove(const QList<QUuid> &taskIds) override { m_inner.remove(taskIds); }

private:
    MacReminderCenter &m_inner;
};

// Emits the monitor's signal on demand, so a test can wake the computer at an exact moment of
// virtual time.
class FakeWake final : public WakeMonitor
{
public:
    void wake() { Q_EMIT woke(); }
};

class MacReminderSchedulerTest : public test::BackendServiceTest
{
protected:
    // The store is handed references to other members, so those have to be declared before it. The
    // clock and the analytics come from the base fixture.
    MacReminderSchedulerTest()
        : BackendServiceTest(u"anon-key"_s)
        , taskData(clock)
        , store(TaskStore::Collaborators{taskData, clock, uuids, analytics, zone})
    {
    }

    // Ends the scheduler while the store, the centres and the signal sources it works with still
    // exist.
    ~MacReminderSchedulerTest() override { scheduler.reset(); }

    void SetUp() override
    {
        // User and session state are passed as functions and not as values, so a sign-in made
        // after this point is seen by the next pass.
        scheduler = std::make_unique<MacReminderScheduler>(MacReminderScheduler::Collaborators{
            held, store, actions, [this] { return service.currentUserId(); },
            [this] { return service.isAuthInitialized(); }, clock});
    }

    // The user has to be set in two places: the session tells the scheduler whose reminders to
    // keep, and the task data answers for that same user.
    void signIn()
    {
        BackendSession session;
        session.user.id = lowerText(schedulerUser);
        service.handleAuthEvent(AuthEvent::initialSession, session);
        taskData.userId = schedulerUser;
    }

    // An open task of the user with a reminder `inSeconds` from now, on the note.
    void putTask(int n, std::optional<qint64> inSeconds, bool completed = false)
    {
        // Replaces any task with the same number, so a test can change one by putting it again.
        // Only the data store changes; the TaskStore learns of it at its next load, and the
        // reminder time is fixed from the clock at this call.
        JournalTask task;
        task.id = schedulerTaskId(n);
        task.title = QStringLiteral("Task %1").arg(n);
        task.isCompleted = completed;
        task.ownerUserId = schedulerUser;
        if (inSeconds)
            task.remindAt = clock.now().addSecs(*inSeconds);
        taskData.tasks.removeIf([&](const JournalTask &kept) { return kept.id == task.id; });
        taskData.tasks.append(task);
        taskData.contexts.insert(task.id, TaskContext{std::nullopt, schedulerNote, std::nullopt});
    }

    void start() { scheduler->start({&service, &zoneMonitor, &wake}); }
    // Past the debounce; the pass then runs to its end on in-memory collaborators.
    void settle() { clock.advance(MacReminderScheduler::debounceDelay); }

    // Each load of the task list leaves one such entry, so the difference between two readings
    // tells how often the list was loaded.
    qsizetype fetches() const { return taskData.calls.count(u"fetchTasks"_s); }
    QStringList pendingIdentifiers() const
    {
        QStringList identifiers;
        for (const NotificationRequest &request : desktop.pending())
            identifiers.append(request.identifier);
        return identifiers;
    }

    // Declared first because the members below take it. The centre reads it through a lambda, so
    // assigning a new zone here reaches it without rebuilding anything.
    QTimeZone zone{QByteArrayLiteral("UTC")};
    InMemoryUserNotificationCenter desktop{clock, zone};
    SystemReminderCenter system{desktop, [this] { return zone; }};
    HeldPermissionCenter held{system};
    InMemoryTaskDataStore taskData;
    SequentialUuidSource uuids;
    TaskStore store;
    ScriptedReminderActions actions;
    // The named bus connection was never opened, so zone changes reach the scheduler only when a
    // test emits the signal itself.
    TimeZoneMonitor zoneMonitor{TimeZoneSources{QDBusConnection(u"none"_s), QString(), true}};
    FakeWake wake;
    std::unique_ptr<MacReminderScheduler> scheduler;
};

} // namespace

TEST_F(MacReminderSchedulerTest, TriggersWithinTheDebounceMakeOnePassAndATriggerDuringAPassExactlyOneMore)
{
    signIn();
    putTask(1, 3600);
    start();
    clock.advance(100ms);
    Q_EMIT store.tasksChanged();
    clock.advance(100ms);
    wake.wake();
    // The last trigger came at 200 ms, so the pass is due at 600 ms: 599 ms must show none and one
    // more millisecond the first. A delay counted from the first trigger would already have fired
    // at 400 ms.
    clock.advance(399ms);
    EXPECT_EQ(scheduler->passes(), 0);
    clock.advance(1ms);
    EXPECT_EQ(scheduler->passes(), 1);
    EXPECT_EQ(pendingIdentifiers(), QStringList{ReminderSchedulePlan::identifier(schedulerTaskId(1))});

    // Held in its pass: three more triggers make one more pass after it, not three.
    putTask(2, 7200);
    // Put in place before the load that triggers the pass, so that the pass finds it when it asks
    // for permission.
    held.gate.emplace();
    test::runTask(store.load(true)); // the list changed: a trigger
    settle();
    ASSERT_TRUE(scheduler->isSyncing());
    Q_EMIT zoneMonitor.timeZoneChanged(zone);
    settle();
    Q_EMIT store.tasksChanged();
    settle();
    // A pass is counted when it begins, as this one is still held. The triggers sent meanwhile are
    // only remembered, and must not start a second pass beside it.
    EXPECT_EQ(scheduler->passes(), 2);
    // Released first and dropped after: the waiting pass holds its own copy, and the pass that
    // follows should meet no gate at all.
    held.gate->release();
    held.gate.reset();
    // Far longer than the debounce, so a surplus fourth pass would have had time to show itself.
    clock.advance(10s);
    EXPECT_EQ(scheduler->passes(), 3);
    EXPECT_FALSE(scheduler->isSyncing());

    // A delivery after the scheduler is gone does nothing.
    scheduler.reset();
    Q_EMIT store.tasksChanged();
    wake.wake();
    clock.advance(10s);
}

TEST_F(MacReminderSchedulerTest, NothingIsWithdrawnBeforeTheSessionIsRestoredAndEverythingOnceItIsFoundSignedOut)
{
    // Added straight to the centre, as a reminder left over from an earlier run would be, without
    // the scheduler knowing of it.
    test::runTask(system.add({schedulerTaskId(1), u"Task 1"_s, clock.now().addSecs(3600), schedulerNote}));
    start();
    settle();
    // No auth event has come yet, so having no user does not mean signed out. A pass at this point
    // would withdraw reminders that the restored session still wants.
    EXPECT_EQ(scheduler->passes(), 0);
    EXPECT_EQ(pendingIdentifiers().size(), 1);
    EXPECT_TRUE(desktop.removedPending.isEmpty());

    // The same missing user, but now as a definite answer, so the pass runs and clears everything.
    service.handleAuthEvent(AuthEvent::initialSession, std::nullopt);
    settle();
    EXPECT_EQ(scheduler->passes(), 1);
    EXPECT_TRUE(pendingIdentifiers().isEmpty());
    EXPECT_TRUE(scheduler->scheduled().isEmpty());
}

TEST_F(MacReminderSchedulerTest, AZoneChangeAddsEveryWantedReminderAgain)
{
    signIn();
    const QDateTime reminderOne = clock.now().addSecs(3600);
    putTask(1, 3600);
    putTask(2, 7200);
    putTask(3, std::nullopt); // no reminder time: never a reminder
    start();
    settle();
    ASSERT_EQ(desktop.added.size(), 2);

    // A trigger without any change: the pass compares what is pending with what is wanted and adds
    // nothing.
    Q_EMIT store.tasksChanged();
    settle();
    EXPECT_EQ(desktop.added.size(), 2);

    // The zone is set before the signal, since the centre reads it when it adds. Triggers are
    // stored as local time: a reminder for 10:00 UTC must read 19:00 in Tokyo to fire at the same
    // instant, so unchanged reminders are added again too.
    zone = QTimeZone(QByteArrayLiteral("Asia/Tokyo"));
    Q_EMIT zoneMonitor.timeZoneChanged(zone);
    settle();
    ASSERT_EQ(desktop.added.size(), 4);
    // Index 2 is the first addition after the zone change. Its local components are new, while the
    // instant checked on the next line stays the same.
    EXPECT_EQ(desktop.added.at(2).trigger, LocalDateTimeComponents::of(reminderOne, zone));
    EXPECT_EQ(scheduler->scheduled().value(schedulerTaskId(1)).fireAt, reminderOne);
}

TEST_F(MacReminderSchedulerTest, WithoutPermissionRemindersAreOnlyWithdrawn)
{
    signIn();
    test::runTask(system.add({schedulerTaskId(1), u"Task 1"_s, clock.now().addSecs(3600), schedulerNote}));
    putTask(1, 3600, true); // done since: its reminder goes
    putTask(2, 7200);
    // Lack of permission stops additions but not withdrawals: the completed task 1 loses its
    // reminder, and the open task 2 gets none.
    desktop.status = NotificationAuthorizationStatus::denied;
    start();
    settle();
    EXPECT_EQ(scheduler->passes(), 1);
    EXPECT_TRUE(pendingIdentifiers().isEmpty());
    EXPECT_TRUE(scheduler->scheduled().isEmpty());
    EXPECT_EQ(desktop.added.size(), 1); // only the one the test put there
}

TEST_F(MacReminderSchedulerTest, SnoozeAddsItsReminderBeforeTheServerAnswers)
{
    struct Case
    {
        const char *name;
        std::exception_ptr failure;
        bool reminderStays;
        bool reloads;
        QString logLine;
    };
    // A server error may pass, so the local snooze stays and the list is not loaded again. A task
    // that is not found is a final answer: the reminder goes and the list is reloaded.
    const Case cases[] = {
        {"accepted", nullptr, true, true, {}},
        {"unreachable", std::make_exception_ptr(TuvoActionsError::server(500)), true, false,
         u"⚠️ [MacReminderScheduler] the snooze didn't reach the server; the one on this computer stands: "_s},
        {"refused", std::make_exception_ptr(TuvoActionsError::notFound()), false, true,
         u"⚠️ [MacReminderScheduler] the server refused the snooze for good; the reminder goes: "_s},
    };
    signIn();
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        test::LogCapture log;
        actions.gate.emplace();
        actions.failure = item.failure;
        const qsizetype fetchesBefore = fetches();
        // The coroutine runs at once up to the gate, so when this call returns the reminder must
        // already be pending and the request sent, with no answer yet.
        QCoro::Task<> snoozing = scheduler->snooze(schedulerTaskId(1), u"Task 1"_s, schedulerNote, 60);

        const QDateTime fireAt = clock.now().addSecs(3600);
        ASSERT_EQ(desktop.pending().size(), 1);
        EXPECT_EQ(desktop.pending().constFirst().trigger, LocalDateTimeComponents::of(fireAt, zone));
        EXPECT_EQ(scheduler->snoozes().value(schedulerTaskId(1)), fireAt);
        EXPECT_EQ(actions.calls.constLast(), u"snoozeTask "_s + lowerText(schedulerTaskId(1)) + u" 60"_s);

        // Each row makes a new gate, as a released one would hold nothing. The request left by one
        // row is replaced in the next under the same task, so one stays pending at most.
        actions.gate->release();
        test::runTask(std::move(snoozing));
        EXPECT_EQ(desktop.pending().size(), item.reminderStays ? 1 : 0);
        EXPECT_EQ(scheduler->snoozes().contains(schedulerTaskId(1)), item.reminderStays);
        EXPECT_EQ(fetches() - fetchesBefore, item.reloads ? 1 : 0);
        if (!item.logLine.isEmpty()) {
            EXPECT_TRUE(log.lines().join(u'\n').contains(item.logLine)) << log.lines().join(u'\n').toStdString();
        }
    }
}

TEST_F(MacReminderSchedulerTest, DoneThatDidNotReachTheServerAsksAgainInFifteenMinutes)
{
    struct Case
    {
        const char *name;
        std::exception_ptr failure;
        bool asksAgain;
        bool reloads;
        QString logLine;
    };
    // An unauthorized answer counts like a lost connection, because a later try may still succeed.
    // A conflict is final, so asking again would be pointless.
    const Case cases[] = {
        {"accepted", nullptr, false, true, {}},
        {"unreachable", std::make_exception_ptr(TuvoActionsError::unauthorized()), true, false,
         u"⚠️ [MacReminderScheduler] Done didn't reach the server; asking again in 15 minutes: "_s},
        {"network", std::make_exception_ptr(std::runtime_error("offline")), true, false,
         u"⚠️ [MacReminderScheduler] Done didn't reach the server; asking again in 15 minutes: offline"_s},
        {"refused", std::make_exception_ptr(TuvoActionsError::conflict()), false, true,
         u"⚠️ [MacReminderScheduler] the server refused Done for good; not asking again: "_s},
    };
    signIn();
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        test::LogCapture log;
        // Stands for the reminder the user is answering. It must be gone in every row, and where
        // the user is asked again, replaced by one 15 * 60 = 900 s away.
        test::runTask(system.add({schedulerTaskId(1), u"Task 1"_s, clock.now().addSecs(60), schedulerNote}));
        actions.failure = item.failure;
        const qsizetype fetchesBefore = fetches();
        test::runTask(scheduler->completeTask(schedulerTaskId(1), u"Task 1"_s, schedulerNote));

        if (item.asksAgain) {
            ASSERT_EQ(desktop.pending().size(), 1);
            const NotificationRequest &again = desktop.pending().constFirst();
            EXPECT_EQ(again.trigger, LocalDateTimeComponents::of(clock.now().addSecs(900), zone));
            EXPECT_EQ(again.content.title, u"Task 1"_s);
            EXPECT_EQ(again.content.userInfo.value(u"entry_id"_s), lowerText(schedulerNote));
            EXPECT_EQ(scheduler->scheduled().value(schedulerTaskId(1)).fireAt, clock.now().addSecs(900));
        } else {
            EXPECT_TRUE(desktop.pending().isEmpty());
            EXPECT_FALSE(scheduler->scheduled().contains(schedulerTaskId(1)));
        }
        EXPECT_EQ(fetches() - fetchesBefore, item.reloads ? 1 : 0);
        EXPECT_EQ(actions.calls.constLast(), u"markTaskDone "_s + lowerText(schedulerTaskId(1)));
        if (!item.logLine.isEmpty()) {
            EXPECT_TRUE(log.lines().join(u'\n').contains(item.logLine)) << log.lines().join(u'\n').toStdString();
        }
        // The rows that ask again leave a request behind; clearing it lets the next row start with
        // none pending.
        desktop.removePendingRequests(pendingIdentifiers());
    }
}

TEST_F(MacReminderSchedulerTest, ASnoozedReminderWhoseTaskLostItsTimeIsWithdrawnAtTheNextPass)
{
    signIn();
    putTask(1, 3600);
    start();
    settle();
    // The snooze is accepted, so the scheduler now remembers a time of its own for this task
    // beside the one in the list.
    test::runTask(scheduler->snooze(schedulerTaskId(1), u"Task 1"_s, schedulerNote, 60));
    ASSERT_EQ(desktop.pending().size(), 1);

    // Drops the task's reminder time; the load on the next line brings that to the store and
    // triggers a pass. The remembered snooze must not keep the reminder alive against the list.
    putTask(1, std::nullopt);
    test::runTask(store.load(true));
    settle();
    EXPECT_TRUE(desktop.pending().isEmpty());
    EXPECT_FALSE(scheduler->scheduled().contains(schedulerTaskId(1)));
}

TEST_F(MacReminderSchedulerTest, AFailedListLoadTouchesNoReminderUntilALoadSucceeds)
{
    signIn();
    test::runTask(system.add({schedulerTaskId(1), u"Task 1"_s, clock.now().addSecs(3600), schedulerNote}));
    putTask(2, 7200);
    // Fails one load only. An empty result from it must not be taken for an empty list, or the
    // pending reminder of task 1 would be withdrawn.
    taskData.failNext = std::make_exception_ptr(QuorvelError(u"offline"_s));
    start();
    settle();
    EXPECT_EQ(scheduler->passes(), 0);
    EXPECT_FALSE(scheduler->listLoadedFor());
    EXPECT_EQ(pendingIdentifiers(), QStringList{ReminderSchedulePlan::identifier(schedulerTaskId(1))});

    // Any later trigger tries the load again. Once it succeeds, a single pass withdraws task 1,
    // which is not in the list, and adds task 2.
    Q_EMIT store.tasksChanged();
    settle();
    EXPECT_EQ(scheduler->passes(), 1);
    EXPECT_EQ(scheduler->listLoadedFor(), schedulerUser);
    EXPECT_EQ(pendingIdentifiers(), QStringList{ReminderSchedulePlan::identifier(schedulerTaskId(2))});
}
