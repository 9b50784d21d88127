// Plays the app for the child-run tests, in a process of its own (becoming a subreaper changes the whole
// process). "subreaper": becomes one, starts a program that leaves an orphan and exits 7, then prints
// "exit=<code of the program> orphan-parent=<ok|wrong> reaped=<ok|zombie>". "hold": starts `sleep 300` as a
// child run, prints its pid and waits to be killed.
#include "processes/ChildRun.h"
#include "processes/ChildSubreaper.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <cstdio>

#include <unistd.h>

namespace {

std::optional<QList<QByteArray>> statFields(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = file.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    return line.mid(close + 2).split(' ');
}

// Runs the event loop until `condition` holds, for at most ten seconds. What it waits for (a process's
// state in /proc) sends no signal, so a timer looks again on every turn; the loop itself never sleeps.
bool spinUntil(const std::function<bool()> &condition)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
    return condition();
}

int subreaper()
{
    if (!quorvel::ChildSubreaper::become())
        return 2;
    QProcess program;
    program.setProgram(QStringLiteral("/bin/sh"));
    program.setArguments({QStringLiteral("-c"), QStringLiteral("sleep 0.5 & echo $!; exit 7")});
    quorvel::ChildRun::prepare(program);
    program.start();
    if (!program.waitForStarted(10000) || !spinUntil([&] { return program.state() == QProcess::NotRunning; }))
        return 3;
    const qint64 orphan = program.readAllStandardOutput().trimmed().toLongLong();
    const std::optional<QList<QByteArray>> fields = statFields(orphan);
    const bool adopted = fields && fields->size() > 1 && fields->at(1).toLongLong() == ::getpid();
    // Once it ended, nothing of it is left: not even a zombie.
    const bool reaped = spinUntil([orphan] { return !statFields(orphan).has_value(); });
    std::printf("exit=%d orphan-parent=%s reaped=%s\n", program.exitCode(), adopted ? "ok" : "wrong", reaped ? "ok" : "zombie");
    std::fflush(stdout);
    return 0;
}

int hold()
{
    auto *program = new QProcess;
    program->setProgram(QStringLiteral("/bin/sleep"));
    program->setArguments({QStringLiteral("300")});
    quorvel::ChildRun::prepare(*program);
    program->start();
    if (!program->waitForStarted(10000))
        return 3;
    std::printf("%lld\n", program->processId());
    std::fflush(stdout);
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.value(1) == QStringLiteral("subreaper"))
        return subreaper();
    if (arguments.value(1) == QStringLiteral("hold"))
        return hold();
    return 1;
}
