/*
 * Detached coroutines are started through fireAndForget and resumed by advancing a ManualClock.
 * One throws after its sleep and must end up as a log line, the other outlives the object that
 * started it and must notice. The last test covers the error type that carries the logged
 * sentence.
 */
#include "LogCapture.h"
#include "ManualClock.h"

#include "support/FireAndForget.h"
#include "support/QuorvelError.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

enum class SaveFailure { offline, refused };

QCoro::Task<> failAfter(quorvel::Clock *clock)
{
    // Suspending first makes the error escape during a later advance(), when the caller of
    // fireAndForget() has long moved on and cannot catch it.
    co_await clock->sleep(1s);
    throw quorvel::KindedError<SaveFailure>(SaveFailure::offline, QStringLiteral("You're offline."));
}

// The guard pattern: work started by an object re-checks it after every suspension.
class Poller : public QObject
{
public:
    explicit Poller(quorvel::Clock &clock)
        : m_clock(clock)
    {
    }
    void start() { quorvel::fireAndForget(pollTwice(), QStringLiteral("Poller")); }
    // Static, so that it can still be read after the Poller is deleted; the test resets it first.
    static inline int polls = 0;

private:
    QCoro::Task<> pollTwice()
    {
        // Lives in the coroutine's frame, not in the object, so it can be tested after the object
        // is gone. The test must come right after each co_await, before the loop uses m_clock
        // again.
        QPointer<Poller> self(this);
        for (int i = 0; i < 2; ++i) {
            co_await m_clock.sleep(10s);
            if (!self)
                co_return;
            ++polls;
        }
    }
    quorvel::Clock &m_clock;
};

} // namespace

TEST(FireAndForgetTest, LogsTheSentenceOfAnEscapedError)
{
    quorvel::test::LogCapture capture;
    quorvel::test::ManualClock clock;
    quorvel::fireAndForget(failAfter(&clock), QStringLiteral("Uploader"));
    EXPECT_TRUE(capture.lines().isEmpty());
    clock.advance(1s);
    EXPECT_TRUE(capture.contains(QStringLiteral("[Uploader] Background work failed: You're offline.")));
}

TEST(FireAndForgetTest, WorkStopsWhenItsOwnerIsGone)
{
    quorvel::test::ManualClock clock;
    Poller::polls = 0;
    auto *poller = new Poller(clock);
    poller->start();
    clock.advance(10s);
    EXPECT_EQ(Poller::polls, 1);
    // The second sleep is pending at this point; the next advance resumes it, finds the pointer
    // null and returns without counting.
    delete poller;
    clock.advance(10s);
    EXPECT_EQ(Poller::polls, 1);
}

TEST(QuorvelErrorTest, WhatIsTheUserSentenceAndKindTellsTheCase)
{
    const quorvel::KindedError<SaveFailure> error(SaveFailure::refused, QStringLiteral("Couldn’t save — try again."));
    EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("Couldn’t save — try again."));
    EXPECT_EQ(error.kind(), SaveFailure::refused);
    const quorvel::QuorvelError &base = error;
    EXPECT_EQ(base.sentence(), QStringLiteral("Couldn’t save — try again."));
}
