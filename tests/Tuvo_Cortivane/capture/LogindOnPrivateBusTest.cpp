// Wake and sleep inhibition and the session lock against a logind stand-in on a private D-Bus daemon.
#include "PrivateSessionBus.h"
#include "EventWait.h"

#include "QueueEnvironment.h"
#include "dictation/ScreenLockState.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QElapsedTimer>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusUnixFileDescriptor>
#include <QtDBus/QDBusVariant>
#include <QtDBus/QDBusVirtualObject>
#include <QtTest/QTest>
#include <gtest/gtest.h>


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

// This login session's object as a logind that is slow to answer: it takes every question and answers only when
// the test says so.
class HeldSessionStandIn : public QDBusVirtualObject
{
public:
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        held.append({message, connection});
        return true;
    }
    QString introspect(const QString &) const override { return {}; }

    // Answers the oldest question held with the lock hint.
    bool answer(bool locked)
    {
        if (held.isEmpty())
            return false;
        auto [question, connection] = held.takeFirst();
        return connection.send(question.createReply(QVariant::fromValue(QDBusVariant(locked))));
    }

    QList<std::pair<QDBusMessage, QDBusConnection>> held;
};

// The lock a watch dictation asks about never waits on logind: each question is answered at once from what
// logind last said, while logind holds the question it was asked; its late answer and every change then count.
TEST_F(LogindOnPrivateBusTest, TheSessionLockIsFollowedWithoutWaitingOnLogind)
{
    EXPECT_FALSE(sessionIsLocked(*client)) << "no session object";
    roundTrip(*client); // the lock is followed: its match rule has reached the daemon

    HeldSessionStandIn session;
    ASSERT_TRUE(service->registerVirtualObject(u"/org/freedesktop/login1/session/auto"_s, &session));
    const auto askedWithin = [this](qint64 *took) {
        QElapsedTimer asking;
        asking.start();
        const bool locked = sessionIsLocked(*client);
        *took = asking.elapsed();
        return locked;
    };
    const auto announceChange = [this] {
        QDBusMessage changed = QDBusMessage::createSignal(u"/org/freedesktop/login1/session/c1"_s,
                                                          u"org.freedesktop.DBus.Properties"_s, u"PropertiesChanged"_s);
        changed << u"org.freedesktop.login1.Session"_s << QVariantMap{} << QStringList{u"LockedHint"_s};
        service->send(changed);
    };

    // logind tells of a change and holds the question it gets.
    announceChange();
    qint64 took = 0;
    EXPECT_FALSE(askedWithin(&took)) << "unlocked until logind answers";
    EXPECT_LT(took, 50) << "ms the question waited on a logind that had not answered";
    ASSERT_TRUE(test::waitUntil([&] { return !session.held.isEmpty(); }, 5000));

    ASSERT_TRUE(session.answer(true));
    EXPECT_TRUE(test::waitUntil([&] { return sessionIsLocked(*client); }, 5000)) << "logind's late answer counts";

    announceChange();
    ASSERT_TRUE(test::waitUntil([&] { return !session.held.isEmpty(); }, 5000));
    EXPECT_TRUE(askedWithin(&took)) << "what logind said last stands while it holds the next question";
    EXPECT_LT(took, 50);
    ASSERT_TRUE(session.answer(false));
    EXPECT_TRUE(test::waitUntil([&] { return !sessionIsLocked(*client); }, 5000));
    service->unregisterObject(u"/org/freedesktop/login1/session/auto"_s);
}

#include "LogindOnPrivateBusTest.moc"
