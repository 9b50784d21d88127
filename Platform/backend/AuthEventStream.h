#pragma once

#include "AuthSession.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <qcoro/qcorotask.h>

namespace quorvel {

// An awaitable queue of auth changes; next() answers nothing once the client is gone.
class AuthEventStream : public QObject
{
    Q_OBJECT

public:
    QCoro::Task<std::optional<AuthChange>> next();

    void push(AuthChange change);
    void close();
    bool isClosed() const { return m_closed; }
    qsizetype pendingCount() const { return m_pending.size(); }

Q_SIGNALS:
    void updated();

private:
    QList<AuthChange> m_pending;
    bool m_closed = false;
};

} // namespace quorvel
