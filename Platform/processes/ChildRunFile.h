#pragma once

#include "processes/ChildRun.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <atomic>
#include <memory>

namespace quorvel {

class LatestFileWriter;

// The runs under way, on disk, so that a start after a crash or a kill can end what the last process
// left running. One JSON file (0600) in the app's state folder, rewritten whole at every change by a writer
// off the caller's thread (the rows it has not written yet are the ones this process reads); each process
// with rows in it holds an `OwnerLock` beside it, taken before its first row is written, which tells its rows
// from a dead process's.
class ChildRunFile
{
public:
    struct Entry
    {
        ChildRun run;
        // What started it ("coding job") and whose it is (the job's id): for the log and for recovery.
        QString kind;
        QString owner;
        QDateTime startedAt;
        // The process that started it (0 in rows of older files): a row of a process still running is its own.
        qint64 appPid = 0;
        friend bool operator==(const Entry &, const Entry &) = default;
    };

    explicit ChildRunFile(QString path);
    // Waits for the file to hold the last change.
    ~ChildRunFile();
    // $XDG_STATE_HOME/Quorvel/child-runs.json (~/.local/state when unset).
    static QString standardPath();
    static ChildRunFile &shared();

    QList<Entry> entries() const;
    // Adds the row, with this process as its app unless it names one. From the first row on the disk, this process
    // holds the lock `lockPathOf(its pid)` until it ends.
    void add(Entry entry);
    // Whether the row belongs to another process that still runs (a copy of the app, a probe, a test or a
    // benchmark sharing this file): that process holds its lock, so the row is no leftover.
    bool heldByRunningCopy(const Entry &entry) const;
    void remove(const QString &marker);
    // Removes the lock files beside this file that no live process holds and no row names (a process that ended
    // with its rows gone leaves one).
    void removeUnheldLocks() const;
    const QString &path() const { return m_path; }
    // The lock file, beside this file, that the process `appPid` holds while it may have rows here.
    QString lockPathOf(qint64 appPid) const;
    // Returns once the file holds every change asked so far.
    void waitForWrites() const;

private:
    void write(const QList<Entry> &entries) const;
    void holdForThisProcess() const;

    QString m_path;
    // Set once a row of this process was asked for; the writer takes the lock before writing it.
    std::atomic<bool> m_holdWanted = false;
    std::unique_ptr<LatestFileWriter> m_writer;
};

} // namespace quorvel
