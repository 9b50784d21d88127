// The desktop's stalling services as a launched app meets them, driven from a client of the test's own on a private
// bus: each name takes every call and answers after the delay or never, a name nobody held is held once asked for,
// the keyring hands over the stored sign-in and then stalls, and a stopped speech-dispatcher takes a client and
// answers nothing while libspeechd's autospawn starts no other.
#include "EventWait.h"
#include "PrivateSecretService.h"
#include "PrivateSessionBus.h"
#include "StallingDesktopServices.h"
#include "StoppedSpeechDispatcher.h"
#include "TestEnvironment.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QMap>
#include <QtCore/QTemporaryDir>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusPendingCall>
#include <QtDBus/QDBusVariant>
#include <QtNetwork/QLocalSocket>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Mode = StallingDesktopServices::Mode;
using namespace std::chrono_literals;

// A private bus, the app's folders and a client connection of the test's own on that bus.
struct StallingBus
{
    StallingBus()
    {
        giveHomeOfItsOwn(environment, home.path());
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, bus.address());
        client = bus.connect(u"stalling-services-client"_s);
    }

    QDBusPendingCall call(const QString &name, const QString &path, const QString &interface, const QString &member,
                          const QVariantList &arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(name, path, interface, member);
        message.setArguments(arguments);
        return client->asyncCall(message, 120000);
    }

    bool hasOwner(const QString &name) { return client->interface()->isServiceRegistered(name).value(); }

    QTemporaryDir home;
    PrivateSessionBus bus;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    std::unique_ptr<QDBusConnection> client;
};

bool heldAt(const StallingDesktopServices &services, const QString &name, const QString &member)
{
    const QList<StallingDesktopServices::Call> held = services.held();
    return std::any_of(held.begin(), held.end(), [&](const auto &call) { return call.name == name && call.member == member; });
}

TEST(StallingDesktopServicesTest, EveryNameTakesEachCallAndAnswersAfterTheDelayOrNever)
{
    for (const bool never : {false, true}) {
        SCOPED_TRACE(never ? "never" : "after 300 ms");
        StallingBus desktop;
        ASSERT_TRUE(desktop.bus.running());
        StallingDesktopServices services(desktop.bus.address(), desktop.environment, never ? Mode::never() : Mode::answerAfter(300ms), false);
        ASSERT_TRUE(services.start(false)) << services.problem().toStdString();
        // A name the sources speak to and one a library asks for, on paths and interfaces nobody declared.
        QElapsedTimer sent;
        sent.start();
        QDBusPendingCall notifications = desktop.call(u"org.freedesktop.Notifications"_s, u"/org/freedesktop/Notifications"_s,
                                                      u"org.freedesktop.Notifications"_s, u"GetCapabilities"_s);
        QDBusPendingCall tray = desktop.call(u"org.kde.StatusNotifierWatcher"_s, u"/StatusNotifierWatcher"_s,
                                             u"org.freedesktop.DBus.Introspectable"_s, u"Introspect"_s);
        ASSERT_TRUE(waitUntil([&] {
            return heldAt(services, u"org.freedesktop.Notifications"_s, u"GetCapabilities"_s)
                && heldAt(services, u"org.kde.StatusNotifierWatcher"_s, u"Introspect"_s);
        }, 20000)) << services.record().toStdString();
        if (!never) {
            ASSERT_TRUE(waitUntil([&] { return notifications.isFinished() && tray.isFinished(); }, 20000));
            EXPECT_GE(sent.elapsed(), 300);
            for (const QDBusPendingCall *answered : {&notifications, &tray}) {
                EXPECT_TRUE(answered->isError());
                EXPECT_EQ(answered->error().name(), u"org.freedesktop.DBus.Error.Failed"_s);
            }
            continue;
        }
        // Held while the stand-ins run (a round trip to the bus, whose answer comes after any at-once reply), and
        // failed by the bus once they end.
        EXPECT_TRUE(desktop.hasOwner(u"org.freedesktop.Notifications"_s));
        EXPECT_FALSE(notifications.isFinished());
        EXPECT_FALSE(tray.isFinished());
        services.stop();
        ASSERT_TRUE(waitUntil([&] { return notifications.isFinished() && tray.isFinished(); }, 20000));
        EXPECT_EQ(notifications.error().type(), QDBusError::NoReply) << notifications.error().message().toStdString();
    }
}

