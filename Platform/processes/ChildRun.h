#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

class QProcess;

namespace quorvel {

// One program the app started and waits for, with everything it started in turn. The program leads a
// process group of its own; it and its descendants carry `marker` in their environment, so those that
// left the group (a shell's background job, a daemon) are still found, and a pid used again by an
// unrelated process is never taken for one of ours.
struct ChildRun
{
    static constexpr const char *markerVariable = "QUORVEL_CHILD_RUN";

    QString marker;
    qint64 pid = 0;

    // Makes `process` a child run before it starts: its own process group, SIGTERM when this process's
    // starting thread ends (so it dies with the app even when the app is killed), default signal
    // dispositions and an empty signal mask whatever the app inherited, and a new marker. The process's
    // environment must be set before. Start it from the user-interface thread: the death signal follows
    // the thread that started the child.
    static ChildRun prepare(QProcess &process);

    // Processes of this run still alive, zombies excluded: every process of this user carrying the marker,
    // the members of the group while one of them carries it, and the descendants of all those by parentage
    // (one in a session of its own with a cleared environment).
    QList<qint64> livePids() const;
    bool isAlive() const { return !livePids().isEmpty(); }
    // Sends `signal` to every process of livePids().
    void signalAll(int signal) const;

    friend bool operator==(const ChildRun &, const ChildRun &) = default;
};

} // namespace quorvel
