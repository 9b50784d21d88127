// The Actions page demonstration's world: its slow in-memory tasks in virtual time, its fixtures' due groups
// in the zone the test runs in (ctest runs it again far east and west of UTC), its mode word, and where a
// probe clicks a row's check box.
#include "ManualClock.h"
#include "TaskErrors.h"
#include "TaskRunner.h"

#include "analytics/AnalyticsService.h"
#include "demo/actions/ActionsDemo.h"
#include "demo/actions/DemoTaskDataStore.h"
#include "support/CancellationError.h"
#include "support/UuidSource.h"
#include "tasks/TaskDateBucket.h"
#include "tasks/TaskStore.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// Runs the stub's reads and writes on a manual clock and checks its rows at chosen moments, then
// checks how the demonstration picks its mode and its click target. Operations that overlap are
// started with keepResult or trackOutcome and held in local tasks while the test steps the clock
// itself; the others go through runTaskWhileAdvancing, which steps until they end. keepResult
// fills its optional only once the awaited task has answered, so an empty one means that the
// answer is still to come. The fixtures hold nine rows, and several checks rely on their order.
template<typename T>
QCoro::Task<> keepResult(QCoro::Task<T> task, std::optional<T> *result)
{
    result->emplace(co_await std::move(task));
}

// Runs the task in virtual time until it ends (ten seconds at most).
template<typename T>
void runTaskWhileAdvancing(ManualClock &clock, QCoro::Task<T> task)
{
    // Shared with the tracking coroutine, which sets done and error when the task ends; the loop
    // below reads them between steps.
    auto outcome = std::make_shared<TaskOutcome>();
    QCoro::Task<> running = trackOutcome(std::move(task), outcome);
    // 200 steps of 50 ms make the ten seconds. The clock stops up to one step after the task's
    // end, so exact moments are better tested by advancing by hand.
    for (int step = 0; step < 200 && !outcome->done; ++step)
        clock.advance(50ms);
    // A failed ASSERT leaves only this function, not the test that called it, and it needs a
    // function returning void. An error of the task is thrown on to the caller.
    ASSERT_TRUE(outcome->done);
    if (outcome->error)
        std::rethrow_exception(outcome->error);
}

// The result points into the store's own rows, so it holds only until they are next changed. The
// first match wins, and a title nobody has gives nullptr.
const JournalTask *rowWithTitle(const DemoTaskDataStore &store, const QString &title)
{
    for (const JournalTask &task : store.rows)
        if (task.title == title)
            return &task;
    return nullptr;
}

TEST(DemoTaskDataStoreTest, AReadShowsTheRowsOfItsStartAndAWriteShowsWhenItsWaitEnds)
{
    ManualClock clock;
    DemoTaskDataStore store(clock);
    const QUuid first = store.rows.first().id;

    // The read starts at 0 ms and answers at 300, the write starts at 100 ms and lands at 400. The
    // steps of 100, 199 and 1 ms stop just before and at the read's answer, with the write still
    // waiting.
    std::optional<TaskList> read;
    QCoro::Task<> reading = keepResult(store.fetchTasks(), &read);
    clock.advance(100ms);
    auto ticked = std::make_shared<TaskOutcome>();
    QCoro::Task<> ticking = trackOutcome(store.setTaskCompleted(first, true), ticked);
    clock.advance(199ms);
    EXPECT_FALSE(store.rows.first().isCompleted) << "a write applies only after its own wait";
    EXPECT_FALSE(read.has_value()) << "a read answers after 0.3 s";
    clock.advance(1ms);
    ASSERT_TRUE(read.has_value());
    EXPECT_FALSE(read->tasks.first().isCompleted) << "the read began before the write ended";
    EXPECT_EQ(read->tasks.size(), 9);
    EXPECT_EQ(read->contexts.value(first).entryTitle, DemoTaskDataStore::fixtureNoteTitle);
    clock.advance(100ms);
    ASSERT_TRUE(ticked->done);
    EXPECT_FALSE(ticked->error);
    EXPECT_TRUE(store.rows.first().isCompleted);
    // The tick bears the moment the write landed, 400 ms after the start, not the moment it was
    // asked for.
    EXPECT_EQ(store.rows.first().completedAt, clock.now());

    // A read after the write sees it; clearing the tick clears its moment.
    std::optional<TaskList> later;
    // This read and the write after it both start at 400 ms and end at 700. The read still shows
    // the tick that the write takes away, because it answers with the rows of its start.
    QCoro::Task<> readingLater = keepResult(store.fetchTasks(), &later);
    auto reopened = std::make_shared<TaskOutcome>();
    QCoro::Task<> reopening = trackOutcome(store.setTaskCompleted(first, false), reopened);
    clock.advance(300ms);
    ASSERT_TRUE(later.has_value());
    EXPECT_TRUE(later->tasks.first().isCompleted);
    EXPECT_FALSE(store.rows.first().isCompleted);
    EXPECT_FALSE(store.rows.first().completedAt.has_value());
}

