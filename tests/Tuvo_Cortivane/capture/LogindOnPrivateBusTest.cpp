// Wake and sleep inhibition against a logind stand-in on a private D-Bus daemon.
#include "PrivateSessionBus.h"
#include "EventWait.h"

#include "QueueEnvironment.h"
#include "dictation/ScreenLockState.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusUnixFileDescriptor>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <atomic>

#include <unistd.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// Answers Inhibit with one end of a pipe and remembers the arguments.
class LogindStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    QStringList lastInhibit;
    int inhibits = 0;

public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why, const QString &mode)
    {
        lastInhibit = {what, who, why, mode};
        ++inhibits;
        int ends[2];
        if (::pipe(ends) != 0)
            return {};
        QDBusUnixFileDescriptor read(ends[0]);
        ::close(ends[0]);
        ::close(ends[1]);
        return read;
    }
};

// This login session as logind shows it: only its lock hint.
class LogindSessionStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool LockedHint READ lockedHint)

public:
    bool lockedHint() const { return locked.load(); }
    std::atomic<bool> locked = false;
};

class LogindOnPrivateBusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!bus.running())
            GTEST_SKIP() << "no dbus-daemon could start";
        service = bus.connect(u"logind-stand-in"_s);
        client = bus.connect(u"queue-client"_s);
        stranger = bus.connect(u"stranger"_s);
        ASSERT_TRUE(service->isConnected() && client->isConnected() && stranger->isConnected());
        ASSERT_TRUE(service->registerService(u"org.freedesktop.login1"_s));
        ASSERT_TRUE(service->registerObject(u"/org/freedesktop/login1"_s, &standIn, QDBusConnection::ExportAllSlots));
    }

    // A call the daemon answers only after everything this connection sent before it.
    static void roundTrip(QDBusConnection &connection)
    {
        connection.interface()->isServiceRegistered(u"org.freedesktop.login1"_s);
    }

    static void sendPrepareForSleep(QDBusConnection &from, bool start)
    {
        QDBusMessage signal = QDBusMessage::createSignal(u"/org/freedesktop/login1"_s, u"org.freedesktop.login1.Manager"_s,
                                                         u"PrepareForSleep"_s);
        signal << start;
        from.send(signal);
    }

    test::PrivateSessionBus bus;
    LogindStandIn standIn;
    std::unique_ptr<QDBusConnection> service;
    std::unique_ptr<QDBusConnection> client;
    std::unique_ptr<QDBusConnection> stranger;
};

} // namespace

TEST_F(LogindOnPrivateBusTest, TellsSleepAndWakeOnlyWhenLogindSaysSo)
{
    LogindWakeMonitor monitor(*client);
    QStringList heard;
    QObject::connect(&monitor, &WakeMonitor::woke, [&heard] { heard.append(u"woke"_s); });
    QObject::connect(&monitor, &LogindWakeMonitor::goingToSleep, [&heard] { heard.append(u"sleep"_s); });
    roundTrip(*client); // the match rule has reached the daemon

    sendPrepareForSleep(*stranger, true);  // not logind: ignored
    sendPrepareForSleep(*stranger, false);
    roundTrip(*stranger);                  // delivered before what follows
    sendPrepareForSleep(*service, true);
    sendPrepareForSleep(*service, false);
    EXPECT_TRUE(test::waitUntil([&heard] { return heard.size() >= 2; }, 5000));
    EXPECT_EQ(heard, (QStringList{u"sleep"_s, u"woke"_s}));
}

TEST_F(LogindOnPrivateBusTest, UploadAsksForASleepInhibitor)
{
    std::shared_ptr<void> handle = inhibitSleep(u"Uploading a recording"_s, *client);
    EXPECT_TRUE(test::waitUntil([this] { return standIn.inhibits == 1; }, 5000));
    EXPECT_EQ(standIn.lastInhibit, (QStringList{u"sleep"_s, u"Tuvo Cortivane"_s, u"Uploading a recording"_s, u"block"_s}));
    handle.reset();
}

TEST_F(LogindOnPrivateBusTest, RecordingAlsoHoldsBackTheIdleAction)
{
    std::shared_ptr<void> handle =
        inhibitSleep(u"Tuvo Cortivane recording in progress"_s, *client, InhibitScope::sleepAndIdle);
    EXPECT_TRUE(test::waitUntil([this] { return standIn.inhibits == 1; }, 5000));
    EXPECT_EQ(standIn.lastInhibit, (QStringList{u"sleep:idle"_s, u"Tuvo Cortivane"_s,
                                                u"Tuvo Cortivane recording in progress"_s, u"block"_s}));
}

TEST_F(LogindOnPrivateBusTest, TheSessionLockIsReadFromLogindAndFalseWithoutIt)
{
    EXPECT_FALSE(sessionIsLocked(*client)) << "no session object";

    // The lock is read with a blocking call: the stand-in answers from its own thread.
    QThread sessionThread;
    LogindSessionStandIn session;
    session.moveToThread(&sessionThread);
    sessionThread.start();
    ASSERT_TRUE(service->registerObject(u"/org/freedesktop/login1/session/auto"_s, &session,
                                        QDBusConnection::ExportAllProperties));
    session.locked = true;
    EXPECT_TRUE(sessionIsLocked(*client));
    session.locked = false;
    EXPECT_FALSE(sessionIsLocked(*client));

    session.locked = true;
    service->unregisterService(u"org.freedesktop.login1"_s);
    roundTrip(*service);
    EXPECT_FALSE(sessionIsLocked(*client)) << "no logind on the bus";
    service->unregisterObject(u"/org/freedesktop/login1/session/auto"_s);
    sessionThread.quit();
    sessionThread.wait();
}

#include "LogindOnPrivateBusTest.moc"
