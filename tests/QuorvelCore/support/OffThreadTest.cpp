#include "support/OffThread.h"

#include "EventWait.h"

#include <QtCore/QFuture>
#include <QtCore/QThread>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// A result already there when it is awaited (a worker quicker than its caller) still arrives from the caller's
// event loop: never inside the call that asked for it, which may be a getter still building what it returns.
TEST(OffThreadTest, AResultAlreadyThereArrivesInALaterTurnOfTheCallersLoop)
{
    bool resumed = false;
    const auto ask = [&resumed]() -> QCoro::Task<> {
        const int value = co_await resultInALaterTurn(QtFuture::makeReadyFuture(7));
        EXPECT_EQ(value, 7);
        resumed = true;
    };
    QCoro::Task<> asked = ask();
    EXPECT_FALSE(resumed) << "resumed inside the call that awaited";
    ASSERT_TRUE(test::waitUntil([&resumed] { return resumed; }, 30000));
}

// The work runs on a worker; its result and its failure come back on the caller's thread, after the call returned.
TEST(OffThreadTest, TheWorkersResultAndFailureComeBackOnTheCallersThread)
{
    QThread *const caller = QThread::currentThread();
    QThread *ranOn = nullptr;
    QThread *resumedOn = nullptr;
    std::optional<int> got;
    QString failure;
    const auto ask = [&]() -> QCoro::Task<> {
        got = co_await runOffThread([&ranOn] {
            ranOn = QThread::currentThread();
            return 5;
        });
        resumedOn = QThread::currentThread();
        try {
            co_await runOffThread([] { throw std::runtime_error("no disk"); });
        } catch (const std::runtime_error &error) {
            failure = QString::fromUtf8(error.what());
        }
    };
    QCoro::Task<> asked = ask();
    EXPECT_FALSE(got.has_value());
    ASSERT_TRUE(test::waitUntil([&failure] { return !failure.isEmpty(); }, 30000));
    EXPECT_EQ(got, 5);
    EXPECT_NE(ranOn, caller);
    EXPECT_EQ(resumedOn, caller);
    EXPECT_EQ(failure, QStringLiteral("no disk"));
}

} // namespace
