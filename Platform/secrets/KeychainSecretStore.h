#pragma once

#include "SecretStore.h"

namespace quorvel {

// Secrets in the desktop's Secret Service (GNOME Keyring, KWallet) through QtKeychain. Every call is
// asynchronous; a store that cannot be reached fails the call and never falls back to a file.
class KeychainSecretStore final : public SecretStore
{
public:
    explicit KeychainSecretStore(QString serviceName);

    QCoro::Task<> write(QString key, QByteArray value) override;
    QCoro::Task<std::optional<QByteArray>> read(QString key) override;
    QCoro::Task<> remove(QString key) override;

    const QString &serviceName() const { return m_serviceName; }

private:
    QString m_serviceName;
};

} // namespace quorvel
