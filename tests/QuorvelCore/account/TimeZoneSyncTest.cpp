/*
 * Checks when TimeZoneSync writes the device's zone to the profile. A test moves a private
 * localtime link, the monitor reads it, and sync saves the zone through ProfileGateway to the
 * scripted backend, where the recorded updates are counted. A sign-in, a zone change or
 * applicationBecameActive can trigger a save; lastWritten remembers the last one that succeeded,
 * so the same zone for the same user is skipped until a sign-out clears it.
 */
#include "SignedInGatewayFixture.h"

#include "account/ProfileGateway.h"
#include "account/TimeZoneSync.h"
#include "support/DeviceZoneChange.h"
#include "timezone/TimeZoneMonitor.h"
#include "EventWait.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtDBus/QDBusConnection>
#include <QtTest/QTest>

#include <cstdio>

namespace quorvel::test {
namespace {

// The profile's zone over the backend double; the system's zone is a private localtime link that the
// monitor reads.
class TimeZoneSyncTest : public SignedInGatewayTest
{
protected:
    // Each test scripts the profile writes: the double queues replies in the order they are given.
    TimeZoneSyncTest() { pointLinkAt(QStringLiteral("Europe/Berlin")); }
    // The monitor adopted the private link's zone as the device's: the process's own zone comes back.
    ~TimeZoneSyncTest() override { DateCoding::deviceZoneChanged(); }

    // Makes the new link beside the old one and renames it over: rename replaces in one step, so
    // localtime is not missing in between. A leftover .new is removed first because QFile::link
    // does not overwrite.
    void pointLinkAt(const QString &zoneId)
    {
        const QString link = zoneFolder.filePath(QStringLiteral("localtime"));
        const QString fresh = link + QStringLiteral(".new");
        QFile::remove(fresh);
        ASSERT_TRUE(QFile::link(QStringLiteral("/usr/share/zoneinfo/") + zoneId, fresh));
        ASSERT_EQ(std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(link).constData()), 0);
    }

    void changeSystemZone(const QString &zoneId)
    {
        pointLinkAt(zoneId);
        // The monitor has no connected bus here, so the change has to be announced by hand.
        monitor.reread();
    }

    // Counts attempts, not successes: an update that failed or whose reply is still held is in the
    // list too.
    QStringList savedZones() const
    {
        QStringList zones;
        for (const RecordedRequest &request : backend.requestsTo("PATCH", "/rest/v1/profiles"))
            zones.append(QString::fromStdString(request.json()["timezone"].get<std::string>()));
        return zones;
    }

    // Lets the queued start-up delivery and the save's reply arrive.
    void settle(int expectedSaves)
    {
        // Waiting for the count alone could return while the reply is still on its way. The extra
        // processEvents gives a save too many the chance to show up before the test counts.
        test::waitUntil([&] { return savedZones().size() >= expectedSaves && !sync.isSaving(); }, 5000);
        QCoreApplication::processEvents();
    }

