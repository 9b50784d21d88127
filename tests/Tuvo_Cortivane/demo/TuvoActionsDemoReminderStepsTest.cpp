// The assistant-actions demonstration's reminder steps in virtual time: the in-memory centre and session,
// the real scheduler through steps 15 to 18b over the world, and the category read-back catching a
// missing button.
#include "ManualClock.h"
#include "TuvoActionsDemoStepRun.h"

#include "DemoReminderCenter.h"
#include "DemoSession.h"
#include "DemoTuvoActionsBackend.h"
#include "TuvoActionsDemoLog.h"
#include "TuvoActionsDemoReminderSteps.h"
#include "TuvoActionsDemoTasks.h"
#include "TuvoActionsDemoWorld.h"

#include "localnotifications/NotificationIdentifiers.h"
#include "notifications/InMemoryUserNotificationCenter.h"
#include "support/NotificationCenter.h"
#include "tasks/TaskStore.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Runs a task that must finish without suspending: a QCoro task starts at the call, and nothing
// here advances a clock or spins an event loop. If the task did suspend, the expectation fails and
// a default T is returned, so the test carries on.
template<typename T>
T awaited(QCoro::Task<T> task)
{
    std::optional<T> value;
    // The lambda captures nothing and takes its state as parameters. A coroutine's parameters live
    // in its frame, while the captures of a temporary lambda would be gone after this statement.
    [](QCoro::Task<T> inner, std::optional<T> &out) -> QCoro::Task<> { out = co_await std::move(inner); }(std::move(task),
                                                                                                         value);
    EXPECT_TRUE(value.has_value()) << "the centre never waits";
    return value.value_or(T{});
}

// The fire time is fixed, so two reminders for one task differ in nothing but the title, and the
// title shows which of them was kept.
ReminderSchedulePlan::Reminder reminderFor(const QUuid &taskId, const QString &title)
{
    return {taskId, title, QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC), std::nullopt};
}

// Keeps the categories it is given, less the last button of each: a registry that lost Snooze.
class ButtonLosingCenter final : public UserNotificationCenter
{
public:
    QCoro::Task<NotificationAuthorizationStatus> authorizationStatus() override
    {
        co_return NotificationAuthorizationStatus::authorized;
    }
    QCoro::Task<bool> requestAuthorization() override { co_return true; }
    // Requests are dropped here, so the pending list below is empty at all times; the categories
    // are the one thing this centre keeps.
    QCoro::Task<> add(NotificationRequest) override { co_return; }
    QCoro::Task<QList<PendingNotificationRequest>> pendingRequests() override { co_return {}; }
    void removePendingRequests(const QStringList &) override { }
    void removeDeliveredNotifications(const QStringList &) override { }
    // The list comes by value, so the buttons are taken from this centre's own copy and the
    // caller's list stays whole. Given Done and Snooze, categories() later gives back Done alone.
    // A category with no buttons is kept as it is, since removeLast needs a non-empty list.
    void setCategories(QList<NotificationCategory> categories) override
    {
        for (NotificationCategory &category : categories)
            if (!category.actions.isEmpty())
                category.actions.removeLast();
        m_categories = categories;
    }
    QList<NotificationCategory> categories() const override { return m_categories; }

private:
    QList<NotificationCategory> m_categories;
};

// Members are built in the order they are declared, so the clock and the notices must stand above
// the world that is built from them. They are also destroyed after it. Each test gets a new set,
// so the steps of one test leave nothing for the next.
class ReminderStepsTest : public ::testing::Test
{
protected:
    test::ManualClock clock{QDateTime(QDate(2026, 10, 14), QTime(8, 0), Qt::UTC)};
    NotificationCenter notices;
    TuvoActionsDemo::World world{QUuid::createUuid(), clock, notices};
    TuvoActionsDemoLog log;

    // The load is a coroutine, so it is driven by the virtual clock like the steps themselves. The
    // assertion is a fatal one: if the load does not end, the test body is not run against an
    // empty store.
    void SetUp() override { ASSERT_TRUE(test::runStepToEnd(clock, world.taskStore().load(false))); }
};

} // namespace

TEST(DemoReminderCenterTest, KeepsOneReminderPerTaskAndCountsEveryAdd)
{
    DemoReminderCenter center;
    const QUuid task = QUuid::createUuid();
    EXPECT_TRUE(awaited(center.pendingReminders()).isEmpty());

    // Both adds run inside one coroutine. Its bool means nothing by itself: awaited keeps the
    // result in an optional, so it needs a task that yields a value.
    awaited([&]() -> QCoro::Task<bool> {
        co_await center.add(reminderFor(task, u"first"_s));
        co_await center.add(reminderFor(task, u"second"_s));
        co_return true;
    }());
    // The second add has the same task id and replaces the first, so there are two adds but one
    // waiting reminder, and it is titled "second".
    EXPECT_EQ(center.added, 2);
    ASSERT_EQ(center.waiting.size(), 1);
    EXPECT_EQ(center.waiting.value(task).title, u"second"_s);
    const auto pending = awaited(center.pendingReminders());
    ASSERT_TRUE(pending.contains(task));
    EXPECT_EQ(pending.value(task).title, u"second"_s);
    EXPECT_EQ(pending.value(task).fireAt, center.waiting.value(task).fireAt);

    center.remove({});
    center.remove({QUuid::createUuid()});
    EXPECT_EQ(center.waiting.size(), 1) << "empty lists and unknown ids change nothing";
    center.remove({task});
    EXPECT_TRUE(awaited(center.pendingReminders()).isEmpty());
    EXPECT_EQ(center.added, 2) << "removing keeps the count";

    center.allowed = false;
    EXPECT_FALSE(awaited(center.authorize(true))) << "nobody is asked";
    EXPECT_FALSE(awaited(center.authorize(false)));
}

