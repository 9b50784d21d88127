/*
 * Queues auth changes for a coroutine to take one at a time; push() and close() both raise
 * updated(), which wakes a waiting next().
 */
#include "AuthEventStream.h"

#include "support/SignalWake.h"

#include <QtCore/QPointer>

namespace quorvel {

QCoro::Task<std::optional<AuthChange>> AuthEventStream::next()
{
    QPointer<AuthEventStream> self(this);
    while (m_pending.isEmpty() && !m_closed) {
        if (!co_await SignalWake(this, &AuthEventStream::updated) || !self)
            co_return std::nullopt;
    }
    // Changes queued before close() are still handed out first.
    if (m_pending.isEmpty())
        co_return std::nullopt;
    co_return m_pending.takeFirst();
}

void AuthEventStream::push(AuthChange change)
{
    if (m_closed)
        return;
    m_pending.append(std::move(change));
    Q_EMIT updated();
}

void AuthEventStream::close()
{
    m_closed = true;
    Q_EMIT updated();
}

} // namespace quorvel
