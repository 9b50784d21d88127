#include "AuthEventStream.h"

#include <qcoro/qcorosignal.h>

namespace quorvel {

QCoro::Task<std::optional<AuthChange>> AuthEventStream::next()
{
    while (m_pending.isEmpty() && !m_closed)
        co_await qCoro(this, &AuthEventStream::updated);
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
