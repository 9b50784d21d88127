#include "ManualClock.h"

#include "support/FireAndForget.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using quorvel::test::ManualClock;

namespace {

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
    clock.advance(95s);
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(timer->isActive());

    timer->stop();
    clock.advance(60s);
    EXPECT_EQ(ticks, 3);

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
    clock.advance(3s);
    EXPECT_FALSE(laterFired);
}

TEST(ManualClockTest, ZeroAndNegativeSleepsFinishWithoutAdvancing)
{
    ManualClock clock;
    QStringList log;
    quorvel::fireAndForget(sleepThenRecord(&clock, 0ms, QStringLiteral("now"), &log), QStringLiteral("Test"));
    quorvel::fireAndForget(sleepThenRecord(&clock, -5ms, QStringLiteral("past"), &log), QStringLiteral("Test"));
    EXPECT_EQ(log.size(), 2);
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST(SystemClockTest, NowIsUtc)
{
    EXPECT_EQ(quorvel::Clock::system().now().timeSpec(), Qt::UTC);
}