    // Order matters: monitor reads from the folder, and sync uses monitor and profiles, so sync is
    // declared last and destroyed first.
    QTemporaryDir zoneFolder;
    TimeZoneMonitor monitor{TimeZoneSources{QDBusConnection(QStringLiteral("no-bus")),
                                            zoneFolder.filePath(QStringLiteral("localtime")), false}};
    ProfileGateway profiles{service};
    TimeZoneSync sync{{service, [this](QString zoneId) { return profiles.saveProfileTimeZone(std::move(zoneId)); },
                       [this] { return QString::fromUtf8(monitor.zone().id()); }},
                      &monitor};
};

TEST_F(TimeZoneSyncTest, OneSaveAtStartNoneOnActivationAndAChangeAtOnce)
{
    backend.on("PATCH", "/rest/v1/profiles", ScriptedReply::oneRowChanged());
    signIn();
    settle(1);
    EXPECT_EQ(savedZones(), QStringList{QStringLiteral("Europe/Berlin")});
    const RecordedRequest first = backend.requestsTo("PATCH", "/rest/v1/profiles").first();
    EXPECT_EQ(first.rawQuery, "id=eq." + upperId + "&select=id");

    sync.applicationBecameActive();
    sync.applicationBecameActive();
    settle(1);
    EXPECT_EQ(savedZones().size(), 1) << "the same zone for the same user is not written again";

    changeSystemZone(QStringLiteral("Asia/Tokyo"));
    settle(2);
    EXPECT_EQ(savedZones(), (QStringList{QStringLiteral("Europe/Berlin"), QStringLiteral("Asia/Tokyo")}));
}

TEST_F(TimeZoneSyncTest, OneSaveInFlightThenAFollowUpForAChangeMadeMeanwhile)
{
    // The held reply keeps the first save in flight, so what happens meanwhile can be tested.
    backend.on("PATCH", "/rest/v1/profiles", ScriptedReply::heldUntilReleased(ScriptedReply::oneRowChanged()));
    signIn();
    test::waitUntil([&] { return backend.heldReplyCount() == 1; }, 5000);
    ASSERT_TRUE(sync.isSaving());

    sync.applicationBecameActive();
    sync.applicationBecameActive();
    changeSystemZone(QStringLiteral("America/Los_Angeles"));
    QCoreApplication::processEvents();
    EXPECT_EQ(savedZones().size(), 1) << "no second save while one runs";

    // Scripted before the release, so the follow-up save finds an answer ready.
    backend.on("PATCH", "/rest/v1/profiles", ScriptedReply::oneRowChanged());
    backend.releaseHeldReplies();
    settle(2);
    EXPECT_EQ(savedZones(), (QStringList{QStringLiteral("Europe/Berlin"), QStringLiteral("America/Los_Angeles")}));
    ASSERT_TRUE(sync.lastWritten());
    EXPECT_EQ(sync.lastWritten()->second, QStringLiteral("America/Los_Angeles"));
}

TEST_F(TimeZoneSyncTest, AFailedSaveIsLoggedAndTheNextActivationTriesAgain)
{
    backend.on("PATCH", "/rest/v1/profiles", ScriptedReply::nginxUnavailable());
    LogCapture log;
    signIn();
    test::waitUntil([&] { return savedZones().size() == 1 && !sync.isSaving(); }, 5000);
    // A failed save is not remembered. Otherwise the next activation would take Europe/Berlin as
    // written and skip it.
    EXPECT_FALSE(sync.lastWritten());
    EXPECT_TRUE(log.contains(QStringLiteral("⚠️ [TimeZoneSync] Couldn't save the time zone: "))) << log.lines().join(u"\n").toStdString();

    backend.on("PATCH", "/rest/v1/profiles", ScriptedReply::oneRowChanged());
    sync.applicationBecameActive();
    settle(2);
    EXPECT_EQ(savedZones().size(), 2);
    EXPECT_TRUE(sync.lastWritten());
}

TEST_F(TimeZoneSyncTest, SigningOutAndInAgainWritesAgainAndSignedOutWritesNothing)
{
    backend.on("PATCH", "/rest/v1/profiles", ScriptedReply::oneRowChanged());
    sync.applicationBecameActive();
    QCoreApplication::processEvents();
    EXPECT_TRUE(backend.requestsTo("PATCH", "/rest/v1/profiles").isEmpty());

    signIn();
    settle(1);
    ASSERT_TRUE(sync.lastWritten());
    // Signing out forgets the written zone; without that, the same user signing in again would be
    // skipped.
    service.publishSignedOut();
    EXPECT_FALSE(sync.lastWritten());
    sync.applicationBecameActive();
    QCoreApplication::processEvents();
    EXPECT_EQ(savedZones().size(), 1) << "nothing is written while signed out";

    signIn(); // forgets the requests so far
    settle(1);
    EXPECT_EQ(savedZones(), QStringList{QStringLiteral("Europe/Berlin")}) << "signing in again as the same user saves again";
}

} // namespace
} // namespace quorvel::test
