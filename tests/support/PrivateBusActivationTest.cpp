// The private session buses tests start activate nothing installed on the machine: a desktop's notification
// daemon, portal or keyring stays out of a test that did not start it. A newcomer who adds another way a test
// gets a bus adds it to the table.
#include "AppLaunch.h"
#include "PrivateSessionBus.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace private_bus_activation {

using quorvel::test::AppLaunch;
using quorvel::test::PrivateSessionBus;

const QString notifications = QStringLiteral("org.freedesktop.Notifications");

// A service folder as a desktop has it (XDG_DATA_DIRS names it, as /usr/share), holding a notification daemon's
// service file whose program only leaves a mark that it ran (and fails, so the bus says so at once).
class MachineServiceFolder
{
public:
    MachineServiceFolder()
        : m_previous(qgetenv("XDG_DATA_DIRS"))
    {
        QDir().mkpath(servicesFolder());
        QFile standIn(m_folder.filePath(QStringLiteral("notification-daemon")));
        if (standIn.open(QIODevice::WriteOnly))
            standIn.write(QStringLiteral("#!/bin/sh\ntouch '%1'\nexit 1\n").arg(mark()).toUtf8());
        standIn.close();
        standIn.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile service(servicesFolder() + QStringLiteral("/org.freedesktop.Notifications.service"));
        if (service.open(QIODevice::WriteOnly))
            service.write(QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2\n").arg(notifications, standIn.fileName()).toUtf8());
        service.close();
        qputenv("XDG_DATA_DIRS", (m_folder.path() + u':' + QString::fromLocal8Bit(m_previous)).toLocal8Bit());
    }
    ~MachineServiceFolder() { qputenv("XDG_DATA_DIRS", m_previous); }

    QString servicesFolder() const { return m_folder.filePath(QStringLiteral("dbus-1/services")); }
    bool daemonRan() const { return QFile::exists(mark()); }

private:
    QString mark() const { return m_folder.filePath(QStringLiteral("notification-daemon-ran")); }

    QTemporaryDir m_folder;
    QByteArray m_previous;
};

// What a bus would start for a name: whether it lists the name as activatable, and what asking it to start the
// name's service answered (empty when it started one).
struct Activation
{
    bool listed = false;
    QString startError;
};

Activation activationOf(const QString &address, const QString &name)
{
    const QString connectionName = QStringLiteral("private-bus-activation");
    Activation activation;
    {
        QDBusConnection connection = QDBusConnection::connectToBus(address, connectionName);
        const QString bus = QStringLiteral("org.freedesktop.DBus");
        const QDBusMessage listed = connection.call(QDBusMessage::createMethodCall(bus, QStringLiteral("/org/freedesktop/DBus"),
                                                                                   bus, QStringLiteral("ListActivatableNames")));
        activation.listed = !listed.arguments().isEmpty() && listed.arguments().first().toStringList().contains(name);
        QDBusMessage start = QDBusMessage::createMethodCall(bus, QStringLiteral("/org/freedesktop/DBus"), bus,
                                                            QStringLiteral("StartServiceByName"));
        start << name << 0u;
        const QDBusMessage started = connection.call(start);
        activation.startError = started.type() == QDBusMessage::ErrorMessage ? started.errorName() : QString();
    }
    QDBusConnection::disconnectFromBus(connectionName);
    return activation;
}

// A bus a test starts, kept while its owner lives.
struct StartedBus
{
    std::shared_ptr<void> owner;
    QString address;
};

struct BusCase
{
    const char *who;
    std::function<StartedBus()> start;
};

const BusCase buses[] = {
    {"a test's own bus",
     [] {
         auto bus = std::make_shared<PrivateSessionBus>();
         return StartedBus{bus, bus->address()};
     }},
    // The keyring suites' bus (PrivateKeyring) is one of these too; it is kept to one a process, so it is not
    // started here.
    {"the bus an app launch gets with its backend",
     [] {
         auto launch = std::make_shared<AppLaunch>(AppLaunch::Display::Offscreen);
         launch->useBackend(QUrl(QStringLiteral("http://127.0.0.1:9")));
         return StartedBus{launch, launch->busAddress()};
     }},
};

TEST(PrivateBusActivationTest, NoPrivateBusActivatesAServiceInstalledOnTheMachine)
{
    for (const BusCase &c : buses) {
        SCOPED_TRACE(c.who);
        MachineServiceFolder machine;
        const StartedBus bus = c.start();
        ASSERT_FALSE(bus.address.isEmpty()) << "no dbus-daemon could start";
        const Activation activation = activationOf(bus.address, notifications);
        EXPECT_FALSE(activation.listed);
        EXPECT_EQ(activation.startError, QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"));
        EXPECT_FALSE(machine.daemonRan());
    }
}

// The folders a test names are the bus's: the same service file there is started when asked for.
TEST(PrivateBusActivationTest, AServiceFolderTheTestNamesIsTheBussOwn)
{
    MachineServiceFolder folder;
    PrivateSessionBus bus({folder.servicesFolder()});
    ASSERT_TRUE(bus.running()) << "no dbus-daemon could start";
    const Activation activation = activationOf(bus.address(), notifications);
    EXPECT_TRUE(activation.listed);
    // The stand-in leaves its mark and ends without taking the name.
    EXPECT_FALSE(activation.startError.isEmpty());
    EXPECT_TRUE(folder.daemonRan());
}

} // namespace private_bus_activation
