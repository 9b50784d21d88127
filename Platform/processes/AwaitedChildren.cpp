#include "processes/AwaitedChildren.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QProcess>

namespace quorvel {

namespace {
// User-interface thread only, like every QProcess of the app. Their pids are read when asked: a child
// can end before its QProcess reported the start.
QList<QPointer<QProcess>> &awaitedProcesses()
{
    static QList<QPointer<QProcess>> processes;
    return processes;
}
} // namespace

void AwaitedChildren::follow(QProcess &process)
{
    QList<QPointer<QProcess>> &processes = awaitedProcesses();
    processes.removeAll(QPointer<QProcess>());
    if (!processes.contains(&process))
        processes.append(QPointer<QProcess>(&process));
}

bool AwaitedChildren::contains(qint64 pid)
{
    for (const QPointer<QProcess> &process : std::as_const(awaitedProcesses()))
        if (process && process->state() != QProcess::NotRunning && process->processId() == pid)
            return true;
    return false;
}

} // namespace quorvel
