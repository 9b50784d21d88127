#include "processes/ChildSubreaper.h"

#include "processes/AwaitedChildren.h"
#include "processes/SignalPipe.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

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
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task) + QStringLiteral("/children"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &pid : file.readAll().split(' '))
            if (const qint64 value = pid.trimmed().toLongLong(); value > 0)
                children.append(value);
    }
    return children;
}
} // namespace

bool ChildSubreaper::become()
{
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0)
        return false;
    SignalPipe &pipe = SignalPipe::shared();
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
        if (AwaitedChildren::contains(pid))
            continue;
        // Only one that has ended; WNOWAIT leaves a running one untouched.
        siginfo_t info = {};
        if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == 0)
            continue;
        if (::waitpid(pid_t(pid), nullptr, WNOHANG) == pid)
            reaped.append(pid);
    }
    return reaped;
}

} // namespace quorvel
