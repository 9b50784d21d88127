#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace quorvel {

// Runs read-modify-write jobs on one note strictly one after another, in the order they were queued,
// so a later job reads what an earlier one wrote instead of putting back an older list. Jobs of
// different notes run side by side. A queued job starts once the current work on the event loop has
// finished; nobody awaits it, and a job that throws is logged and the next one runs.
class NoteWriteQueue : public std::enable_shared_from_this<NoteWriteQueue>
{
public:
    using Job = std::function<QCoro::Task<>()>;

    static std::shared_ptr<NoteWriteQueue> create();

    void enqueue(const QUuid &noteId, Job job);
    // Drops every job that has not started; a running job ends on its own. For an owner going away
    // whose jobs reference what it owns.
    void dropWaiting();
    // Notes with a job waiting or running.
    qsizetype busyNotes() const { return m_waiting.size(); }

private:
    NoteWriteQueue() = default;
    static QCoro::Task<> drain(std::shared_ptr<NoteWriteQueue> self, QUuid noteId);

    QHash<QUuid, QList<Job>> m_waiting;
    bool m_dropped = false;
};

} // namespace quorvel
