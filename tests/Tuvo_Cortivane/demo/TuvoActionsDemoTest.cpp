// The assistant-actions demonstration's own parts in virtual time: its task table, its log and report,
// its condition wait, the inbox rows it feeds to the real decoder, and step 1 end to end.
#include "ManualClock.h"

#include "TuvoActionsDemo.h"
#include "TuvoActionsDemoLog.h"
#include "TuvoActionsDemoTasks.h"

#include "inbox/AppNotification.h"
#include "support/CoreJsonCoders.h"
#include "support/UuidText.h"

#include <QtCore/QFile>
#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// A type of its own, so the catch below takes the injected error and no other. A different
// exception would leave the caught flag false and fail the test.
struct Offline : std::exception
{
};

// Every call makes a new id, so tasks with equal titles are still different tasks. Without an
// entryId the task belongs to no note.
JournalTask taskNamed(const QString &title, std::optional<QUuid> entryId = std::nullopt)
{
    JournalTask task;
    task.id = QUuid::createUuid();
    task.title = title;
    task.entryId = entryId;
    return task;
}

// Runs the coroutine to its end in virtual time; false when it did not end within `limit`.
template<typename T>
bool runToEnd(test::ManualClock &clock, QCoro::Task<T> task, std::optional<T> *result = nullptr,
              std::chrono::milliseconds limit = 20s)
{
    // The coroutine holds a reference to this flag, which is how the loop below learns that the
    // task has ended.
    bool done = false;
    [](QCoro::Task<T> inner, bool &finished, std::optional<T> *out) -> QCoro::Task<> {
        T value = co_await std::move(inner);
        if (out)
            *out = value;
        // Set after the result is stored, so a true return means that *result is filled. If the
        // task throws, this line is not reached and the function returns false after the limit.
        finished = true;
    }(std::move(task), done, result);
    // A task that ends without suspending leaves the clock where it was, because done is already
    // true before the first step. Otherwise the clock moves in 10 ms steps, at most 2000 of them
    // for the default 20 s.
    for (auto waited = 0ms; !done && waited < limit; waited += 10ms)
        clock.advance(10ms);
    return done;
}

// Task<> yields void, which the template above could not hold in its T value. For such a task this
// plain function is chosen over the template.
bool runToEnd(test::ManualClock &clock, QCoro::Task<> task, std::chrono::milliseconds limit = 20s)
{
    bool done = false;
    [](QCoro::Task<> inner, bool &finished) -> QCoro::Task<> {
        co_await std::move(inner);
        finished = true;
    }(std::move(task), done);
    for (auto waited = 0ms; !done && waited < limit; waited += 10ms)
        clock.advance(10ms);
    return done;
}

} // namespace

TEST(TuvoActionsDemoTasksTest, ReadsAreCountedSnapshotsAndFailWhileTheSwitchIsOn)
{
    test::ManualClock clock;
    const QUuid note = QUuid::createUuid();
    TuvoActionsDemoTasks tasks(QUuid::createUuid(), {taskNamed(u"first"_s, note), taskNamed(u"second"_s)}, clock);

    // The rows of the moment of the call, though a row is added during the pause.
    std::optional<TaskList> read;
    bool done = false;
    // The coroutine runs up to its first suspension within this statement, so the read is already
    // counted before the clock has moved at all.
    [](TuvoActionsDemoTasks &table, std::optional<TaskList> &out, bool &finished) -> QCoro::Task<> {
        out = co_await table.fetchTasks();
        finished = true;
    }(tasks, read, done);
    EXPECT_EQ(tasks.fetches, 1) << "counted at the call";
    tasks.rows.append(taskNamed(u"late"_s));
    // 99 ms and then 1 ms pin the pause from both sides: a shorter one fails the first check, a
    // longer one the second.
    clock.advance(99ms);
    EXPECT_FALSE(done) << "a read takes 0.1 s";
    clock.advance(1ms);
    ASSERT_TRUE(done && read);
    ASSERT_EQ(read->tasks.size(), 2);
    // The note is not read from the task itself but from the contexts, which are keyed by task id.
    EXPECT_EQ(read->contexts.value(read->tasks[0].id).entryId, note);
    EXPECT_EQ(read->contexts.value(read->tasks[1].id).entryId, std::nullopt);

    tasks.failFetch = std::make_exception_ptr(Offline());
    // Two reads in a row show that the failure is not used up by the first. The clock is not
    // advanced between the call and the check, so the error has to come before the 0.1 s pause.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool threw = false;
        [](TuvoActionsDemoTasks &table, bool &caught) -> QCoro::Task<> {
            try {
                co_await table.fetchTasks();
            } catch (const Offline &) {
                caught = true;
            }
        }(tasks, threw);
        EXPECT_TRUE(threw) << "the switch stays on, read " << attempt;
    }
    // One good read and two failed ones: a read that throws counts as well.
    EXPECT_EQ(tasks.fetches, 3);
    tasks.failFetch = nullptr;
    std::optional<TaskList> again;
    ASSERT_TRUE(runToEnd(clock, tasks.fetchTasks(), &again));
    // The row added during the first read is seen now, which makes three.
    EXPECT_EQ(again->tasks.size(), 3);
}

