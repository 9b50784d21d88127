#include "EventWait.h"
#include "LogCapture.h"

#include "support/FirstFrameWait.h"
#include "support/WatchedRead.h"

#include <QtCore/QList>
#include <QtCore/QSemaphore>
#include <QtCore/QThreadPool>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Reads that wait on the worker until the test lets them go, numbered as they start; a failing one throws.
struct HeldReads
{
    QSemaphore letGo;
    std::atomic<int> started = 0;
    std::atomic<bool> failing = false;
};

class WatchedReadTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        FirstFrameWait::release();
        // A read still held on a worker ends here, before the next test counts its own.
        m_reads->letGo.release(100);
        QThreadPool::globalInstance()->waitForDone(30000);
    }

    std::unique_ptr<WatchedRead> makeTable()
    {
        auto table = std::make_unique<WatchedRead>(
            [reads = m_reads, kept = m_kept]() -> WatchedRead::Keep {
                const int number = ++reads->started;
                reads->letGo.acquire();
                if (reads->failing)
                    throw std::runtime_error("unreadable");
                return [kept, number] {
                    kept->append(number);
                    return QStringList{};
                };
            },
            u"WatchedReadTest.read"_s);
        QObject::connect(table.get(), &WatchedRead::changed, table.get(), [this] { ++m_told; });
        return table;
    }
    // Lets every read go and waits until none is left on a worker or in the event loop; a read kept may start the
    // next, so until a round starts none.
    void finishReads()
    {
        m_reads->letGo.release(100);
        QThreadPool &pool = *QThreadPool::globalInstance();
        int started = 0;
        do {
            started = m_reads->started;
            ASSERT_TRUE(pool.waitForDone(30000));
            ASSERT_TRUE(settleEvents());
        } while (m_reads->started != started || pool.activeThreadCount() > 0);
    }

    std::shared_ptr<HeldReads> m_reads = std::make_shared<HeldReads>();
    std::shared_ptr<QList<int>> m_kept = std::make_shared<QList<int>>();
    int m_told = 0;
};

// Files changing many times during a read make one more read after it, not one each nor none.
TEST_F(WatchedReadTest, ChangesDuringAReadMakeOneReadAfterIt)
{
    const std::unique_ptr<WatchedRead> table = makeTable();
    ASSERT_TRUE(waitUntil([this] { return m_reads->started == 1; }, 30000)) << "nothing holds the first frame";
    table->refresh();
    table->refresh();
    table->startFirst();
    table->refresh();
    EXPECT_FALSE(table->isRead());

    m_reads->letGo.release();
    ASSERT_TRUE(waitUntil([this] { return m_kept->size() == 1; }, 30000));
    EXPECT_TRUE(table->isRead());
    EXPECT_EQ(m_told, 1);
    finishReads();
    EXPECT_EQ(*m_kept, (QList<int>{1, 2}));
    EXPECT_EQ(m_told, 2);
}

// Before the first frame a question starts the read; the frame then starts no second one.
TEST_F(WatchedReadTest, AQuestionBeforeTheFirstFrameReadsOnceForBoth)
{
    FirstFrameWait::hold();
    const std::unique_ptr<WatchedRead> table = makeTable();
    table->startFirst();
    ASSERT_TRUE(waitUntil([this] { return m_reads->started == 1; }, 30000));
    FirstFrameWait::release();
    finishReads();
    EXPECT_EQ(*m_kept, (QList<int>{1}));
    EXPECT_TRUE(table->isRead());
}

// A read that fails keeps nothing and says nothing changed, and the next question reads again.
TEST_F(WatchedReadTest, AFailedReadLetsTheNextQuestionReadAgain)
{
    const LogCapture log;
    m_reads->failing = true;
    const std::unique_ptr<WatchedRead> table = makeTable();
    finishReads();
    EXPECT_FALSE(table->isRead());
    EXPECT_EQ(m_told, 0);
    EXPECT_TRUE(log.contains(u"[WatchedReadTest.read] Background work failed: unreadable"_s));

    m_reads->failing = false;
    table->startFirst();
    finishReads();
    EXPECT_EQ(*m_kept, (QList<int>{2}));
    EXPECT_TRUE(table->isRead());
    EXPECT_EQ(m_told, 1);
}

// Its owner gone while a read is out: what the read found is never handed to it.
TEST_F(WatchedReadTest, AReadEndingAfterItsOwnerIsGoneKeepsNothing)
{
    std::unique_ptr<WatchedRead> table = makeTable();
    ASSERT_TRUE(waitUntil([this] { return m_reads->started == 1; }, 30000));
    table.reset();
    finishReads();
    EXPECT_TRUE(m_kept->isEmpty());
    EXPECT_EQ(m_told, 0);
}

} // namespace
} // namespace quorvel::test
