/*
 * Checks two helpers for coroutines, one that lets callers of the same key share a running job and
 * one that limits how long a job may take. Time is virtual: each test starts its tasks, advances
 * the ManualClock by hand and then runs the tasks to completion. The helper coroutines turn both
 * values and errors into text in one list, so a single comparison shows what every caller
 * received.
 */
#include "ManualClock.h"
#include "TaskRunner.h"

#include "support/AsyncSingleFlight.h"
#include "support/WithTimeout.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

// A job that answers `value` after `delay` of virtual time, counting its runs.
QCoro::Task<QString> slowJob(ManualClock *clock, std::chrono::milliseconds delay, QString value, int *runs, bool fail)
{
    // Counted before the first suspension, so a job shows up as soon as it starts, even while it
    // is still asleep.
    ++*runs;
    co_await clock->sleep(delay);
    if (fail)
        throw QuorvelError(QStringLiteral("job failed"));
    co_return value;
}

// Catches the error here so that a failing job leaves its message in the list instead of ending
// the test through runTask.
QCoro::Task<> collect(QCoro::Task<QString> task, QStringList *into)
{
    try {
        into->append(co_await std::move(task));
    } catch (const std::exception &error) {
        into->append(QString::fromUtf8(error.what()));
    }
}

class AsyncSingleFlightTest : public ::testing::Test
{
protected:
    // Returns a function that starts the job, not a running job. If the flight never calls it,
    // runs stays unchanged, which is how the tests detect a shared result.
    AsyncSingleFlight<int, QString>::Operation job(QString value, bool fail = false)
    {
        return [this, value, fail] { return slowJob(&clock, 100ms, value, &runs, fail); };
    }

    // Declared before flight, so it is destroyed after it and outlives whatever the flight still
    // holds.
    ManualClock clock;
    AsyncSingleFlight<int, QString> flight;
    int runs = 0;
    QStringList results;
};

TEST_F(AsyncSingleFlightTest, CallersOfOneKeyShareOneJobAndItsResultIsKept)
{
    auto first = collect(flight.run(1, job(QStringLiteral("a"))), &results);
    // Joins before the clock moves, while the first job is still asleep. Its own function is never
    // called, so both callers get "a" and runs stays 1.
    auto second = collect(flight.run(1, job(QStringLiteral("b"))), &results);
    clock.advance(100ms);
    runTask(std::move(first));
    runTask(std::move(second));
    EXPECT_EQ(results, (QStringList{QStringLiteral("a"), QStringLiteral("a")}));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(flight.cachedValue(1), QStringLiteral("a"));
    // Finishes without advancing the clock, because the kept value is returned and "c" never
    // starts.
    EXPECT_EQ(runTask(flight.run(1, job(QStringLiteral("c")))), QStringLiteral("a"));
    EXPECT_EQ(runs, 1);

    flight.start(1, job(QStringLiteral("d"))); // finished key: nothing
    EXPECT_EQ(runs, 1);
    // Also forgets finished results, so the next run of key 1 starts a new job and runs goes from
    // 1 to 2.
    flight.cancelAll();
    EXPECT_FALSE(flight.cachedValue(1).has_value());
    auto again = collect(flight.run(1, job(QStringLiteral("e"))), &results);
    clock.advance(100ms);
    runTask(std::move(again));
    EXPECT_EQ(results.last(), QStringLiteral("e"));
    EXPECT_EQ(runs, 2);
}

TEST_F(AsyncSingleFlightTest, FailureReachesEveryWaiterAndIsNotKept)
{
    auto first = collect(flight.run(2, job(QString(), true)), &results);
    // This job would succeed, but it joins the failing one and receives the same error.
    auto second = collect(flight.run(2, job(QStringLiteral("x"))), &results);
    clock.advance(100ms);
    runTask(std::move(first));
    runTask(std::move(second));
    EXPECT_EQ(results, (QStringList{QStringLiteral("job failed"), QStringLiteral("job failed")}));
    // After a failure the key is neither kept nor running, so it does not block a later attempt.
    EXPECT_FALSE(flight.cachedValue(2).has_value());
    EXPECT_FALSE(flight.isRunning(2));
}

TEST_F(AsyncSingleFlightTest, StartedJobIsJoinedAndALateResultAfterCancelIsNotKept)
{
    // start hands back no result to wait for; the run that follows joins the same job and gets
    // "s".
    flight.start(3, job(QStringLiteral("s")));
    auto joined = collect(flight.run(3, job(QStringLiteral("other"))), &results);
    clock.advance(100ms);
    runTask(std::move(joined));
    EXPECT_EQ(results, QStringList{QStringLiteral("s")});
    EXPECT_EQ(runs, 1);

    auto late = collect(flight.run(4, job(QStringLiteral("late"))), &results);
    // Cancelling drops the flight's record of the job but does not stop the job itself. It
    // finishes 100 ms later, and its result must not be stored under key 4 again.
    flight.cancelAll();
    clock.advance(100ms);
    runTask(std::move(late));
    EXPECT_EQ(results.last(), QStringLiteral("late")); // the waiter still gets its answer
    EXPECT_FALSE(flight.cachedValue(4).has_value());
    EXPECT_FALSE(flight.isRunning(4));
}

QCoro::Task<> timed(ManualClock *clock, double seconds, std::chrono::milliseconds jobTime, bool fail, QStringList *into)
{
    // Lives in this coroutine's frame. slowJob touches it only before its sleep, so a job that
    // outlasts the timeout does not write to it afterwards.
    int runs = 0;
    try {
        into->append(co_await withTimeout(clock, seconds, slowJob(clock, jobTime, QStringLiteral("done"), &runs, fail)));
    } catch (const TimeoutError &error) {
        into->append(QString::fromUtf8(error.what()));
    } catch (const QuorvelError &error) {
        into->append(QString::fromUtf8(error.what()));
    }
}

TEST(WithTimeoutTest, FirstOfJobAndTimerWins)
{
    ManualClock clock;
    QStringList results;
    // The job needs 1 s of the 2 s allowed, so its value arrives first.
    auto quick = timed(&clock, 2.0, 1000ms, false, &results);
    clock.advance(1000ms);
    runTask(std::move(quick));
    auto slow = timed(&clock, 2.0, 5000ms, false, &results);
    // Moves exactly to the 2 s limit. The job would need 5 s, so the timeout wins and its message
    // shows the limit as "2.0s".
    clock.advance(2000ms);
    runTask(std::move(slow));
    // The job fails well within the limit, and its own error must come through rather than a
    // timeout.
    auto failing = timed(&clock, 2.0, 0ms, true, &results);
    clock.advance(1ms);
    runTask(std::move(failing));
    EXPECT_EQ(results, (QStringList{QStringLiteral("done"), QStringLiteral("Operation timed out after 2.0s"),
                                    QStringLiteral("job failed")}));
    // The slow job began at 1000 ms and would wake at 6000 ms. The clock stands at 3001 ms, so
    // this step to 8001 ms lets it finish while the clock still exists.
    clock.advance(5000ms); // the abandoned job ends quietly
}

} // namespace
} // namespace quorvel::test
