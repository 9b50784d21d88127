// Programs the app starts, as real processes: how they start, how a whole run is ended, and the file that
// lets a later start end what a killed app left running.
#include "EventWait.h"
#include "HeldWorkers.h"
#include "ManualClock.h"

#include "processes/ChildProgram.h"
#include "processes/ChildPrograms.h"
#include "processes/ChildRun.h"
#include "processes/ChildRunFile.h"
#include "processes/ChildRunStop.h"
#include "processes/ChildRunWatch.h"
#include "processes/LeftoverChildRuns.h"
#include "processes/SignalPipe.h"
#include "support/OwnerLock.h"
#include "support/StoredFile.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// A field of /proc/<pid>/status ("SigIgn", "SigBlk"), as written.
QString statusField(qint64 pid, const QString &name)
{
    QFile file(u"/proc/%1/status"_s.arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(name.toLatin1() + ':'))
            return QString::fromLatin1(line.mid(name.size() + 1)).trimmed();
    return {};
}

// Ignores SIGINT and SIGQUIT and blocks SIGUSR1 while it lives, as a launch from a background shell leaves
// the app; restores what was before.
struct InheritedSignalState
{
    InheritedSignalState()
    {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGINT, &ignore, &previousInt);
        ::sigaction(SIGQUIT, &ignore, &previousQuit);
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGUSR1);
        ::pthread_sigmask(SIG_BLOCK, &blocked, &previousMask);
    }
    ~InheritedSignalState()
    {
        ::sigaction(SIGINT, &previousInt, nullptr);
        ::sigaction(SIGQUIT, &previousQuit, nullptr);
        ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    }
    struct sigaction previousInt = {};
    struct sigaction previousQuit = {};
    sigset_t previousMask;
};

// Turns the event loop until `condition` holds, moving the clock a look of a stop's on at each turn: the
// processes it waits for are real, their ends come in real time.
bool lookedAtUntil(ManualClock &clock, const std::function<bool()> &condition, int timeoutMs)
{
    return QTest::qWaitFor(
        [&] {
            clock.advance(ChildRunStop::lookEvery);
            return condition();
        },
        timeoutMs);
}

TEST(ChildRunTest, StartsInItsOwnGroupWithDefaultSignalsAndTheRunMarker)
{
    const InheritedSignalState inherited;
    for (const bool prepared : {true, false}) {
        SCOPED_TRACE(prepared ? "a child run" : "a plain QProcess");
        QProcess process;
        process.setProgram(u"/bin/sleep"_s);
        process.setArguments({u"30"_s});
        ChildRun run;
        if (prepared)
            run = ChildRun::prepare(process);
        process.start();
        ASSERT_TRUE(process.waitForStarted(10000));
        run.pid = process.processId();
        const QString ignored = statusField(run.pid, u"SigIgn"_s);
        const QString blocked = statusField(run.pid, u"SigBlk"_s);
        if (prepared) {
            EXPECT_EQ(ignored, u"0000000000000000"_s) << "SIGINT and SIGQUIT reach the child";
            EXPECT_EQ(blocked, u"0000000000000000"_s);
            EXPECT_EQ(run.livePids(), QList<qint64>{run.pid}) << "found by its group and its marker";
        } else {
            EXPECT_NE(ignored, u"0000000000000000"_s) << "the fixture does leave signals ignored";
        }
        process.kill();
        process.waitForFinished(10000);
    }
}

