/*
 * Once the process is a subreaper, orphaned descendants become its children, and each SIGCHLD
 * leads to a pass over all children that reaps the ended ones. Both that pass and the search for
 * strays read the children from /proc and skip those listed in AwaitedChildren, whose exit is
 * collected elsewhere.
 */
#include "processes/ChildSubreaper.h"

#include "processes/AwaitedChildren.h"
#include "processes/SignalPipe.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <algorithm>
#include <csignal>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvel {

namespace {
// The children of every thread of this process, from /proc/self/task/<tid>/children.
QList<qint64> currentChildren()
{
    QList<qint64> children;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    // The kernel lists a child under one thread, so every thread's file is read. A thread that
    // ended meanwhile has no file and is skipped.
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task) + QStringLiteral("/children"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The list ends with a space; the empty piece after it parses as 0 and is dropped.
        for (const QByteArray &pid : file.readAll().split(' '))
            if (const qint64 value = pid.trimmed().toLongLong(); value > 0)
                children.append(value);
    }
    return children;
}
} // namespace

void ChildSubreaper::markOwnEnvironment()
{
    qputenv(mayOutliveVariable, "1");
}

bool ChildSubreaper::become()
{
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0)
        return false;
    SignalPipe &pipe = SignalPipe::shared();
    // Several children ending close together can raise a single SIGCHLD, so the handler goes
    // through all of them instead of reaping one.
    QObject::connect(&pipe, &SignalPipe::received, &pipe, [](int signal) {
        if (signal == SIGCHLD)
            reapOrphans();
    });
    pipe.watch(SIGCHLD, false);
    // Children that came before the watch.
    reapOrphans();
    return true;
}

QList<qint64> ChildSubreaper::reapOrphans()
{
    QList<qint64> reaped;
    for (const qint64 pid : currentChildren()) {
        // Reaping such a child here would take the exit status its waiter needs.
        if (AwaitedChildren::contains(pid))
            continue;
        // Only one that has ended; WNOWAIT leaves a running one untouched.
        siginfo_t info = {};
        // With WNOHANG the call also succeeds when the child still runs; `si_pid` then stays 0,
        // which is why `info` starts zeroed.
        if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == 0)
            continue;
        if (::waitpid(pid_t(pid), nullptr, WNOHANG) == pid)
            reaped.append(pid);
    }
    return reaped;
}

QList<qint64> ChildSubreaper::strays()
{
    QList<qint64> found;
    if (!qEnvironmentVariableIsSet(mayOutliveVariable))
        return found;
    const QByteArray mark = QByteArray(mayOutliveVariable) + '=';
    for (const qint64 pid : currentChildren()) {
        if (AwaitedChildren::contains(pid))
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The program name stands in parentheses and may itself contain ")", so the last one
        // counts: in "42 (a) b) S 1" it is at 8 and the state "S" at 10.
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0 || line.size() < close + 3 || line.at(close + 2) == 'Z' || line.at(close + 2) == 'X')
            continue;
        QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
        // A child whose environment can't be read is not taken for a stray.
        if (!environment.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> variables = environment.readAll().split('\0');
        // Only the name up to "=" matters, not the value.
        if (std::none_of(variables.cbegin(), variables.cend(), [&](const QByteArray &v) { return v.startsWith(mark); }))
            found.append(pid);
    }
    return found;
}

} // namespace quorvel