TEST(DemoTaskDataStoreTest, ACancelledWaitFailsAndChangesNothing)
{
    ManualClock clock;
    DemoTaskDataStore store(clock);
    // A copy of all rows, so the comparison after the cancelled writes covers every field and not
    // just the two rows concerned.
    const QList<JournalTask> before = store.rows;
    auto ticked = std::make_shared<TaskOutcome>();
    QCoro::Task<> ticking = trackOutcome(store.setTaskCompleted(before.first().id, true), ticked);
    auto deleted = std::make_shared<TaskOutcome>();
    QCoro::Task<> deleting = trackOutcome(store.deleteTask(before.at(1).id), deleted);
    clock.advance(100ms);
    store.cancelWaits();
    // Goes past the moment at which both writes would have landed, so a wait that survived the
    // cancelling would show in the rows.
    clock.advance(300ms);
    for (const auto &outcome : {ticked, deleted}) {
        ASSERT_TRUE(outcome->done);
        EXPECT_THROW(std::rethrow_exception(outcome->error), CancellationError);
    }
    EXPECT_EQ(store.rows, before);

    // Later operations wait as usual.
    runTaskWhileAdvancing(clock, store.setTaskCompleted(before.first().id, true));
    // Cancelling ends the waits under way at that time and does not close the store to later ones.
    EXPECT_TRUE(store.rows.first().isCompleted);
}

