/*
 * Virtual time is driven by hand here: coroutines and timers are queued on a ManualClock,
 * advance() moves it, and the log or counter shows what ran and at which moment. Due work runs
 * inside the advance() call, so the expectations can follow directly without an event loop. The
 * last test reads the real system clock.
 */
#include "ManualClock.h"

#include "support/FireAndForget.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using quorvel::test::ManualClock;

namespace {

// The label is taken by value so that the suspended coroutine owns its copy; the clock and the log
// are plain pointers and must outlive the sleep. Entries end in the last five digits of the
// millisecond time, so 1'000'300 is logged as "late@300".
QCoro::Task<> sleepThenRecord(quorvel::Clock *clock, std::chrono::milliseconds duration, QString label,
                              QStringList *log)
{
    co_await clock->sleep(duration);
    log->append(label + QLatin1Char('@') + QString::number(clock->now().toMSecsSinceEpoch() % 100000));
}

} // namespace

TEST(ManualClockTest, SleepersAndTimersFireInDueOrderAtTheirOwnTime)
{
    ManualClock clock(QDateTime::fromMSecsSinceEpoch(1'000'000, Qt::UTC));
    QStringList log;
    quorvel::fireAndForget(sleepThenRecord(&clock, 300ms, QStringLiteral("late"), &log), QStringLiteral("Test"));
    quorvel::fireAndForget(sleepThenRecord(&clock, 100ms, QStringLiteral("early"), &log), QStringLiteral("Test"));
    auto timer = clock.singleShot(200ms, [&] { log.append(QStringLiteral("timer@") + QString::number(clock.now().toMSecsSinceEpoch() % 100000)); });
    auto tie = clock.singleShot(100ms, [&] { log.append(QStringLiteral("tie")); });

    EXPECT_EQ(clock.pendingCount(), 4);
    // Passes the due times 100, 100 and 200. Each callback must see its own due time in now(), not
    // the target 1'000'250, and the two entries due at 100 run in the order they were registered.
    clock.advance(250ms);
    EXPECT_EQ(log, (QStringList{QStringLiteral("early@100"), QStringLiteral("tie"), QStringLiteral("timer@200")}));
    EXPECT_EQ(clock.now().toMSecsSinceEpoch(), 1'000'250);
    EXPECT_FALSE(timer->isActive());

    clock.advance(50ms);
    EXPECT_EQ(log.last(), QStringLiteral("late@300"));
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST(ManualClockTest, RepeatingTimerFiresEachIntervalUntilStoppedOrDestroyed)
{
    ManualClock clock;
    int ticks = 0;
    auto timer = clock.repeating(30s, [&] { ++ticks; });
    // Ticks fall at 30, 60 and 90 s within a single advance; the next would be due at 120 s.
    clock.advance(95s);
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(timer->isActive());

    timer->stop();
    clock.advance(60s);
    EXPECT_EQ(ticks, 3);

    // The handle keeps a repeating timer going: after the inner scope ends, the five further
    // seconds add nothing to the ticks at 1 s and 2 s.
    int other = 0;
    {
        auto scoped = clock.repeating(1s, [&] { ++other; });
        clock.advance(2s);
    }
    clock.advance(5s);
    EXPECT_EQ(other, 2);
}

TEST(ManualClockTest, TimerStoppedByAnEarlierCallbackDoesNotFire)
{
    ManualClock clock;
    bool laterFired = false;
    std::unique_ptr<quorvel::ClockTimer> later = clock.singleShot(2s, [&] { laterFired = true; });
    auto earlier = clock.singleShot(1s, [&] { later->stop(); });
    // One advance covers both due times, so the clock has to notice at 2 s that the timer was
    // stopped at 1 s; running a list of callbacks gathered beforehand would fire it.
    clock.advance(3s);
    EXPECT_FALSE(laterFired);
}

TEST(ManualClockTest, ZeroAndNegativeSleepsFinishWithoutAdvancing)
{
    ManualClock clock;
    QStringList log;
    quorvel::fireAndForget(sleepThenRecord(&clock, 0ms, QStringLiteral("now"), &log), QStringLiteral("Test"));
    quorvel::fireAndForget(sleepThenRecord(&clock, -5ms, QStringLiteral("past"), &log), QStringLiteral("Test"));
    // Both coroutines have already finished inside fireAndForget(), before any advance.
    EXPECT_EQ(log.size(), 2);
    EXPECT_EQ(clock.pendingCount(), 0);
}

// A wall clock set back or forward moves now() alone: timers, sleepers and monotonic time run on.
TEST(ManualClockTest, ASetWallClockLeavesMonotonicTimeAndTimersAlone)
{
    ManualClock clock(QDateTime::fromMSecsSinceEpoch(10'000'000, Qt::UTC));
    QStringList log;
    auto timer = clock.singleShot(2s, [&] { log.append(QStringLiteral("timer")); });
    clock.advance(1s);
    const auto before = clock.monotonic();

    clock.setWallTime(QDateTime::fromMSecsSinceEpoch(10'000'000 - 3'600'000, Qt::UTC));
    EXPECT_EQ(clock.now().toMSecsSinceEpoch(), 10'000'000 - 3'600'000);
    EXPECT_EQ(clock.monotonic(), before);
    clock.advance(999ms);
    EXPECT_TRUE(log.isEmpty()) << "an hour back does not delay the timer, nor does it fire early";
    clock.advance(1ms);
    EXPECT_EQ(log, QStringList{QStringLiteral("timer")});
    EXPECT_EQ(clock.monotonic() - before, 1s);
    EXPECT_EQ(clock.now().toMSecsSinceEpoch(), 10'000'000 - 3'600'000 + 1'000);

    clock.setWallTime(QDateTime::fromMSecsSinceEpoch(20'000'000, Qt::UTC));
    // The wall clock was just set to 20'000'000, so this moves time by 500 ms, which with the
    // second advanced earlier makes 1500 ms.
    clock.advanceTo(QDateTime::fromMSecsSinceEpoch(20'000'500, Qt::UTC));
    EXPECT_EQ(clock.monotonic() - before, 1500ms) << "advanceTo() reads the wall clock in force";
}

TEST(SystemClockTest, NowIsUtc)
{
    EXPECT_EQ(quorvel::Clock::system().now().timeSpec(), Qt::UTC);
}
