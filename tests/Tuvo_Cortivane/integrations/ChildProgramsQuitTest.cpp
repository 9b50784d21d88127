// Every helper program the app starts ends with the app, however it ends: the app (a child process that
// plays it, tuvo-child-programs-child) starts one of each kind over stand-ins that ignore the terminate and
// have children of their own, one of them in a session of its own, and is then quit as Ctrl+Q quits it, as
// the desktop's SIGTERM quits it, or killed outright (the run watch ends them then).
#include "EventWait.h"

#include "processes/ChildRunStop.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>

#include <gtest/gtest.h>

#include <csignal>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

constexpr const char *tagVariable = "TUVO_STAND_IN_TAG";

// Processes of this user alive (zombies aside) whose environment carries `tag`.
QList<qint64> tagged(const QString &tag)
{
    QList<qint64> found;
    const QByteArray entry = QByteArray(tagVariable) + '=' + tag.toLatin1();
    for (const QString &name : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(u"/proc/%1/stat"_s.arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0 || line.size() < close + 3 || line.at(close + 2) == 'Z')
            continue;
        QFile environment(u"/proc/%1/environ"_s.arg(pid));
        if (environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(entry))
            found.append(pid);
    }
    return found;
}

// A stand-in for every kind of helper: ignores the terminate (so do its children, which inherit that),
// and leaves a child in its group and one in a session of its own.
const QByteArray stubborn = "#!/bin/sh\ntrap '' TERM\nsleep 300 &\nsetsid sleep 300 &\nsleep 300\n";

void writeStandIn(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(stubborn);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(ChildProgramsQuitTest, NoHelperOutlivesTheAppHoweverItEnds)
{
    const struct
    {
        const char *how;
        int signal;
        bool killed;
    } endings[] = {
        {"Ctrl+Q", SIGUSR1, false},
        {"SIGTERM", SIGTERM, false},
        {"SIGKILL, through the run watch", SIGKILL, true},
    };
    // Every kind the child starts (the claude tool's version and sign-in probes, git, a screenshot tool), each
    // a stand-in and its two children.
    constexpr int kinds = 4;
    for (const auto &ending : endings) {
        SCOPED_TRACE(ending.how);
        QTemporaryDir folder;
        for (const char *program : {"claude", "git", "maim"})
            writeStandIn(folder.filePath(QString::fromLatin1(program)));
        const QString tag = QUuid::createUuid().toString(QUuid::Id128);
        QProcess app;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(tagVariable), tag);
        environment.insert(u"XDG_RUNTIME_DIR"_s, folder.path());
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(QStringLiteral(TUVO_CHILD_PROGRAMS_CHILD),
                  {folder.path(), QStringLiteral(TUVO_CHILD_RUN_WATCH), folder.filePath(u"child-runs.json"_s)});
        ASSERT_TRUE(app.waitForStarted(10000));
        ASSERT_TRUE(waitUntil([&] { return app.canReadLine() || app.state() == QProcess::NotRunning; }, 30000));
        ASSERT_EQ(app.readLine().trimmed(), "ready");
        // The child and its run watch carry the tag too.
        ASSERT_TRUE(waitUntil([&] { return tagged(tag).size() >= 2 + kinds * 3; }, 30000))
            << "stand-ins and their children running: " << tagged(tag).size();

        QElapsedTimer since;
        since.start();
        ::kill(pid_t(app.processId()), ending.signal);
        ASSERT_TRUE(waitUntil([&] { return app.state() == QProcess::NotRunning; }, 60000));
        if (!ending.killed) {
            EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(app.exitCode(), 0);
        }
        // Terminated, they are killed a bound later; the look and the reaping take a moment more.
        const auto bound = ChildRunStop::helperKillAfter + 3s;
        EXPECT_TRUE(waitUntil([&] { return tagged(tag).isEmpty(); }, int(bound.count()) + 20000))
            << tagged(tag).size() << " still alive";
        EXPECT_LE(since.elapsed(), bound.count());
        for (const qint64 pid : tagged(tag))
            ::kill(pid_t(pid), SIGKILL);
    }
}

} // namespace
} // namespace quorvel::test
