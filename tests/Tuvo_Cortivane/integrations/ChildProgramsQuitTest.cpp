// Every helper program the app starts ends with the app, however it ends: the app (a child process that
// plays it, tuvo-child-programs-child) starts one of each kind over stand-ins that ignore the terminate and
// have children of their own, one of them in a session of its own, and each sequence of them (the tool's
// probes) held at each of its steps; it is then quit as Ctrl+Q quits it, as closing the window without a tray
// quits it, as the desktop's SIGTERM quits it, or killed outright (the run watch ends them then). A step the
// quit ended is followed by no other: nothing starts once the quit has begun.
#include "EventWait.h"
#include "TaggedProcesses.h"


#include <QtCore/QDir>
#include <QtCore/QFileInfo>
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

// The stand-ins and what they started.
QList<qint64> tagged(const QString &tag)
{
    return quorvel::test::processesTagged(QByteArray(tagVariable), tag);
}

// A stand-in for every kind of helper: notes its start, ignores the terminate (so do its children, which
// inherit that), and leaves a child in its group, one in a session of its own, a child whose own child starts a
// session of its own with a cleared environment, and one more of those whose parent has gone at once (a double
// fork). Those two note their pids (nothing of the test's marks is left on them).
const QByteArray stubborn = "#!/bin/sh\necho \"$0 $1\" >> \"$TUVO_STAND_IN_LOG\"\ntrap '' TERM\n"
                            "sleep 300 &\nsetsid sleep 300 &\n"
                            "( setsid env -i /bin/sh -c \"echo \\$\\$ >> '$TUVO_STAND_IN_ESCAPES'; exec sleep 300\" & sleep 300 ) &\n"
                            "( setsid env -i /bin/sh -c \"echo \\$\\$ >> '$TUVO_STAND_IN_DOUBLE_FORKS'; exec sleep 300\" & ) &\n"
                            "sleep 300\n";

// The pids a file of noted pids names that still run the stand-ins' sleep (zombies aside).
QList<qint64> stillAsleep(const QString &noted)
{
    QList<qint64> alive;
    QFile file(noted);
    if (!file.open(QIODevice::ReadOnly))
        return alive;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qint64 pid = line.trimmed().toLongLong();
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        if (text.contains("(sleep)") && !text.contains(") Z"))
            alive.append(pid);
    }
    return alive;
}

qsizetype notedCount(const QString &noted)
{
    QFile file(noted);
    return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
}

QByteArray startsIn(const QString &log)
{
    QFile file(log);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeStandIn(const QString &path, const QByteArray &script = stubborn)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(script);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The tool's probes, one after the other, each held where the quit comes: the step, and the stand-in that
// answers every probe before it and holds that one.
const struct
{
    const char *step;
    QByteArray tool;
} probeSteps[] = {
    {"version", stubborn},
    {"sign-in", "#!/bin/sh\ncase \"$1\" in --version) echo '2.1.3 (Claude Code)'; exit 0 ;; esac\n" + stubborn.mid(10)},
};

TEST(ChildProgramsQuitTest, NoHelperOutlivesTheAppHoweverItEnds)
{
    const struct
    {
        const char *how;
        int signal;
        bool killed;
    } endings[] = {
        {"Ctrl+Q", SIGUSR1, false},
        {"closing the window without a tray", SIGUSR2, false},
        {"SIGTERM", SIGTERM, false},
        {"SIGHUP", SIGHUP, false},
        {"SIGKILL, through the run watch", SIGKILL, true},
    };
    // Every kind the child starts (the claude tool's version and sign-in probes, git, a screenshot tool) and
    // the probe sequence held at each step, each a stand-in and its two children.
    const int kinds = 4 + int(std::size(probeSteps));
    for (const auto &ending : endings) {
        SCOPED_TRACE(ending.how);
        QTemporaryDir folder;
        for (const char *program : {"claude", "git", "maim"})
            writeStandIn(folder.filePath(QString::fromLatin1(program)));
        QStringList arguments{folder.path(), QStringLiteral(TUVO_CHILD_RUN_WATCH), folder.filePath(u"child-runs.json"_s)};
        for (const auto &step : probeSteps) {
            writeStandIn(folder.filePath(QString::fromLatin1(step.step) + u"/.local/bin/claude"_s), step.tool);
            arguments.append(QString::fromLatin1(step.step));
        }
        const QString tag = QUuid::createUuid().toString(QUuid::Id128);
        QProcess app;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(tagVariable), tag);
        const QString starts = folder.filePath(u"starts"_s);
        environment.insert(u"TUVO_STAND_IN_LOG"_s, starts);
        const QString escapes = folder.filePath(u"escapes"_s);
        const QString doubleForks = folder.filePath(u"double-forks"_s);
        environment.insert(u"TUVO_STAND_IN_ESCAPES"_s, escapes);
        environment.insert(u"TUVO_STAND_IN_DOUBLE_FORKS"_s, doubleForks);
        environment.insert(u"XDG_RUNTIME_DIR"_s, folder.path());
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(QStringLiteral(TUVO_CHILD_PROGRAMS_CHILD), arguments);
        ASSERT_TRUE(app.waitForStarted(10000));
        ASSERT_TRUE(waitUntil([&] { return app.canReadLine() || app.state() == QProcess::NotRunning; }, 30000));
        ASSERT_EQ(app.readLine().trimmed(), "ready");
        // The child and its run watch carry the tag too.
        // Each held stand-in has noted its start: one of each kind, and each sequence at the step it is held
        // at (the steps before it answered without a note).
        const int stepsStarted = 4 + int(std::size(probeSteps));
        ASSERT_TRUE(waitUntil([&] {
            return startsIn(starts).count('\n') == stepsStarted && tagged(tag).size() >= 2 + kinds * 4
                && stillAsleep(escapes).size() == kinds && stillAsleep(doubleForks).size() == kinds;
        }, 60000)) << "stand-ins and their children running: " << tagged(tag).size() << ", escaped " << notedCount(escapes)
                   << ", double-forked " << notedCount(doubleForks) << "\n" << startsIn(starts).toStdString();

        const QByteArray startedBefore = startsIn(starts);
        ::kill(pid_t(app.processId()), ending.signal);
        ASSERT_TRUE(waitUntil([&] { return app.state() == QProcess::NotRunning; }, 60000));
        if (!ending.killed) {
            EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(app.exitCode(), 0);
        }
        // Ended with the app, each is reaped a moment later; one the quit left would live on its five minutes.
        EXPECT_TRUE(waitUntil([&] { return tagged(tag).isEmpty(); }, 60000)) << tagged(tag).size() << " still alive";
        // Those that left every mark of their run end too: with their parent while it lives (the run watch
        // finds them so too), and as the app's own strays at its quit.
        EXPECT_TRUE(waitUntil([&] { return stillAsleep(escapes).isEmpty(); }, 60000))
            << stillAsleep(escapes).size() << " in sessions of their own with cleared environments still alive";
        if (!ending.killed)
            EXPECT_TRUE(waitUntil([&] { return stillAsleep(doubleForks).isEmpty(); }, 60000))
                << stillAsleep(doubleForks).size() << " double-forked with cleared environments still alive";
        for (const qint64 pid : stillAsleep(escapes) + stillAsleep(doubleForks))
            ::kill(pid_t(pid), SIGKILL);
        EXPECT_EQ(startsIn(starts), startedBefore) << "a helper started once the quit had begun";
        for (const qint64 pid : tagged(tag))
            ::kill(pid_t(pid), SIGKILL);
    }
}

} // namespace
} // namespace quorvel::test