TEST(StallingDesktopServicesTest, ANameAskedForWhileNobodyHeldItIsHeldFromThenOnAndListed)
{
    StallingBus desktop;
    StallingDesktopServices services(desktop.bus.address(), desktop.environment, Mode::never(), false);
    ASSERT_TRUE(services.start(false)) << services.problem().toStdString();
    const QString gained = u"org.example.GainedService"_s;
    // The first asking finds nobody, as on a desktop without the service; the stand-in holds it from then on.
    EXPECT_FALSE(desktop.hasOwner(gained));
    ASSERT_TRUE(waitUntil([&] { return desktop.hasOwner(gained); }, 20000)) << services.record().toStdString();
    const QList<StallingDesktopServices::Call> unheld = services.unheld();
    ASSERT_EQ(unheld.size(), 1) << services.record().toStdString();
    EXPECT_EQ(unheld.constFirst().name, gained);
    EXPECT_EQ(unheld.constFirst().member, u"NameHasOwner"_s);
    EXPECT_EQ(unheld.constFirst().pid, QCoreApplication::applicationPid());
    const QDBusPendingCall call = desktop.call(gained, u"/"_s, u"org.example.GainedService"_s, u"Hello"_s);
    EXPECT_TRUE(waitUntil([&] { return heldAt(services, gained, u"Hello"_s); }, 20000)) << services.record().toStdString();
    EXPECT_FALSE(call.isFinished());

    // A name left alone is never held, however often it is asked for.
    for (const QString &alone : StallingDesktopServices::namesLeftAlone()) {
        EXPECT_FALSE(desktop.hasOwner(alone));
        ASSERT_TRUE(waitUntil([&] { return !services.spared().isEmpty(); }, 20000)) << services.record().toStdString();
        EXPECT_FALSE(desktop.hasOwner(alone)) << alone.toStdString();
    }
}

using Attributes = QMap<QString, QString>;

TEST(StallingDesktopServicesTest, TheKeyringHandsOverTheStoredSignInThenStallsWithItsRealAnswers)
{
    qDBusRegisterMetaType<Attributes>();
    const QString keyring = u"org.freedesktop.secrets"_s;
    const QString root = u"/org/freedesktop/secrets"_s;
    const QString service = u"org.freedesktop.Secret.Service"_s;
    const QVariant search = QVariant::fromValue(Attributes{{u"user"_s, u"sb-test-auth-token"_s}, {u"server"_s, u"Quorvel"_s}});
    for (const bool never : {false, true}) {
        SCOPED_TRACE(never ? "never" : "after 300 ms");
        StallingBus desktop;
        StallingDesktopServices services(desktop.bus.address(), desktop.environment, never ? Mode::never() : Mode::answerAfter(300ms), true);
        ASSERT_TRUE(services.problem().isEmpty()) << services.problem().toStdString();
        ASSERT_TRUE(services.keyring()->put(u"Quorvel"_s, u"sb-test-auth-token"_s, "stored sign-in"));
        ASSERT_TRUE(services.start(true)) << services.problem().toStdString();

        // The read of the sign-in, as libsecret makes it: answered at once (a call held never would fail here) with
        // what the real keyring behind says.
        QDBusPendingCall opened = desktop.call(keyring, root, service, u"OpenSession"_s, {u"plain"_s, QVariant::fromValue(QDBusVariant(QString()))});
        opened.waitForFinished();
        ASSERT_FALSE(opened.isError()) << opened.error().message().toStdString();
        const QDBusObjectPath session = qvariant_cast<QDBusObjectPath>(opened.reply().arguments().value(1));
        QDBusPendingCall found = desktop.call(keyring, root, service, u"SearchItems"_s, {search});
        found.waitForFinished();
        const QList<QDBusObjectPath> items = qdbus_cast<QList<QDBusObjectPath>>(found.reply().arguments().value(0));
        ASSERT_EQ(items.size(), 1) << services.record().toStdString();
        QDBusPendingCall secrets = desktop.call(keyring, root, service, u"GetSecrets"_s,
                                                {QVariant::fromValue(items), QVariant::fromValue(session)});
        secrets.waitForFinished();
        EXPECT_FALSE(secrets.isError()) << secrets.error().message().toStdString();
        EXPECT_EQ(services.passed().size(), 3) << services.record().toStdString();

        // After it, the keyring stalls like every other name; its late answer is the real one.
        QElapsedTimer sent;
        sent.start();
        QDBusPendingCall again = desktop.call(keyring, root, service, u"SearchItems"_s, {search});
        ASSERT_TRUE(waitUntil([&] { return heldAt(services, keyring, u"SearchItems"_s); }, 20000)) << services.record().toStdString();
        if (never) {
            EXPECT_TRUE(desktop.hasOwner(keyring));
            EXPECT_FALSE(again.isFinished());
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return again.isFinished(); }, 20000));
        EXPECT_GE(sent.elapsed(), 300);
        ASSERT_FALSE(again.isError()) << again.error().message().toStdString();
        EXPECT_EQ(qdbus_cast<QList<QDBusObjectPath>>(again.reply().arguments().value(0)), items);
    }
}

