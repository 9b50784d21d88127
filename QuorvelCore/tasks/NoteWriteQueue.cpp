/*
 * Keeps a list of waiting jobs for each note and works through it with one coroutine per note. A
 * note's key in m_waiting, even over an empty list, means a drain is scheduled or running. append
 * therefore starts a drain only when it adds the key, and drain removes the key once the list is
 * empty.
 */
#include "tasks/NoteWriteQueue.h"

#include "support/CancellationError.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"

#include <QtCore/QTimer>

namespace quorvel {

std::shared_ptr<NoteWriteQueue> NoteWriteQueue::create()
{
    return std::shared_ptr<NoteWriteQueue>(new NoteWriteQueue());
}

std::shared_ptr<NoteWriteQueue> NoteWriteQueue::shared()
{
    static const std::shared_ptr<NoteWriteQueue> instance = create();
    return instance;
}

void NoteWriteQueue::enqueue(const QUuid &noteId, Job job)
{
    append(noteId, Entry{std::move(job), {}});
}

void NoteWriteQueue::append(const QUuid &noteId, Entry entry)
{
    if (m_dropped) {
        if (entry.abandon)
            entry.abandon(std::make_exception_ptr(CancellationError()));
        return;
    }
    const auto running = m_waiting.find(noteId);
    if (running != m_waiting.end()) {
        running->append(std::move(entry));
        return;
    }
    m_waiting.insert(noteId, QList<Entry>{std::move(entry)});
    const std::weak_ptr<NoteWriteQueue> weak = weak_from_this();
    QTimer::singleShot(0, [weak, noteId] {
        if (std::shared_ptr<NoteWriteQueue> self = weak.lock(); self && !self->m_dropped)
            fireAndForget(drain(self, noteId), QStringLiteral("NoteWriteQueue"));
    });
}

void NoteWriteQueue::dropWaiting()
{
    // Set before the callbacks run, so a job queued from inside one is refused at once.
    m_dropped = true;
    const QHash<QUuid, QList<Entry>> waiting = std::exchange(m_waiting, {});
    for (const QList<Entry> &entries : waiting) {
        for (const Entry &entry : entries) {
            if (entry.abandon)
                entry.abandon(std::make_exception_ptr(CancellationError()));
        }
    }
}

QCoro::Task<> NoteWriteQueue::drain(std::shared_ptr<NoteWriteQueue> self, QUuid noteId)
{
    for (;;) {
        if (self->m_dropped)
            co_return;
        // Looked up again on each turn, since jobs queued during the await may rehash the map and
        // invalidate the reference.
        QList<Entry> &entries = self->m_waiting[noteId];
        if (entries.isEmpty()) {
            self->m_waiting.remove(noteId);
            co_return;
        }
        const Job job = entries.takeFirst().job;
        // The job object stays in this frame until its task ends, which keeps a coroutine lambda's
        // captures alive.
        try {
            QCoro::Task<> running = job();
            co_await std::move(running);
        } catch (const std::exception &error) {
            Logger(QStringLiteral("NoteWriteQueue")).warning(u"⚠️", QString::fromUtf8(error.what()));
        } catch (...) {
            Logger(QStringLiteral("NoteWriteQueue")).warning(u"⚠️", u"a note write failed");
        }
    }
}

} // namespace quorvel
