// The system-time-zone-changed notification: a timedated stand-in on a private bus and a private
// localtime link.
#include "PrivateSessionBus.h"
#include "TempFolderTest.h"

#include "support/DateCoding.h"
#include "support/DeviceZoneChange.h"
#include "timezone/TimeZoneMonitor.h"
#include "EventWait.h"

#include <QtCore/QFile>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cstdio>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// Three connections share one private bus: `timedated` owns the service name, `client` is the one
// the monitor listens on, and `stranger` sends the same signals without owning the name.
class TimeZoneMonitorTest : public test::TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // The skip returns from here, so the three connections stay null; the test body doesn't
        // run then, but `TearDown` still does.
        if (!bus.running())
            GTEST_SKIP() << "no dbus-daemon could start";
        timedated = bus.connect(u"timedated-stand-in"_s);
        client = bus.connect(u"zone-client"_s);
        stranger = bus.connect(u"stranger"_s);
        ASSERT_TRUE(timedated->registerService(u"org.freedesktop.timedate1"_s));
        pointLinkAt(u"Europe/Berlin"_s);
    }

    // A monitor that saw a change moved ICU's default zone: the process's own zone comes back.
    void TearDown() override { DateCoding::deviceZoneChanged(); }

    // Replaces the link the way timedatectl does: a new link renamed over the old one.
    void pointLinkAt(const QString &zoneId)
    {
        // `QFile::link` fails when the name is taken, so a leftover is removed first.
        const QString fresh = pathTo(u"localtime.new"_s);
        QFile::remove(fresh);
        ASSERT_TRUE(QFile::link(u"/usr/share/zoneinfo/"_s + zoneId, fresh));
        // `::rename` replaces the old link in one step, so there is no moment without one;
        // `QFile::rename` would refuse because the target exists.
        ASSERT_EQ(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(pathTo(u"localtime"_s)).constData()), 0);
    }

    TimeZoneSources sources() { return {*client, pathTo(u"localtime"_s), false}; }

    static void announce(QDBusConnection &from, const QString &interfaceName, const QVariantMap &changed,
                         const QStringList &invalidated = {})
    {
        // The arguments follow the standard signal's order: interface, changed values, invalidated
        // names.
        QDBusMessage signal = QDBusMessage::createSignal(u"/org/freedesktop/timedate1"_s,
                                                         u"org.freedesktop.DBus.Properties"_s, u"PropertiesChanged"_s);
        signal << interfaceName << changed << invalidated;
        from.send(signal);
    }

    // Blocks until the bus daemon replies. The daemon handles one connection's messages in order,
    // so whatever this connection sent before has been dealt with by then.
    static void roundTrip(QDBusConnection &connection)
    {
        connection.interface()->isServiceRegistered(u"org.freedesktop.timedate1"_s);
    }

    // Declared before the connections, so it is destroyed after them.
    test::PrivateSessionBus bus;
    std::unique_ptr<QDBusConnection> timedated;
    std::unique_ptr<QDBusConnection> client;
    std::unique_ptr<QDBusConnection> stranger;
};

} // namespace

TEST_F(TimeZoneMonitorTest, FollowsTimedatedOnly)
{
    TimeZoneMonitor monitor(sources());
    EXPECT_EQ(monitor.zone().id(), "Europe/Berlin");
    QSignalSpy changes(&monitor, &TimeZoneMonitor::timeZoneChanged);
    // Makes sure the monitor's subscription has reached the bus before the first signal is sent.
    roundTrip(*client);

    announce(*stranger, u"org.freedesktop.timedate1"_s, {{u"Timezone"_s, u"Asia/Tokyo"_s}});
    // Messages from two connections have no order between them; this puts the stranger's signal
    // ahead of timedated's.
    roundTrip(*stranger);
    // Three signals that must change nothing: another interface, a property other than the zone,
    // and the zone already held. They go out ahead of the real change on the same connection, so
    // if one had counted, the spy would hold more than one entry or start with the wrong zone.
    announce(*timedated, u"org.freedesktop.hostname1"_s, {{u"Timezone"_s, u"Asia/Tokyo"_s}});
    announce(*timedated, u"org.freedesktop.timedate1"_s, {{u"NTP"_s, true}});
    announce(*timedated, u"org.freedesktop.timedate1"_s, {{u"Timezone"_s, u"Europe/Berlin"_s}});
    announce(*timedated, u"org.freedesktop.timedate1"_s, {{u"Timezone"_s, u"America/New_York"_s}});
    ASSERT_TRUE(test::waitUntil([&] { return !changes.isEmpty(); }, 5000));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.constFirst().constFirst().value<QTimeZone>().id(), "America/New_York");
    EXPECT_EQ(monitor.zone().id(), "America/New_York");
}