TEST(TuvoActionsDemoTasksTest, CompletionRemindersAndDeletesTouchOnlyTheirRow)
{
    test::ManualClock clock;
    const JournalTask kept = taskNamed(u"kept"_s);
    const JournalTask touched = taskNamed(u"touched"_s);
    // The same id stands at rows 0 and 2, to tell the first match from every match. Completion
    // changes row 0 alone, while the delete further down takes both, from three rows to one.
    TuvoActionsDemoTasks tasks(std::nullopt, {touched, kept, touched}, clock);

    ASSERT_TRUE(runToEnd(clock, tasks.setTaskCompleted(touched.id, true)));
    EXPECT_TRUE(tasks.rows[0].isCompleted);
    // The stamp is compared with the clock after the run, so it has to be taken at the virtual
    // moment the call ends.
    EXPECT_EQ(tasks.rows[0].completedAt, clock.now());
    EXPECT_FALSE(tasks.rows[2].isCompleted) << "only the first row with the id";
    // The direct setter needs no clock. Reopening has to clear the completion time along with the
    // flag.
    tasks.setCompleted(touched.id, false);
    EXPECT_FALSE(tasks.rows[0].isCompleted);
    EXPECT_EQ(tasks.rows[0].completedAt, std::nullopt);

    const QDateTime four = clock.now().addSecs(3600);
    tasks.setRemindAt(kept.id, four);
    EXPECT_EQ(tasks.rows[1].remindAt, four);
    tasks.setRemindAt(kept.id, std::nullopt);
    EXPECT_EQ(tasks.rows[1].remindAt, std::nullopt);

    tasks.setCompleted(QUuid::createUuid(), true);
    ASSERT_TRUE(runToEnd(clock, tasks.deleteTask(QUuid::createUuid())));
    EXPECT_EQ(tasks.rows.size(), 3) << "an unknown id changes nothing";
    ASSERT_TRUE(runToEnd(clock, tasks.deleteTask(touched.id)));
    ASSERT_EQ(tasks.rows.size(), 1);
    EXPECT_EQ(tasks.rows[0].id, kept.id);
    ASSERT_TRUE(runToEnd(clock, tasks.insertTask(touched, QUuid::createUuid())));
    // An inserted task goes to the end of the table, and its id may be one that was deleted
    // before.
    EXPECT_EQ(tasks.rows.last().id, touched.id);

    std::optional<QHash<QUuid, SharedUserInfo>> people;
    ASSERT_TRUE(runToEnd(clock, tasks.fetchUserInfos({kept.id}), &people));
    // People are not known to this table, so even an id that is asked for yields an empty result
    // instead of an error.
    EXPECT_TRUE(people->isEmpty());
    bool noNote = false;
    // The error must come without a pause, as the clock is not advanced before the flag is
    // checked.
    [](TuvoActionsDemoTasks &table, bool &caught) -> QCoro::Task<> {
        try {
            co_await table.fetchEntry(QUuid::createUuid());
        } catch (const TuvoActionsDemoTasks::DemoError &) {
            caught = true;
        }
    }(tasks, noNote);
    EXPECT_TRUE(noNote);
}

TEST(TuvoActionsDemoTest, WaitUntilPollsToTheDeadlineAndTestsOnceMore)
{
    test::ManualClock clock;
    int tests = 0;
    std::optional<bool> result;
    // The condition would need more than 1000 tests to hold, so the wait can end in no other way
    // than by its 0.1 s deadline.
    ASSERT_TRUE(runToEnd(clock, TuvoActionsDemo::waitUntil(clock, 0.1, [&tests] { return ++tests > 1000; }), &result));
    EXPECT_EQ(result, false);
    // Polls at 0, 20, …, 80 ms, then the last test at the deadline.
    EXPECT_EQ(tests, 6);

    bool flag = false;
    std::optional<bool> met;
    [](test::ManualClock &c, bool &f, std::optional<bool> &out) -> QCoro::Task<> {
        out = co_await TuvoActionsDemo::waitUntil(c, 3, [&f] { return f; });
    }(clock, flag, met);
    // The polls at 0, 20 and 40 ms see false. The flag is then set, and the poll at 60 ms ends the
    // wait long before its 3 s are over. Were it still waiting, the optional would be empty and
    // not equal to true.
    clock.advance(40ms);
    flag = true;
    clock.advance(20ms);
    EXPECT_EQ(met, true);
}

