#pragma once

#include "support/QuorvelError.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

// Where secrets (session tokens, keys) live: never in plain files, preferences or logs.
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    // Each operation may throw SecretStoreError.
    virtual QCoro::Task<> write(QString key, QByteArray value) = 0;
    virtual QCoro::Task<std::optional<QByteArray>> read(QString key) = 0;
    // Removing a missing key succeeds.
    virtual QCoro::Task<> remove(QString key) = 0;
};

class SecretStoreError : public QuorvelError
{
public:
    using QuorvelError::QuorvelError;
};

} // namespace quorvel
