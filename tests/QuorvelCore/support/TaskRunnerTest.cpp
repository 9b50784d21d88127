/*
 * Checks that runTask returns a task's value or rethrows its error, whether the task suspends
 * first or fails at once.
 */
#include "TaskRunner.h"

#include "support/QuorvelError.h"

#include <QtCore/QTimer>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

namespace {

QCoro::Task<int> answerAfterATurn()
{
    QTimer timer;
    timer.start(0);
    co_await timer;
    co_return 42;
}

QCoro::Task<int> failAfterATurn()
{
    QTimer timer;
    timer.start(0);
    co_await timer;
    throw quorvel::QuorvelError(QStringLiteral("It failed."));
}

QCoro::Task<> failAtOnce()
{
    throw quorvel::QuorvelError(QStringLiteral("At once."));
    // Never reached, but it makes this a coroutine, so the throw is kept in the task instead of
    // leaving the call.
    co_return;
}

} // namespace

TEST(TaskRunnerTest, ReturnsTheValueOrRethrowsTheError)
{
    EXPECT_EQ(quorvel::test::runTask(answerAfterATurn()), 42);
    EXPECT_THROW(quorvel::test::runTask(failAfterATurn()), quorvel::QuorvelError);
    EXPECT_THROW(quorvel::test::runTask(failAtOnce()), quorvel::QuorvelError);
}
