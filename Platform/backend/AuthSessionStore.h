#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class SecretStore;

// Where the auth client keeps its session (and a pending PKCE verifier). Each operation may throw.
class AuthSessionStore
{
public:
    virtual ~AuthSessionStore() = default;
    virtual QCoro::Task<> store(QString key, QByteArray value) = 0;
    virtual QCoro::Task<std::optional<QByteArray>> retrieve(QString key) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
};

// The session kept in a secret store (the system keyring in the app, memory in tests).
class SecretSessionStore final : public AuthSessionStore
{
public:
    explicit SecretSessionStore(SecretStore &secrets);

    QCoro::Task<> store(QString key, QByteArray value) override;
    QCoro::Task<std::optional<QByteArray>> retrieve(QString key) override;
    QCoro::Task<> remove(QString key) override;

private:
    SecretStore &m_secrets;
};

} // namespace quorvel
