/*
 * Drives NoteWriteQueue with small coroutine jobs that write to a log, so the log shows which job
 * ran when. Gates hold jobs open to make waiting visible, and processEvents or runTask lets the
 * queue move on. The tests cover turn-taking per note, the results and errors handed back, and
 * what awaiters get once waiting jobs are dropped.
 */
#include "TaskErrors.h"
#include "TaskRunner.h"
#include "Gate.h"

#include "support/CancellationError.h"
#include "tasks/NoteWriteQueue.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

const QUuid queuedNote = QUuid::fromString(u"AAAAAAAA-0000-4000-8000-0000000000A1");
const QUuid otherQueuedNote = QUuid::fromString(u"BBBBBBBB-0000-4000-8000-0000000000B2");

// The gate and the name are taken by value, so they live in the coroutine frame across the
// suspension. The log is only pointed to and must outlive the job.
QCoro::Task<int> gatedJob(Gate gate, QStringList *log, QString name, int value)
{
    log->append(name + u" start"_s);
    co_await gate;
    log->append(name + u" end"_s);
    co_return value;
}

// The co_return is not reached, but it makes this a coroutine, so the exception lands in the task
// instead of leaving the call itself.
QCoro::Task<> failingJob(QStringList *log)
{
    log->append(u"fail"_s);
    throw std::runtime_error("row refused");
    co_return;
}

QCoro::Task<> loggingJob(QStringList *log, QString name)
{
    log->append(name);
    co_return;
}

TEST(NoteWriteQueueTest, AwaitedJobsRunInTurnAndHandBackTheirResultOrError)
{
    const auto queue = NoteWriteQueue::create();
    QStringList log;
    Gate first;
    Gate other;
    QCoro::Task<int> one = NoteWriteQueue::run<int>(queue, queuedNote, [first, &log] { return gatedJob(first, &log, u"one"_s, 1); });
    queue->enqueue(queuedNote, [&log] { return loggingJob(&log, u"mirror"_s); });
    QCoro::Task<> two = NoteWriteQueue::run<void>(queue, queuedNote, [&log] { return failingJob(&log); });
    QCoro::Task<int> elsewhere =
        NoteWriteQueue::run<int>(queue, otherQueuedNote, [other, &log] { return gatedJob(other, &log, u"other"_s, 7); });
    QCoreApplication::processEvents();

    EXPECT_EQ(log, (QStringList{u"one start"_s, u"other start"_s})) << "another note's job does not wait";
    first.release();
    EXPECT_EQ(runTask(std::move(one)), 1);
    const auto error = errorOf<std::runtime_error>(std::move(two));
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->what(), "row refused");
    // Jobs of one note run in the order they were queued, awaited or not: mirror and fail start
    // only after one has ended.
    EXPECT_EQ(log.mid(0, 5), (QStringList{u"one start"_s, u"other start"_s, u"one end"_s, u"mirror"_s, u"fail"_s}));
    EXPECT_EQ(queue->busyNotes(), 1) << "the other note's job still waits on its gate";
    other.release();
    EXPECT_EQ(runTask(std::move(elsewhere)), 7);
    QCoreApplication::processEvents();
    EXPECT_EQ(queue->busyNotes(), 0);
}

TEST(NoteWriteQueueTest, DroppedJobsEndTheirAwaitersWithCancellation)
{
    const auto queue = NoteWriteQueue::create();
    QStringList log;
    QCoro::Task<> waiting = NoteWriteQueue::run<void>(queue, queuedNote, [&log] { return loggingJob(&log, u"never"_s); });
    queue->dropWaiting();
    EXPECT_TRUE(errorOf<CancellationError>(std::move(waiting)));
    // Dropping also closes the queue to later work: this job is handed in afterwards, ends in
    // cancellation too, and its body does not run.
    EXPECT_TRUE(errorOf<CancellationError>(NoteWriteQueue::run<void>(queue, queuedNote, [&log] { return loggingJob(&log, u"late"_s); })));
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.isEmpty());
}

} // namespace
} // namespace quorvel::test
