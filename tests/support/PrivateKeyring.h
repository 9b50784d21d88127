#pragma once

#include "EventWait.h"
#include "PrivateSessionBus.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTemporaryDir>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusObjectPath>

#include <memory>
#include <utility>

namespace quorvel::test {

// A private session bus that starts nothing by itself, made this process's session bus, and on demand a
// gnome-keyring-daemon on it with folders of its own, as a desktop has it while the keyring is still starting.
// Both are stopped by their own process ids. The bus is set before anything in the process reads it, so a
// test using this runs alone in its process (libsecret keeps the first bus it met).
class PrivateKeyring
{
public:
    static inline const QString serviceName = QStringLiteral("org.freedesktop.secrets");

    PrivateKeyring()
    {
        // libsecret keeps the first session bus of the process: a second private one would never be seen.
        if (std::exchange(s_busTaken, true)) {
            m_problem = QStringLiteral("this process already used a private keyring bus: run each keyring suite alone");
            return;
        }
        for (const char *folder : {"run", "data", "home"})
            QDir(m_folder.path()).mkpath(QString::fromLatin1(folder));
        QFile::setPermissions(path(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The bus names no service folders: a name nobody owns stays unowned instead of starting the system's keyring.
        if (!m_bus.running()) {
            m_problem = QStringLiteral("dbus-daemon did not start");
            return;
        }
        m_address = m_bus.address();
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
        m_connection = m_bus.connect(connectionName);
    }

    ~PrivateKeyring()
    {
        stop(m_keyring);
        m_connection.reset();
    }

    bool busRunning() const { return m_connection && m_connection->isConnected(); }
    // Why there is no bus.
    const QString &problem() const { return m_problem; }

    // The keyring joins the bus with no collection behind its default alias yet.
    bool startKeyring()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        environment.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("run")));
        m_keyring.setProcessEnvironment(environment);
        m_keyring.setProcessChannelMode(QProcess::MergedChannels);
        m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
                        {QStringLiteral("--foreground"), QStringLiteral("--components=secrets")});
        return m_keyring.waitForStarted(5000)
            && waitUntil([&] { return m_connection->interface()->isServiceRegistered(serviceName).value(); }, 20000);
    }

    QString defaultAlias() const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(serviceName, QStringLiteral("/org/freedesktop/secrets"),
                                                           QStringLiteral("org.freedesktop.Secret.Service"),
                                                           QStringLiteral("ReadAlias"));
        call << QStringLiteral("default");
        const QDBusMessage reply = m_connection->call(call);
        return reply.arguments().isEmpty() ? QString() : qvariant_cast<QDBusObjectPath>(reply.arguments().first()).path();
    }

    // The keyring's collection appears: its in-memory collection becomes the default one, as an unlocked login
    // collection would.
    bool makeDefaultCollection()
    {
        QDBusMessage call = QDBusMessage::createMethodCall(serviceName, QStringLiteral("/org/freedesktop/secrets"),
                                                           QStringLiteral("org.freedesktop.Secret.Service"),
                                                           QStringLiteral("SetAlias"));
        call << QStringLiteral("default") << QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/session")));
        return m_connection->call(call).type() == QDBusMessage::ReplyMessage && defaultAlias() != QStringLiteral("/");
    }

private:
    static inline const QString connectionName = QStringLiteral("private-keyring-watch");
    static inline bool s_busTaken = false;

    QString path(const QString &name) const { return m_folder.filePath(name); }

    static void stop(QProcess &process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    QTemporaryDir m_folder;
    PrivateSessionBus m_bus;
    QProcess m_keyring;
    QString m_address;
    QString m_problem;
    std::unique_ptr<QDBusConnection> m_connection;
};

} // namespace quorvel::test
