#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QObject>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimer>

#include <algorithm>
#include <chrono>
#include <utility>

namespace quorvel::test {

// How long a launched program's main thread has waited on a lock or a condition without a break: the futex call a
// blocking D-Bus call, a join or a lock waits in, read from /proc every 50 ms while the test's event loop turns (an
// idle event loop waits in poll instead). Each wait that passes `stackAfter` has the main thread's stack taken with
// gdb, so a failure says what froze.
class MainThreadWaits : public QObject
{
public:
    MainThreadWaits(qint64 pid, std::chrono::milliseconds stackAfter)
        : m_pid(pid)
        , m_stackAfter(stackAfter)
    {
        connect(&m_timer, &QTimer::timeout, this, &MainThreadWaits::sample);
        m_timer.start(50);
    }

    std::chrono::milliseconds longest() const { return m_longest; }
    // The stacks of the waits past the threshold, one a wait.
    const QStringList &stacks() const { return m_stacks; }

    // The main thread's stack in `pid` now, as gdb reads it (a program that does not end says where it stands).
    static QString stackOf(qint64 pid)
    {
        const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
        if (gdb.isEmpty())
            return QStringLiteral("(gdb is not installed: no stack)");
        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(gdb, {QStringLiteral("-p"), QString::number(pid), QStringLiteral("-batch"), QStringLiteral("-ex"),
                        QStringLiteral("thread apply all bt")});
        if (!run.waitForFinished(60000))
            run.kill();
        // gdb lists the threads from the last; the main thread is "Thread 1".
        const QString all = QString::fromLocal8Bit(run.readAll());
        const qsizetype main = all.indexOf(QStringLiteral("\nThread 1 "));
        return main < 0 ? all : all.mid(main + 1);
    }

private:
    void sample()
    {
        QFile syscall(QStringLiteral("/proc/%1/task/%1/syscall").arg(m_pid));
        // 202 is futex on x86-64.
        const bool waiting = syscall.open(QIODevice::ReadOnly) && syscall.readAll().startsWith("202 ");
        if (!waiting) {
            m_since.invalidate();
            m_stackTaken = false;
            return;
        }
        if (!m_since.isValid())
            m_since.start();
        const std::chrono::milliseconds now(m_since.elapsed());
        m_longest = std::max(m_longest, now);
        if (now >= m_stackAfter && !std::exchange(m_stackTaken, true))
            m_stacks.append(stackOf(m_pid));
    }

    qint64 m_pid;
    std::chrono::milliseconds m_stackAfter;
    std::chrono::milliseconds m_longest{0};
    QElapsedTimer m_since;
    QTimer m_timer;
    QStringList m_stacks;
    bool m_stackTaken = false;
};

} // namespace quorvel::test
