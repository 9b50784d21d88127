#include "tasks/NoteWriteQueue.h"

#include "support/FireAndForget.h"
#include "support/Logger.h"

#include <QtCore/QTimer>

namespace quorvel {

std::shared_ptr<NoteWriteQueue> NoteWriteQueue::create()
{
    return std::shared_ptr<NoteWriteQueue>(new NoteWriteQueue());
}

void NoteWriteQueue::enqueue(const QUuid &noteId, Job job)
{
    if (m_dropped)
        return;
    const auto running = m_waiting.find(noteId);
    if (running != m_waiting.end()) {
        running->append(std::move(job));
        return;
    }
    m_waiting.insert(noteId, QList<Job>{std::move(job)});
    const std::weak_ptr<NoteWriteQueue> weak = weak_from_this();
    QTimer::singleShot(0, [weak, noteId] {
        if (std::shared_ptr<NoteWriteQueue> self = weak.lock(); self && !self->m_dropped)
            fireAndForget(drain(self, noteId), QStringLiteral("NoteWriteQueue"));
    });
}

void NoteWriteQueue::dropWaiting()
{
    m_dropped = true;
    m_waiting.clear();
}

QCoro::Task<> NoteWriteQueue::drain(std::shared_ptr<NoteWriteQueue> self, QUuid noteId)
{
    for (;;) {
        if (self->m_dropped)
            co_return;
        QList<Job> &jobs = self->m_waiting[noteId];
        if (jobs.isEmpty()) {
            self->m_waiting.remove(noteId);
            co_return;
        }
        const Job job = jobs.takeFirst();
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
