#pragma once

#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtDBus/QDBusConnection>

#include <memory>

namespace quorvel::test {

// A private D-Bus daemon for one test: its socket in a temporary folder, stopped by its own process id. It runs
// the session bus's policy from a configuration of its own with only the service folders the test names (none
// by default), never the machine's: a notification daemon, a portal or a keyring installed on a desktop is not
// started on it when something asks for its name. Named connections to it are closed when it goes.
class PrivateSessionBus
{
public:
    explicit PrivateSessionBus(const QStringList &serviceFolders = {});

    ~PrivateSessionBus()
    {
        for (const QString &name : std::as_const(m_names))
            QDBusConnection::disconnectFromBus(name);
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(5000)) {
                m_daemon.kill();
                m_daemon.waitForFinished(5000);
            }
        }
    }

    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    bool running() const { return !m_address.isEmpty(); }
    const QString &address() const { return m_address; }

    // A connection of its own to the bus, under `name`.
    std::unique_ptr<QDBusConnection> connect(const QString &name)
    {
        m_names.append(name);
        return std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_address, name));
    }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

} // namespace quorvel::test