TEST(DemoTaskDataStoreTest, WritesActAsTheServerWould)
{
    ManualClock clock;
    DemoTaskDataStore store(clock);
    // The copy keeps the id of the fourth row, which is what makes the insert a duplicate.
    JournalTask copy = store.rows.at(3);
    copy.title = u"A second row with the same id"_s;
    copy.projectId = QUuid::createUuid();
    runTaskWhileAdvancing(clock, store.insertTask(copy, QUuid::createUuid()));
    EXPECT_EQ(store.rows.size(), 10) << "an insert does not look for the id";
    // The context for the id is made from the inserted task, with its project and nothing known
    // about a note.
    EXPECT_EQ(store.contexts.value(copy.id), (TaskContext{copy.projectId, std::nullopt, std::nullopt}));
    runTaskWhileAdvancing(clock, store.deleteTask(copy.id));
    // Nine rows and the inserted one make 10, and the delete takes both that share the id, which
    // leaves 8. The context goes with them.
    EXPECT_EQ(store.rows.size(), 8) << "a delete takes every row with the id";
    EXPECT_FALSE(store.contexts.contains(copy.id));

    // With the fourth row deleted, index 3 now holds the row that was fifth. It is copied, so that
    // later checks can compare with its values before the writes.
    const JournalTask brief = store.rows.at(3);
    runTaskWhileAdvancing(clock, store.setTaskSchedule(brief.id, std::nullopt, 4.5));
    EXPECT_EQ(store.rows.at(3).listRank, 4.5);
    EXPECT_EQ(store.rows.at(3).scheduledDate, brief.scheduledDate) << "no date given: the day stays";
    const QDateTime friday = brief.scheduledDate.addDays(2);
    runTaskWhileAdvancing(clock, store.setTaskSchedule(brief.id, friday, 1.0));
    EXPECT_EQ(store.rows.at(3).scheduledDate, friday);

    // std::nullopt leaves a field as it is, while clearedField asks for it to be emptied; the two
    // must not be swapped. The title is among those left alone here.
    runTaskWhileAdvancing(clock, store.updateTask(brief.id, std::nullopt, clearedField<QString>(), std::nullopt,
                                                  TaskPriority::high, std::nullopt));
    EXPECT_EQ(store.rows.at(3).title, brief.title);
    EXPECT_EQ(store.rows.at(3).priority, TaskPriority::high);
    const QUuid someone = QUuid::createUuid();
    runTaskWhileAdvancing(clock, store.setTaskAssignee(brief.id, someone));
    EXPECT_EQ(store.rows.at(3).assignedToUserId, someone);
    EXPECT_EQ(store.rows.at(3).assignedAt, clock.now());

    const QList<JournalTask> before = store.rows;
    runTaskWhileAdvancing(clock, store.setTaskCompleted(QUuid::createUuid(), true));
    EXPECT_EQ(store.rows, before) << "an unknown id changes nothing and succeeds";
    EXPECT_TRUE(errorOf<DemoTaskDataStore::DemoError>(store.fetchEntry(QUuid::createUuid())).has_value());
    // An unknown person gives an empty answer, whereas an unknown note above gives an error.
    EXPECT_TRUE(runTask(store.fetchUserInfos({someone})).isEmpty());
}

TEST(DemoTaskDataStoreTest, FixturesLandInTheirDueGroupsInThisZone)
{
    // Late in the evening and early in the morning of the local day, the ends where a zone shifts the date.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    for (const QTime time : {QTime(0, 30), QTime(23, 30)}) {
        // The time is local to the zone under test, so its date in UTC may be 9, 10 or 11 March.
        ManualClock clock(QDateTime(QDate(2026, 3, 10), time, zone));
        DemoTaskDataStore store(clock, zone);
        const QDateTime now = clock.now();
        // One entry for each fixture row, in the store's order. std::nullopt marks a completed
        // row, which has no due group to check, only the time of its completion an hour ago.
        const QList<std::optional<TaskDateBucket>> expected{
            TaskDateBucket::overdue, TaskDateBucket::today,    TaskDateBucket::today,
            TaskDateBucket::today,   TaskDateBucket::tomorrow, TaskDateBucket::thisWeek,
            TaskDateBucket::later,   std::nullopt,             std::nullopt};
        ASSERT_EQ(store.rows.size(), expected.size());
        for (qsizetype at = 0; at < store.rows.size(); ++at) {
            const JournalTask &task = store.rows.at(at);
            EXPECT_EQ(task.order, at);
            EXPECT_TRUE(task.addedToTodoList);
            EXPECT_EQ(task.isCompleted, !expected.at(at).has_value()) << task.title.toStdString();
            if (expected.at(at))
                EXPECT_EQ(TaskDateBuckets::bucket(task, now, zone), *expected.at(at))
                    << task.title.toStdString() << " at " << time.toString().toStdString() << " in "
                    << zone.id().toStdString();
            else
                EXPECT_EQ(task.completedAt, now.addSecs(-3600));
        }
        EXPECT_EQ(store.rows.first().scheduledDate.timeZone(), QTimeZone::utc());
        // Example: at 23:30 on 10 March, eight hours behind UTC, it is already 11 March in UTC,
        // yet the row due today carries 10 March. Converting the moment to UTC and taking its date
        // would put the row a day late.
        EXPECT_EQ(store.rows.at(1).scheduledDate.date(), now.toTimeZone(zone).date()) << "anchored to the local date, in UTC";
        ASSERT_NE(rowWithTitle(store, u"Put the new booking software on the till and walk the Saturday staff through the refund flow"_s), nullptr);
        EXPECT_TRUE(rowWithTitle(store, u"Put the new booking software on the till and walk the Saturday staff through the refund flow"_s)
                        ->description->startsWith(u"They asked for a printed one-pager"_s));
    }
}

