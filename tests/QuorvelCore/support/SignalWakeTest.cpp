#include "TaskRunner.h"

#include "support/SignalWake.h"
#include "EventWait.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

// Any QObject signal will do: a name change stands for an emission.
using Beacon = QObject;

void fire(Beacon &beacon, int value)
{
    beacon.setObjectName(QString::number(value));
}

QCoro::Task<> countWakes(Beacon *beacon, std::shared_ptr<int> wakes, std::shared_ptr<bool> senderGone, int rounds)
{
    for (int round = 0; round < rounds; ++round) {
        if (!co_await SignalWake(beacon, &QObject::objectNameChanged)) {
            *senderGone = true;
            co_return;
        }
        ++*wakes;
    }
}

TEST(SignalWakeTest, EmissionsQueuedBeforeTheWakeUpResumeTheWaiterOnce)
{
    Beacon beacon;
    auto wakes = std::make_shared<int>(0);
    auto gone = std::make_shared<bool>(false);
    auto outcome = std::make_shared<TaskOutcome>();
    QCoro::Task<> waiting = trackOutcome(countWakes(&beacon, wakes, gone, 2), outcome);
    // Three emissions before the loop turns: one wake-up, and the waiter is not woken by the others later.
    fire(beacon, 1);
    fire(beacon, 2);
    fire(beacon, 3);
    ASSERT_TRUE(test::waitUntil([&] { return *wakes == 1; }, 1000));
    ASSERT_TRUE(test::settleEvents());
    EXPECT_EQ(*wakes, 1);
    EXPECT_FALSE(outcome->done);
    fire(beacon, 4);
    ASSERT_TRUE(test::waitUntil([&] { return outcome->done; }, 1000));
    EXPECT_EQ(*wakes, 2);
}

TEST(SignalWakeTest, ASenderDestroyedMidWaitResumesTheWaiterWithFalse)
{
    auto beacon = std::make_unique<Beacon>();
    auto wakes = std::make_shared<int>(0);
    auto gone = std::make_shared<bool>(false);
    auto outcome = std::make_shared<TaskOutcome>();
    QCoro::Task<> waiting = trackOutcome(countWakes(beacon.get(), wakes, gone, 1), outcome);
    fire(*beacon, 1); // queued; its delivery dies with the sender
    beacon.reset();
    ASSERT_TRUE(test::waitUntil([&] { return outcome->done; }, 1000));
    EXPECT_TRUE(*gone);
    EXPECT_EQ(*wakes, 0);
}

} // namespace
} // namespace quorvel::test
