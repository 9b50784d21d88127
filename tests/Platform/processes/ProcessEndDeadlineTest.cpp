// A process whose end waits on work that never finishes still ends, at the deadline armed as its event loop ended;
// one whose end finishes keeps its own status. The program runs itself again as the child that quits.
#include "ChildRun.h"

#include "processes/ProcessEndDeadline.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

constexpr auto childBound = 1500ms;

// The child: its event loop ends, then its end waits for the global pool, where a job may hang for good (what a
// stuck call in a library leaves), as the application object goes.
void quitThroughTheEventLoop(bool stuckJob)
{
    ProcessEndDeadline::armAtQuit(childBound);
    if (stuckJob) {
        QThreadPool::globalInstance()->start([] {
            static std::mutex mutex;
            static std::condition_variable never;
            std::unique_lock lock(mutex);
            never.wait(lock, [] { return false; });
        });
    }
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

TEST(DISABLED_ProcessEndDeadlineChild, QuitsWithAStuckJob) { quitThroughTheEventLoop(true); }
TEST(DISABLED_ProcessEndDeadlineChild, QuitsWithNothingLeft) { quitThroughTheEventLoop(false); }

TEST(ProcessEndDeadlineTest, AnEndThatWaitsForeverEndsAtTheBoundAndOneThatFinishesKeepsItsStatus)
{
    struct Row
    {
        const char *child;
        bool ended;
    };
    for (const Row &row : {Row{"QuitsWithAStuckJob", true}, Row{"QuitsWithNothingLeft", false}}) {
        QElapsedTimer took;
        took.start();
        const ChildRun run = runChild(QCoreApplication::applicationFilePath(), QProcessEnvironment::systemEnvironment(),
                                      {u"--gtest_also_run_disabled_tests"_s,
                                       u"--gtest_filter=DISABLED_ProcessEndDeadlineChild."_s + QString::fromLatin1(row.child)},
                                      60000);
        ASSERT_TRUE(run.finished) << row.child << ": the child did not end\n" << run.errors.toStdString();
        const bool said = run.errors.contains(u"did not end within 1500 ms of its quit"_s);
        EXPECT_EQ(said, row.ended) << row.child << '\n' << run.errors.toStdString();
        EXPECT_EQ(run.exitCode, row.ended ? ProcessEndDeadline::endedStatus : 0) << row.child << '\n' << run.errors.toStdString();
        if (row.ended)
            EXPECT_GE(took.elapsed(), childBound.count()) << "not before its bound";
    }
}

} // namespace
} // namespace quorvel::test
