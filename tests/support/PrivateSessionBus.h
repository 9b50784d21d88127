#pragma once

#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtDBus/QDBusConnection>

#include <memory>

namespace quorvel::test {

// A private D-Bus daemon for one test: its socket in a temporary folder, stopped by its own process id.
// Named connections to it are closed when it goes.
class PrivateSessionBus
{
public:
    PrivateSessionBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                        QStringLiteral("--address=unix:path=%1/bus").arg(m_folder.path())});
        if (m_daemon.waitForStarted(5000) && m_daemon.waitForReadyRead(5000))
            m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
    }

    ~PrivateSessionBus()
    {
        for (const QString &name : std::as_const(m_names))
            QDBusConnection::disconnectFromBus(name);
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            m_daemon.waitForFinished(5000);
        }
    }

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
