#pragma once

#include "SecretStore.h"

#include <QtCore/QHash>

namespace quorvel {

// Secrets kept in memory, for tests and demos; can be told to fail to exercise error paths.
class InMemorySecretStore final : public SecretStore
{
public:
    QCoro::Task<> write(QString key, QByteArray value) override;
    QCoro::Task<std::optional<QByteArray>> read(QString key) override;
    QCoro::Task<> remove(QString key) override;

    void setFailing(bool failing) { m_failing = failing; }
    const QHash<QString, QByteArray> &contents() const { return m_values; }

private:
    void throwIfFailing() const;

    QHash<QString, QByteArray> m_values;
    bool m_failing = false;
};

} // namespace quorvel