TEST(ActionsDemoTest, TheWordAfterTheSwitchChoosesTheMode)
{
    using ActionsDemo::Mode;
    // The cases fix four rules: the switch must match a whole argument, only the argument right
    // after it is looked at, its spelling counts down to the capital letter, and the first switch
    // decides when there are two.
    const struct
    {
        QStringList arguments;
        // std::nullopt means that no demonstration was asked for. A switch with no word or an
        // unknown one still gives a mode, namely page.
        std::optional<Mode> mode;
    } cases[] = {
        {{u"app"_s}, std::nullopt},
        {{u"app"_s, u"--demo-actions-now"_s, u"toggle"_s}, std::nullopt},
        {{u"app"_s, u"--demo-actions"_s}, Mode::page},
        {{u"app"_s, u"--demo-actions"_s, u"page"_s}, Mode::page},
        {{u"app"_s, u"--demo-actions"_s, u"toggle"_s}, Mode::toggle},
        {{u"app"_s, u"--demo-actions"_s, u"race"_s}, Mode::race},
        {{u"app"_s, u"--demo-actions"_s, u"add"_s}, Mode::add},
        {{u"app"_s, u"--demo-actions"_s, u"Toggle"_s}, Mode::page},
        {{u"app"_s, u"--demo-actions"_s, u"--open-actions"_s, u"race"_s}, Mode::page},
        {{u"app"_s, u"--demo-actions"_s, u"add"_s, u"--demo-actions"_s, u"race"_s}, Mode::add},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ActionsDemo::modeIn(c.arguments), c.mode) << c.arguments.join(u' ').toStdString();
}

TEST(ActionsDemoTest, TheClickTargetIsTheFirstOpenTasksCheckBox)
{
    ManualClock clock;
    DemoTaskDataStore data(clock);
    SilentAnalyticsService analytics;
    // The collaborators are declared before the task store, so they still exist when it is
    // destroyed.
    TaskStore store(TaskStore::Collaborators{data, clock, UuidSource::system(), analytics, QTimeZone::utc()});
    runTaskWhileAdvancing(clock, store.load(true));
    ASSERT_EQ(store.todoListTasks().size(), 9);

    const QUuid first = store.todoListTasks().first().id;
    // The box starts 14 to the right of the row's corner and 10 below it: 32 + 14 = 46 and 140 +
    // 10 = 150, with sides of 20.
    EXPECT_EQ(ActionsDemo::checkboxRect(QRectF(32, 140, 700, 44)), QRectF(46, 150, 20, 20));
    EXPECT_FALSE(ActionsDemo::checkboxTarget(store, {}).has_value()) << "no frame for the first open task";
    // Only the second task has a frame here. Taking it instead would tick a different row from the
    // one a probe expects.
    const QHash<QUuid, QRectF> onlyLater{{store.todoListTasks().at(1).id, QRectF(32, 200, 700, 44)}};
    EXPECT_FALSE(ActionsDemo::checkboxTarget(store, onlyLater).has_value()) << "later open tasks are not tried";
    const auto target = ActionsDemo::checkboxTarget(store, {{first, QRectF(32, 140, 700, 44)}});
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(target->taskId, first);
    // This is the centre of the box: 46 + 10 = 56 and 150 + 10 = 160.
    EXPECT_EQ(target->point, QPointF(56, 160)) << "24 in from the row's edge, 20 below its top";
}

} // namespace
} // namespace quorvel::test
