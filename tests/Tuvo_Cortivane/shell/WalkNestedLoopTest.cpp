// The walk's wait check sees a loop the program runs inside its own on the user-interface thread: the thread answers
// the watchdog's pings from it while the code that started it waits. Each such loop is counted, and one over the
// ceiling is a stall named by the calls that began it.
#include "ControlWalkRun.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

TEST(WalkNestedLoopTest, ALoopInsideTheProgramsOwnIsCountedAndOneOverTheCeilingIsAStall)
{
    struct Case
    {
        int waitMs;
        bool stall;
    };
    for (const Case &wait : {Case{1500, true}, Case{50, false}}) {
        SCOPED_TRACE(wait.waitMs);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString report = folder.filePath(u"walk.txt"_s);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"LD_PRELOAD"_s, QStringLiteral(TUVO_CONTROL_WALK_LIBRARY));
        environment.insert(u"TUVO_WALK_REPORT"_s, report);
        // The button twice, the second press once the first wait is over; the walk ends during the second.
        environment.insert(u"TUVO_WALK_PRESSES"_s, u"2"_s);
        environment.insert(u"TUVO_WALK_SCRIPT"_s, u"press:waitButton!waiting"_s);
        environment.insert(u"TUVO_WALK_ONLY"_s, u"1"_s);
        environment.insert(u"TUVO_WALK_STALL_MS"_s, u"500"_s);
        environment.insert(u"TUVO_WALK_REST_EVERY"_s, u"0"_s);
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        child.setProcessEnvironment(environment);
        child.start(QStringLiteral(TUVO_WALK_NESTED_LOOP_CHILD), {QString::number(wait.waitMs)});
        ASSERT_TRUE(child.waitForStarted());
        const bool done = waitUntil([&] { return AppLaunch::contents(report).contains(u"\nwalk done "_s); }, 60000);
        child.kill();
        child.waitForFinished();
        const QString lines = AppLaunch::contents(report);
        ASSERT_TRUE(done) << lines.toStdString() << child.readAllStandardError().toStdString();
        EXPECT_TRUE(lines.contains(u"\nnested loop "_s)) << lines.toStdString();
        EXPECT_EQ(lines.contains(u"\nstall "_s), wait.stall) << lines.toStdString();
        if (wait.stall) {
            EXPECT_TRUE(lines.contains(u" ms in a nested event loop\n  at "_s)) << lines.toStdString();
        }
    }
}

} // namespace
} // namespace quorvel::test
