#pragma once

#include "backend/AuthSessionStore.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QObject>

namespace quorvel {

// A cache in front of the session store: the keyring is read once per key per process. Calls to the
// wrapped store run one at a time, and a cache hit waits for a call in flight. Nothing is cached that the store did
// not accept or return.
class CachedAuthLocalStorage final : public AuthSessionStore
{
public:
    explicit CachedAuthLocalStorage(AuthSessionStore &base);
    ~CachedAuthLocalStorage() override;

    QCoro::Task<> store(QString key, QByteArray value) override;
    QCoro::Task<std::optional<QByteArray>> retrieve(QString key) override;
    QCoro::Task<> remove(QString key) override;

private:
    class Gate;
    class Turn;

    AuthSessionStore &m_base;
    std::unique_ptr<Gate> m_gate;
    mutable QMutex m_cacheLock;
    QHash<QString, QByteArray> m_cache;
};

} // namespace quorvel
