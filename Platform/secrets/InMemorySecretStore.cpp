/*
 * Keeps secrets in a hash, and each operation first checks the failure switch, so a failing store
 * changes nothing.
 */
#include "InMemorySecretStore.h"

using namespace Qt::StringLiterals;

namespace quorvel {

void InMemorySecretStore::throwIfFailing() const
{
    if (m_failing)
        throw SecretStoreError(u"The secret store is not available"_s);
}

QCoro::Task<> InMemorySecretStore::write(QString key, QByteArray value)
{
    throwIfFailing();
    m_values.insert(key, value);
    co_return;
}

QCoro::Task<std::optional<QByteArray>> InMemorySecretStore::read(QString key)
{
    throwIfFailing();
    const auto it = m_values.constFind(key);
    // A missing key gives nullopt, while a stored empty value still comes back as a value.
    co_return it == m_values.cend() ? std::nullopt : std::optional<QByteArray>(*it);
}

QCoro::Task<> InMemorySecretStore::remove(QString key)
{
    throwIfFailing();
    m_values.remove(key);
    co_return;
}

} // namespace quorvel
