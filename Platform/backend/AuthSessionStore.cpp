/*
 * Passes each session-store operation on to a SecretStore, which is held by reference and must
 * outlive this object; its exceptions reach whoever awaits the operation.
 */
#include "AuthSessionStore.h"

#include "secrets/SecretStore.h"

using namespace Qt::StringLiterals;

namespace quorvel {

SecretSessionStore::SecretSessionStore(SecretStore &secrets)
    : m_secrets(secrets)
{
}

QCoro::Task<> SecretSessionStore::store(QString key, QByteArray value)
{
    co_await m_secrets.write(key, value);
}

QCoro::Task<std::optional<QByteArray>> SecretSessionStore::retrieve(QString key)
{
    co_return co_await m_secrets.read(key);
}

QCoro::Task<> SecretSessionStore::remove(QString key)
{
    co_await m_secrets.remove(key);
}

} // namespace quorvel