TEST(TuvoActionsDemoTest, SampleNotificationRowsDecodeThroughTheRealDecoder)
{
    const QUuid entryId = QUuid::createUuid();
    const QDateTime now(QDate(2026, 10, 14), QTime(14, 0, 0, 123), Qt::UTC);
    // The time is handed over in a zone 14 hours ahead, where it reads 04:00 on the 15th. The row
    // must still carry 14:00 on the 14th in UTC, with its milliseconds.
    const Json row = TuvoActionsDemo::sampleNotificationRow(u"actions_ready"_s, entryId, now.toTimeZone(QTimeZone("Pacific/Kiritimati")));
    EXPECT_EQ(row.size(), 12u);
    EXPECT_EQ(row["created_at"], "2026-10-14T14:00:00.123Z");
    EXPECT_EQ(row["entry_id"], lowerText(entryId).toStdString());
    const AppNotification decoded
        = AppNotification::fromJson(row, JsonOptions::withDates(NotificationsServiceCoders::decoderDates()));
    EXPECT_EQ(decoded.type, NotificationType::actionsReady);
    EXPECT_EQ(decoded.entryId, entryId);
    // QDateTime compares instants, so the decoded time may be in a different zone and still be
    // equal.
    EXPECT_EQ(decoded.createdAt, now);
    EXPECT_EQ(decoded.title, u"Done: Send invoice"_s);
    EXPECT_FALSE(decoded.readAt);
    // Each row has an id of its own, so two sample rows are not taken for the same notification.
    EXPECT_NE(TuvoActionsDemo::sampleNotificationRow(u"share_ready"_s, entryId, now)["id"], row["id"]);
}

TEST(TuvoActionsDemoTest, TheLogCountsVerdictsAndEndsWithItsResult)
{
    TuvoActionsDemoLog log;
    log.line(u"1. A heading"_s);
    log.check(true, u"one"_s);
    log.check(false, u"two"_s);
    log.check(true, u"three"_s);
    // The heading is in the list but in neither count: four lines, two passed, one failed.
    EXPECT_EQ(log.lines(), (QStringList{u"1. A heading"_s, u"  PASS one"_s, u"  FAIL two"_s, u"  PASS three"_s}));
    EXPECT_EQ(log.passed(), 2);
    EXPECT_EQ(log.failed(), 1);
    // The flag changes the file name, so a report of one kind does not overwrite the other.
    EXPECT_EQ(TuvoActionsDemoLog::reportName(false), u"entry-actions.txt"_s);
    EXPECT_EQ(TuvoActionsDemoLog::reportName(true), u"entry-actions-dark.txt"_s);
}

// A run whose window was closed part way: its RESULT line, the one a reader or a script takes, counts the stop
// as a failure although every check so far passed.
TEST(TuvoActionsDemoTest, AStoppedRunEndsWithAFailingResult)
{
    TuvoActionsDemoLog log;
    log.check(true, u"one"_s);
    log.check(true, u"two"_s);
    log.stopped();
    log.finish(u"entry-actions-stopped-test.txt"_s);
    // The two PASS lines are skipped. The stop adds one failure to the count, hence 2 PASS and 1
    // FAIL although no check failed.
    EXPECT_EQ(log.lines().mid(2), (QStringList{u"FAILED \u2014 the demo window was closed; the run stopped here"_s,
                                               u"RESULT 2 PASS, 1 FAIL"_s}));
    // Keeps a report of this test from staying in the folder. Removing a file that is not there
    // just returns false.
    QFile::remove(probeReportFolder() + u"/entry-actions-stopped-test.txt"_s);
}

TEST(TuvoActionsDemoTest, StepOneReloadsOncePerBurstAndTakesOnlyActionsReadyRows)
{
    test::ManualClock clock;
    TuvoActionsDemoLog log;
    ASSERT_TRUE(runToEnd(clock, TuvoActionsDemo::refreshSignalStep(log, clock)));
    // The numbers in brackets are measured during the step, so comparing the text also pins the
    // counts: one read for the burst, three signals heard and three rows decoded.
    EXPECT_EQ(log.lines(),
              (QStringList{u"1. The refresh signal (.tuvoActionsChanged, posted only by Core)"_s,
                           u"  PASS a burst of three signals reloads the task list once (1 reads)"_s,
                           u"  PASS and it posts nothing of its own: three signals in, three heard (3)"_s,
                           u"  PASS a later signal reloads it again"_s,
                           u"  PASS Core turns only an actions_ready row into the signal, never a reminder (3 rows decoded)"_s}));
    EXPECT_EQ(log.failed(), 0);
}