TEST_F(TimeZoneMonitorTest, FollowsTheLocaltimeLink)
{
    TimeZoneMonitor monitor(sources());
    QSignalSpy changes(&monitor, &TimeZoneMonitor::timeZoneChanged);
    pointLinkAt(u"Asia/Tokyo"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !changes.isEmpty(); }, 5000));
    EXPECT_EQ(monitor.zone().id(), "Asia/Tokyo");

    // Still watched after the link was replaced.
    pointLinkAt(u"Australia/Sydney"_s);
    // Waits on the zone itself, since the spy already holds the change to Tokyo and would end the
    // wait at once.
    ASSERT_TRUE(test::waitUntil([&] { return monitor.zone().id() == "Australia/Sydney"; }, 5000));
    EXPECT_EQ(changes.constLast().constFirst().value<QTimeZone>().id(), "Australia/Sydney");
}

TEST_F(TimeZoneMonitorTest, TimesInTheDevicesZoneFollowTheChange)
{
    TimeZoneMonitor monitor(sources());
    // Starts from the monitor's zone, so the result doesn't depend on the zone of the machine
    // running the test.
    DateCoding::deviceZoneChanged(monitor.zone().id());
    // The same formatter is used before and after the change, so it has to follow the new zone and
    // not keep the one it was made in.
    const DateCoding::CldrDateFormat clock(u"HH:mm"_s);
    // In January Berlin is an hour ahead of UTC and New York five behind, so 12:00 reads as 13:00,
    // then 07:00.
    const QDateTime noon(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC);
    EXPECT_EQ(clock.format(noon), u"13:00"_s);

    pointLinkAt(u"America/New_York"_s);
    // Read directly, so the checks below needn't wait for the link's change to be noticed.
    monitor.reread();
    ASSERT_EQ(monitor.zone().id(), "America/New_York");
    EXPECT_EQ(clock.format(noon), u"07:00"_s);
}

TEST(TimeZoneMonitorLinkTest, ReadsTheZoneIdOfALinkTarget)
{
    EXPECT_EQ(TimeZoneMonitor::zoneIdFromLinkTarget(u"/usr/share/zoneinfo/Europe/Berlin"_s), u"Europe/Berlin"_s);
    // The `posix/` folder is not part of the id and is dropped, while `Etc/` in the next case is
    // kept.
    EXPECT_EQ(TimeZoneMonitor::zoneIdFromLinkTarget(u"/usr/share/zoneinfo/posix/Asia/Tokyo"_s), u"Asia/Tokyo"_s);
    EXPECT_EQ(TimeZoneMonitor::zoneIdFromLinkTarget(u"/usr/share/zoneinfo/Etc/UTC"_s), u"Etc/UTC"_s);
    // A target outside the zoneinfo folder gives no id, even when its last part looks like a city;
    // an empty target gives none either.
    EXPECT_EQ(TimeZoneMonitor::zoneIdFromLinkTarget(u"/etc/zones/Berlin"_s), QString());
    EXPECT_EQ(TimeZoneMonitor::zoneIdFromLinkTarget(QString()), QString());
}