// Both sources are taken before the session changes. A source that had copied the values at that
// point would still answer with the owner and true at the end.
TEST(DemoSessionTest, SourcesReadTheSessionAtEachCall)
{
    const QUuid owner = QUuid::createUuid();
    DemoSession session{owner, true};
    const auto userId = session.userIdSource();
    const auto restored = session.restoredSource();
    EXPECT_EQ(userId(), owner);
    session.userId.reset();
    session.restored = false;
    EXPECT_FALSE(userId().has_value());
    EXPECT_FALSE(restored());
}

TEST_F(ReminderStepsTest, StepsFifteenToSeventeenPassOnTheRealScheduler)
{
    ASSERT_TRUE(test::runStepToEnd(clock, TuvoActionsDemo::onThisComputerSteps(world, log, clock)));
    // This comes before the full comparison so that a failing check shows up as its own FAIL line
    // in the output.
    EXPECT_TRUE(test::failedLines(log).isEmpty()) << test::failedLines(log).join(u'\n').toStdString();
    // Four checks in step 15, three in step 16 and four in step 17; the three headings are lines
    // of the log but not verdicts.
    EXPECT_EQ(log.passed(), 11);
    const QStringList expected{
        u"15. Reminders on this computer"_s,
        u"  PASS Call Greta waits in the notification center for its time"_s,
        u"  PASS keyed by the task's lowercase id, so a re-sync replaces it"_s,
        u"  PASS nothing for a task someone else owns or one already done"_s,
        u"  PASS a second sync adds nothing"_s,
        u"16. Snooze, online then offline"_s,
        u"  PASS Snooze puts it an hour from now on this computer at once"_s,
        u"  PASS and tells the server (task_snooze, 60 minutes)"_s,
        u"  PASS an offline snooze stands through a task reload that still carries the old time"_s,
        u"17. Done"_s,
        u"  PASS Done takes the reminder down and tells the server (task_done)"_s,
        u"  PASS a Done that can't reach the server asks again in 15 minutes on this computer"_s,
        u"  PASS a Done the server refuses for good (the task is gone, 404) takes the reminder down and asks nothing again"_s,
        u"  PASS a Snooze the server refuses for good (already done, 409) takes back the hour it set on this computer"_s,
    };
    // The whole list is compared, so an extra, missing or reordered line fails as well as a
    // changed one. A reworded check has to be changed here too.
    EXPECT_EQ(log.lines(), expected);

    // What the later steps inherit.
    DemoTuvoActionsBackend &backend = world.backend();
    // Step 17 also sends a Done that can't reach the server and one that is refused with 404.
    // Neither is recorded, so the list holds the accepted one alone. The snoozes below follow the
    // same rule for the offline and the 409 case.
    EXPECT_EQ(backend.doneTasks, QList<QUuid>{world.standCall.id});
    EXPECT_EQ(backend.snoozes, (QList<QPair<QUuid, qint64>>{{world.standCall.id, 60}}));
    EXPECT_FALSE(backend.failNextWith) << "each failure is used by its request";
    const auto standCall = world.taskStore().taskWithId(world.standCall.id);
    ASSERT_TRUE(standCall.has_value());
    EXPECT_TRUE(standCall->isCompleted);
    // The world starts with six tasks, and the other owner's and the finished one bring the table
    // to eight.
    EXPECT_EQ(world.tasks().rows.size(), 8) << "the other owner's and the finished task stay, the refused ones go";
}

TEST_F(ReminderStepsTest, LaunchAndOfflineRemoveNothingUntilTheListAndSessionSettle)
{
    // The size is taken before the step instead of being written as a number, so this test does
    // not depend on how many tasks the world starts with.
    const qsizetype rowsBefore = world.tasks().rows.size();
    ASSERT_TRUE(test::runStepToEnd(clock, TuvoActionsDemo::launchAndOfflineStep(world, log, clock)));
    EXPECT_TRUE(test::failedLines(log).isEmpty()) << test::failedLines(log).join(u'\n').toStdString();
    const QStringList expected{
        u"18b. Launch and offline leave the waiting reminders alone"_s,
        u"  PASS a task list that has not loaded (no network) removes nothing: both waiting reminders stay"_s,
        u"  PASS once it loads the sync runs: the one for a task that is gone comes down, the real one stays"_s,
        u"  PASS before the session is restored a computer that looks signed out removes nothing"_s,
        u"  PASS signed out for real, every reminder comes down"_s,
    };
    EXPECT_EQ(log.lines(), expected);
    EXPECT_EQ(world.tasks().rows.size(), rowsBefore) << "the step's task leaves the table";
    // The switch stays on until it is cleared, so a step that left it set would make every later
    // read of the table fail.
    EXPECT_FALSE(world.tasks().failFetch);
}

TEST(CategoryStepTest, PassesOnWhatTheAppRegistersAndFailsOnAMissingButton)
{
    test::ManualClock clock;
    InMemoryUserNotificationCenter appCentre(clock);
    TuvoActionsDemoLog passing;
    TuvoActionsDemo::categoryStep(passing, appCentre);
    EXPECT_EQ(passing.passed(), 1);
    EXPECT_EQ(passing.lines().first(), u"18. The category on this computer"_s);
    EXPECT_TRUE(passing.lines().last().startsWith(u"  PASS Core's registry gives TASK_REMINDER its Done and Snooze here too"_s));

    // A read-back of the registry against itself would pass here.
    ButtonLosingCenter losing;
    // The two runs differ in the centre they are given. Each has a log of its own, so the pass of
    // the first can't mix with the counts of the second.
    TuvoActionsDemoLog failing;
    TuvoActionsDemo::categoryStep(failing, losing);
    EXPECT_EQ(failing.failed(), 1);
}
