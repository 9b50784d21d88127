#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>

#include <memory>
#include <optional>

class QDBusConnection;

namespace quorvel::test {

// The desktop's Secret Service (gnome-keyring's daemon) on a private session bus, its login keyring unlocked
// and its files in a folder of the test's own, so a launched app that speaks libsecret finds a stored sign-in
// exactly as it would on a GNOME desktop. Items are written and read over the service's own D-Bus API in the
// form the secret store's library keeps them (schema "org.qt.keychain": user = key, server = service, the
// value base64). Only the daemon it started is ever stopped.
class PrivateSecretService
{
public:
    // `connection` is a connection of the test's own to the private bus; `environment` is the launched app's (its
    // bus, XDG data and runtime folders), where the daemon keeps its keyrings and sockets as on that desktop.
    PrivateSecretService(QDBusConnection &connection, const QProcessEnvironment &environment);
    ~PrivateSecretService();
    PrivateSecretService(const PrivateSecretService &) = delete;
    PrivateSecretService &operator=(const PrivateSecretService &) = delete;

    // Why the service is not there, or empty.
    QString problem() const { return m_problem; }

    bool put(const QString &service, const QString &key, const QByteArray &value);
    std::optional<QByteArray> entry(const QString &service, const QString &key);

private:
    QString openSession();

    QDBusConnection &m_connection;
    QProcess m_daemon;
    QString m_problem;
    QString m_session;
};

} // namespace quorvel::test