// The program exits at once and leaves two tools that ignore the interrupt and the terminate, one of them
// in a session of its own (outside the group): both are found and ended, the kill 15 s after the stop.
TEST(ChildRunStopTest, EndsEveryProcessOfTheRunAfterTheProgramExited)
{
    ManualClock clock;
    QProcess process;
    process.setProgram(u"/bin/sh"_s);
    process.setArguments({u"-c"_s, u"(trap '' INT TERM; exec sleep 300) & setsid sh -c \"trap '' INT TERM; sleep 300; :\" & "
                                   u"sleep 0.2; echo started"_s});
    ChildRun run = ChildRun::prepare(process);
    process.start();
    ASSERT_TRUE(process.waitForStarted(10000));
    run.pid = process.processId();
    ASSERT_TRUE(waitUntil([&process] { return process.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(process.readAllStandardOutput().trimmed(), "started");
    ASSERT_TRUE(waitUntil([&run] { return run.livePids().size() >= 2; }, 20000)) << "the tools outlive the program";

    ChildRunStop stop(run, clock);
    stop.stop();
    clock.advance(ChildRunStop::terminateAfter + ChildRunStop::killAfter - 200ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(stop.isOver()) << "the interrupt and the terminate are ignored";
    EXPECT_TRUE(run.isAlive());
    clock.advance(200ms);
    EXPECT_TRUE(lookedAtUntil(clock, [&] { return stop.isOver(); }, 10000));
    EXPECT_TRUE(run.livePids().isEmpty());
}

// A kill of the app leaves its rows; the next start ends what is still alive of them and forgets the rest.
TEST(ChildRunStopTest, LeftoversOfTheRunFileAreEndedAtStart)
{
    QTemporaryDir folder;
    ChildRunFile file(folder.filePath(u"state/child-runs.json"_s));
    QProcess survivor;
    survivor.setProgram(u"/bin/sh"_s);
    survivor.setArguments({u"-c"_s, u"trap '' INT; sleep 300; :"_s});
    ChildRun alive = ChildRun::prepare(survivor);
    survivor.start();
    ASSERT_TRUE(survivor.waitForStarted(10000));
    alive.pid = survivor.processId();
    const QDateTime at(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
    file.add({alive, u"coding job"_s, u"job-1"_s, at});
    // Its pid is ours (the test's), but not its marker: nothing of the test is touched.
    file.add({ChildRun{u"00000000000000000000000000000000"_s, QCoreApplication::applicationPid()}, u"coding job"_s, u"job-2"_s, at});
    file.waitForWrites();
    EXPECT_EQ(ChildRunFile(file.path()).entries().size(), 2);
    EXPECT_EQ(QFile::permissions(file.path()) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    ManualClock clock;
    LeftoverChildRuns leftovers(file, clock);
    leftovers.start();
    std::optional<QList<ChildRunFile::Entry>> ended;
    auto collect = [](LeftoverChildRuns &source, std::optional<QList<ChildRunFile::Entry>> &into) -> QCoro::Task<> {
        into = co_await source.ended();
    };
    [[maybe_unused]] auto collecting = collect(leftovers, ended);
    EXPECT_TRUE(lookedAtUntil(clock, [&] { return ended.has_value(); }, 20000));
    ASSERT_TRUE(ended);
    ASSERT_EQ(ended->size(), 1);
    EXPECT_EQ(ended->first().owner, u"job-1"_s);
    EXPECT_TRUE(survivor.state() == QProcess::NotRunning || survivor.waitForFinished(10000))
        << "ended by the terminate after the ignored interrupt";
    EXPECT_TRUE(file.entries().isEmpty());
    file.waitForWrites();
    EXPECT_FALSE(QFile::exists(file.path()));
}

// A row is another process's only while that process holds its lock: a copy of the app, and as much a test or a
// benchmark (any program) sharing the file. Rows of older files (no pid), of this process, of a pid another
// program has now and of a process that died (its lock file left behind) are leftovers, and the last row of a
// dead process takes its lock file with it.
TEST(ChildRunFileTest, ARowIsALiveProcesssOnlyWhileThatProcessHoldsItsLock)
{
    QTemporaryDir folder;
    ChildRunFile file(folder.filePath(u"child-runs.json"_s));
    // Another program, not this executable, that holds its lock as the file's writers do.
    QProcess holder;
    holder.start(u"/bin/sh"_s, {u"-c"_s, u"exec 9>>\"$0-$$.lock\" && flock -n 9 && exec sleep 300"_s, folder.filePath(u"child-runs"_s)});
    ASSERT_TRUE(holder.waitForStarted(10000));
    ASSERT_TRUE(waitUntil([&] { return OwnerLock::isHeldAt(file.lockPathOf(holder.processId())); }, 20000));
    QProcess other;
    other.start(u"/bin/sleep"_s, {u"300"_s});
    ASSERT_TRUE(other.waitForStarted(10000));
    // A process that held its lock and ended; it says its pid.
    QProcess gone;
    gone.start(u"/bin/sh"_s, {u"-c"_s, u"flock \"$0-$$.lock\" true && echo $$"_s, folder.filePath(u"child-runs"_s)});
    ASSERT_TRUE(gone.waitForFinished(10000));
    const qint64 gonePid = gone.readAllStandardOutput().trimmed().toLongLong();
    ASSERT_TRUE(QFile::exists(file.lockPathOf(gonePid))) << "a dead process leaves its lock file";
    const struct
    {
        const char *why;
        qint64 appPid;
        bool held;
    } cases[] = {
        {"a live program holding its lock", holder.processId(), true},
        {"a row of an older file", 0, false},
        {"this process's own row", QCoreApplication::applicationPid(), false},
        {"a pid another program has now", other.processId(), false},
        {"a process that died", gonePid, false},
    };
    for (const auto &c : cases) {
        ChildRunFile::Entry entry;
        entry.run.marker = u"0123456789abcdef0123456789abcdef"_s;
        entry.appPid = c.appPid;
        EXPECT_EQ(file.heldByRunningCopy(entry), c.held) << c.why;
    }

    // A row this process adds holds its lock from then on; the dead process's last row takes its lock file along.
    file.add({ChildRun{u"11111111111111111111111111111111"_s, 1}, u"coding job"_s, u"job-1"_s, QDateTime::currentDateTimeUtc()});
    file.waitForWrites();
    EXPECT_TRUE(OwnerLock::isHeldAt(file.lockPathOf(QCoreApplication::applicationPid())));
    file.add({ChildRun{u"22222222222222222222222222222222"_s, 1}, u"coding job"_s, u"job-2"_s, QDateTime::currentDateTimeUtc(),
              gonePid});
    file.remove(u"22222222222222222222222222222222"_s);
    EXPECT_FALSE(QFile::exists(file.lockPathOf(gonePid)));

    // A start sweeps the lock files of processes that ended with no row left; a live one's and its own stay.
    QFile ended(file.lockPathOf(4194002));
    ASSERT_TRUE(ended.open(QIODevice::WriteOnly));
    ended.close();
    file.removeUnheldLocks();
    EXPECT_FALSE(QFile::exists(ended.fileName()));
    EXPECT_TRUE(QFile::exists(file.lockPathOf(holder.processId())));
    EXPECT_TRUE(QFile::exists(file.lockPathOf(QCoreApplication::applicationPid())));
    holder.kill();
    holder.waitForFinished(5000);
    other.kill();
    other.waitForFinished(5000);
}

QStringList markersOf(const QList<ChildRunFile::Entry> &entries)
{
    QStringList markers;
    for (const ChildRunFile::Entry &entry : entries)
        markers.append(entry.run.marker);
    return markers;
}

// The run file is the disk's, which may stall: a run's start and end are this process's rows at once and reach the
// disk on a worker, the folder made there, this process's lock held by then; the last end removes the file there too.
TEST(ChildRunFileTest, RowsAreThisProcesssAtOnceAndWrittenOffTheCallingThread)
{
    QTemporaryDir folder;
    ChildRunFile file(folder.filePath(u"state/Quorvel/child-runs.json"_s));
    const QDateTime at = QDateTime::currentDateTimeUtc();
    const QString first = u"11111111111111111111111111111111"_s;
    const QString second = u"22222222222222222222222222222222"_s;
    {
        HeldWorkers held(LatestFileWriter::workers());
        file.add({ChildRun{first, 1}, u"coding job"_s, u"job-1"_s, at});
        file.add({ChildRun{second, 2}, u"coding job"_s, u"job-2"_s, at});
        file.remove(first);
        EXPECT_EQ(markersOf(file.entries()), QStringList{second});
        EXPECT_FALSE(QFile::exists(file.path())) << "the run file was written on the calling thread";
    }
    file.waitForWrites();
    EXPECT_EQ(markersOf(ChildRunFile(file.path()).entries()), QStringList{second});
    EXPECT_TRUE(OwnerLock::isHeldAt(file.lockPathOf(QCoreApplication::applicationPid())));
    EXPECT_EQ(QFile::permissions(file.path()) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    {
        HeldWorkers held(LatestFileWriter::workers());
        file.remove(second);
        EXPECT_TRUE(file.entries().isEmpty());
        EXPECT_TRUE(QFile::exists(file.path())) << "the run file was removed on the calling thread";
    }
    file.waitForWrites();
    EXPECT_FALSE(QFile::exists(file.path()));
}

// A job's tool that ignores the interrupt and the terminate, as a row of `appPid` in the run file.
struct StubbornRun
{
    QProcess process;
    ChildRun run;

    StubbornRun(ChildRunFile &file, qint64 appPid, const QString &owner)
    {
        process.setProgram(u"/bin/sh"_s);
        process.setArguments({u"-c"_s, u"trap '' INT TERM; sleep 300; :"_s});
        run = ChildRun::prepare(process);
        process.start();
        if (process.waitForStarted(10000))
            run.pid = process.processId();
        file.add({run, u"coding job"_s, owner, QDateTime::currentDateTimeUtc(), appPid});
    }
    ~StubbornRun()
    {
        run.signalAll(SIGKILL);
        process.waitForFinished(5000);
    }
};

// The app dies (the kernel closes its end of the watch's pipe, however it ends): the watch ends what the
// app's rows still have alive, within a stop's intervals and a second, and leaves another copy's rows alone.
// Had the app begun to quit (a second SIGTERM killed it mid-way), the watch ends them at once.
TEST(ChildRunWatchTest, WhatADeadAppLeftIsEndedByTheWatchThatOutlivesIt)
{
    struct Case
    {
        const char *why;
        bool quitting;
        std::chrono::milliseconds within;
    };
    const Case cases[] = {
        {"killed", false, ChildRunStop::terminateAfter + ChildRunStop::killAfter + 1s},
        {"killed while quitting", true, 1s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        QTemporaryDir folder;
        ChildRunFile file(folder.filePath(u"child-runs.json"_s));
        const qint64 deadApp = 4194000;
        const qint64 otherCopy = 4194001;
        StubbornRun job(file, deadApp, u"job-1"_s);
        StubbornRun others(file, otherCopy, u"job-2"_s);
        ASSERT_TRUE(job.run.isAlive());

        // A helper the app followed through the pipe, and one it forgot again (ended by the app itself).
        QProcess helper;
        helper.setProgram(u"/bin/sh"_s);
        helper.setArguments({u"-c"_s, u"trap '' INT TERM; sleep 300; :"_s});
        ChildRun helperRun = ChildRun::prepare(helper);
        helper.start();
        ASSERT_TRUE(helper.waitForStarted(10000));
        helperRun.pid = helper.processId();
        QProcess forgotten;
        forgotten.setProgram(u"/bin/sleep"_s);
        forgotten.setArguments({u"300"_s});
        ChildRun forgottenRun = ChildRun::prepare(forgotten);
        forgotten.start();
        ASSERT_TRUE(forgotten.waitForStarted(10000));
        forgottenRun.pid = forgotten.processId();

        QProcess watch;
        watch.start(QStringLiteral(TUVO_CHILD_RUN_WATCH), {QString::number(deadApp), file.path()});
        ASSERT_TRUE(watch.waitForStarted(10000));
        watch.write(ChildRunWatch::followLine(helperRun) + ChildRunWatch::followLine(forgottenRun) +
                    ChildRunWatch::forgetLine(forgottenRun.marker));
        ASSERT_TRUE(watch.waitForBytesWritten(5000));
        if (c.quitting) {
            watch.write("quitting\n");
            ASSERT_TRUE(watch.waitForBytesWritten(5000));
        }
        // Nothing happens while the app lives.
        EXPECT_FALSE(watch.waitForFinished(300));
        EXPECT_TRUE(job.run.isAlive());

        QElapsedTimer since;
        since.start();
        watch.closeWriteChannel();
        EXPECT_TRUE(waitUntil([&] { return !job.run.isAlive(); }, int((c.within + 10s).count())))
            << "the watch ends the dead app's run";
        std::printf("%s: the run ended %lld ms after the app's end\n", c.why, static_cast<long long>(since.elapsed()));
        EXPECT_LE(since.elapsed(), c.within.count()) << "a ceiling: the stop's own intervals and a second beyond them (tens of ms beyond them on a quiet machine)";
        EXPECT_TRUE(waitUntil([&] { return !helperRun.isAlive(); }, 10000)) << "the followed helper ends with the app's runs";
        EXPECT_TRUE(waitUntil([&] { return watch.state() == QProcess::NotRunning; }, 10000)) << "and then ends itself";
        EXPECT_EQ(watch.exitCode(), 0);
        EXPECT_TRUE(others.run.isAlive()) << "another copy's run is its own";
        EXPECT_TRUE(forgottenRun.isAlive()) << "a helper the app forgot is no longer the watch's";
        forgottenRun.signalAll(SIGKILL);
        forgotten.waitForFinished(5000);
        helper.waitForFinished(5000);
    }
}

// Both outlive the coroutine: the test waits for its result.
QCoro::Task<> runToItsEnd(ChildProgram &program, std::optional<ChildProgram::Result> &into)
{
    if (!co_await program.start(10s))
        into = co_await program.finish(std::nullopt);
}

// What a helper writes is kept up to its bounds; beyond them it is ended and its reader gets what was kept,
// cut at a whole character. What it leaves running when it exits is terminated, and killed a bound later.
TEST(ChildProgramTest, KeepsItsBoundsAndEndsWhatItLeaves)
{
    ManualClock clock;
    ChildPrograms programs(clock);
    const struct
    {
        const char *why;
        const char *script;
        ChildProgram::Bounds bounds;
        QByteArray output;
        QByteArray errors;
        bool flooded;
    } cases[] = {
        {"within its bounds", "printf 'one\\ntwo'; printf 'oops' >&2", {16, 16}, "one\ntwo", "oops", false},
        {"output without end", "trap '' TERM; while :; do printf '\\303\\251'; done", {5, 16}, "\xc3\xa9\xc3\xa9", "", true},
        {"errors over their bound", "printf 'ok'; head -c 100000 /dev/zero >&2", {16, 1024}, "ok", QByteArray(1024, '\0'), true},
        {"a stream it needs nothing of", "head -c 1000000 /dev/zero", {0, 16}, "", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        ChildProgram program(QString::fromLatin1(c.why), c.bounds, clock, programs);
        program.process().setProgram(u"/bin/sh"_s);
        program.process().setArguments({u"-c"_s, QString::fromLatin1(c.script)});
        std::optional<ChildProgram::Result> result;
        [[maybe_unused]] auto running = runToItsEnd(program, result);
        EXPECT_TRUE(lookedAtUntil(clock, [&] { return result.has_value(); }, 20000));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->output, c.output);
        EXPECT_EQ(result->errors, c.errors);
        EXPECT_EQ(result->flooded, c.flooded);
        EXPECT_TRUE(lookedAtUntil(clock, [&] { return programs.count() == 0; }, 20000));
    }

    // It exits and leaves a tool that ignores the terminate: killed helperKillAfter later.
    ChildProgram leaving(u"leaving"_s, {16, 16}, clock, programs);
    leaving.process().setProgram(u"/bin/sh"_s);
    leaving.process().setArguments({u"-c"_s, u"(trap '' TERM; exec sleep 300) & echo started"_s});
    std::optional<ChildProgram::Result> left;
    [[maybe_unused]] auto running = runToItsEnd(leaving, left);
    ASSERT_TRUE(waitUntil([&] { return left.has_value(); }, 20000));
    EXPECT_EQ(left->output, "started\n");
    const ChildRun run = leaving.run();
    ASSERT_TRUE(run.isAlive()) << "its tool outlived it";
    clock.advance(ChildRunStop::helperKillAfter - ChildRunStop::lookEvery);
    EXPECT_TRUE(run.isAlive()) << "the terminate is ignored";
    EXPECT_TRUE(lookedAtUntil(clock, [&] { return programs.count() == 0; }, 20000));
    EXPECT_FALSE(run.isAlive());
}

TEST(SignalPipeTest, DeliversOnTheEventLoopOnceAndLeavesIgnoredSignalsIgnored)
{
    SignalPipe &pipe = SignalPipe::shared();
    QList<int> received;
    QObject context;
    QObject::connect(&pipe, &SignalPipe::received, &context, [&received](int signal) { received.append(signal); });

    pipe.watch(SIGUSR2, true);
    ::raise(SIGUSR2);
    EXPECT_TRUE(received.isEmpty()) << "nothing runs inside the handler";
    EXPECT_TRUE(waitUntil([&received] { return received == QList<int>{SIGUSR2}; }));
    struct sigaction now = {};
    ::sigaction(SIGUSR2, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << "a second one acts as if nobody listened";

    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before = {};
    ::sigaction(SIGUSR1, &ignore, &before);
    pipe.watch(SIGUSR1, true);
    ::sigaction(SIGUSR1, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN) << "started with it ignored (nohup): it stays so";
    ::sigaction(SIGUSR1, &before, nullptr);
}

} // namespace
} // namespace quorvel::test

namespace quorvel::test {
namespace {

// What a process of its own sees, as the app does once it is a subreaper: the orphan of a program comes to
// it and is reaped when it ends, while the program's own exit status still reaches its QProcess.
TEST(ChildSubreaperTest, OrphansComeBackAndAreReapedWhileQProcessKeepsItsStatus)
{
    QProcess child;
    child.start(QStringLiteral(TUVO_CHILD_RUNS_CHILD), {u"subreaper"_s});
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(waitUntil([&child] { return child.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    EXPECT_EQ(child.readAllStandardOutput().trimmed(), "exit=7 orphan-parent=ok reaped=ok");
}

// The app killed outright: its child run gets the terminate the death signal promised.
TEST(ChildRunTest, AChildRunEndsWhenTheAppIsKilled)
{
    QProcess app;
    app.start(QStringLiteral(TUVO_CHILD_RUNS_CHILD), {u"hold"_s});
    ASSERT_TRUE(app.waitForStarted(10000));
    ASSERT_TRUE(waitUntil([&app] { return app.canReadLine(); }, 20000));
    const qint64 sleeper = app.readLine().trimmed().toLongLong();
    ASSERT_GT(sleeper, 0);
    EXPECT_TRUE(QFile::exists(u"/proc/%1"_s.arg(sleeper)));
    app.kill();
    app.waitForFinished(10000);
    EXPECT_TRUE(waitUntil(
        [sleeper] {
            const QString state = statusField(sleeper, u"State"_s);
            return state.isEmpty() || state.startsWith(u'Z');
        },
        10000))
        << "the child outlived the killed app";
}

} // namespace
} // namespace quorvel::test