TEST(StallingDesktopServicesTest, TheSourcesNameTheServicesTheAppTalksTo)
{
    const QStringList names = StallingDesktopServices::namesInSources(QStringLiteral(TUVO_SOURCE_DIR));
    for (const char *service : {"org.freedesktop.Notifications", "org.freedesktop.portal.Desktop", "org.freedesktop.secrets",
                                "org.freedesktop.ScreenSaver", "org.gnome.Mutter.IdleMonitor", "org.freedesktop.FileManager1"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(service))) << service << "\n" << names.join(u' ').toStdString();
    for (const QString &name : names)
        EXPECT_FALSE(name.startsWith(u"org.freedesktop.DBus"_s)) << "the bus's own names are no service: " << name.toStdString();
}

TEST(StoppedSpeechDispatcherTest, AClientWaitsForAnAnswerAndTheAutospawnStartsNoOtherDispatcher)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    giveHomeOfItsOwn(environment, home.path());
    const QString socket = home.filePath(u"run/speechd.sock"_s);
    StoppedSpeechDispatcher dispatcher(environment, socket);
    ASSERT_TRUE(dispatcher.problem().isEmpty()) << dispatcher.problem().toStdString();
    EXPECT_EQ(dispatcher.address(), u"unix_socket:"_s + socket);
    const QList<qint64> running = dispatcher.processes();
    EXPECT_TRUE(running.contains(dispatcher.pid()));

    // A client's connection is taken by the kernel and waits in the stopped dispatcher's queue.
    QLocalSocket client;
    client.connectToServer(socket);
    ASSERT_TRUE(client.waitForConnected(10000)) << client.errorString().toStdString();
    client.write("SET SELF CLIENT_NAME user:test:stalled\r\n");
    client.flush();
    EXPECT_TRUE(waitUntil([&] { return dispatcher.waitingConnections() == 1; }, 10000));

    // What libspeechd runs on every open with autospawn: it finds the dispatcher's pid file and starts nothing.
    QProcess spawn;
    spawn.setProcessEnvironment(environment);
    spawn.start(u"speech-dispatcher"_s, {u"--spawn"_s, u"--communication-method"_s, u"unix_socket"_s, u"--socket-path"_s, socket});
    ASSERT_TRUE(spawn.waitForFinished(30000));
    EXPECT_NE(spawn.exitCode(), 0) << "another dispatcher started on the socket";
    EXPECT_EQ(dispatcher.processes(), running);
    EXPECT_EQ(dispatcher.waitingConnections(), 1);
    EXPECT_EQ(client.bytesAvailable(), 0) << "the stopped dispatcher answered";

    // Ended with its modules; the client is let go.
    dispatcher.end();
    EXPECT_TRUE(dispatcher.processes().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return client.state() == QLocalSocket::UnconnectedState; }, 10000));
}

} // namespace
} // namespace quorvel::test
