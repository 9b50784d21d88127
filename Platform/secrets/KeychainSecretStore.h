#pragma once

#include "SecretStore.h"

#include "support/Clock.h"

namespace quorvel {

// Secrets in the desktop's Secret Service (GNOME Keyring, KWallet) through QtKeychain. Every call is
// asynchronous, and every QtKeychain job runs on a thread of the keyring's own (the library's look for its backend
// blocks, half a second for a wallet that does not answer); a store that cannot be reached fails the call and never
// falls back to a file.
// A keyring started together with the app (autostart at login) may not be on the bus yet, or may make its
// collection a moment after its name appears: a write or read that fails that way is tried again for a few
// seconds of `clock` before its failure is reported.
class KeychainSecretStore final : public SecretStore
{
public:
    static constexpr Clock::Duration lateKeyringPatience{5000};
    static constexpr Clock::Duration firstRetryPause{250};
    static constexpr Clock::Duration longestRetryPause{1000};

    explicit KeychainSecretStore(QString serviceName, Clock &clock = Clock::system());

    QCoro::Task<> write(QString key, QByteArray value) override;
    QCoro::Task<std::optional<QByteArray>> read(QString key) override;
    QCoro::Task<> remove(QString key) override;

    const QString &serviceName() const { return m_serviceName; }

private:
    QString m_serviceName;
    Clock &m_clock;
};

} // namespace quorvel
