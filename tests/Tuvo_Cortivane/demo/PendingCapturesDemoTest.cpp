/*
 * Tests the seeding itself, without launching the app: which captures are made, with what owner,
 * status and times, and when seeding must not happen. A queue is built from launch arguments, then
 * seedIfRequested adds three captures at once and two more after the service publishes a signed-in
 * user. A fixed start time makes each recording and retry time exact. The refusals are checked on
 * both levels, the switch in seedIfRequested and the store's place in seedBatch.
 */
#include "GatewayTestFixture.h"

#include "AppCaptureUploadQueue.h"
#include "PendingCapturesDemo.h"
#include "capture/PendingCaptureStore.h"
#include "PrivateTempPath.h"
#include "TaskRunner.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QScreen>
#include <QtGui/QWindow>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

const QStringList demoLaunch{u"tuvo-cortivane"_s, u"--demo-pending-captures"_s};

// The demonstration's store is made in the temporary folder and goes with this test's own.
class PendingCapturesDemoTest : public test::GatewayTest
{
protected:
    QString working() const { return QDir(folder.path()).filePath(u"Quorvel"_s); }
    test::PrivateTempPath temporary;
    // Declared after temporary, so it is created later and removed earlier: members are destroyed
    // in reverse order.
    QTemporaryDir folder;
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
};

TEST_F(PendingCapturesDemoTest, ThreeOwnerlessCapturesAtOnceAndTheAccountsTwoAtItsFirstSignIn)
{
    AppCaptureUploadQueue app(service, demoLaunch, {}, working());
    PendingCaptureStore &store = app.queue().store();
    // The placeholders are written in a folder of their own under the temporary folder and moved from there.
    const auto seedingFolders = [] {
        return QDir::temp().entryList({u"quorvel-demo-pending-seed-*"_s}, QDir::Dirs | QDir::NoDotAndDotDot);
    };
    // Compared with a listing taken afterwards, so folders that were already there do not disturb
    // the check.
    const QStringList before = seedingFolders();
    PendingCapturesDemo::seedIfRequested(demoLaunch, app.queue(), service, now);
    ASSERT_TRUE(waitUntil([&] { return store.all().size() == 3; }));
    EXPECT_EQ(seedingFolders(), before) << "seeding leaves nothing behind";
    QList<PendingCapture> seeded = store.all();
    ASSERT_EQ(seeded.size(), 3);
    for (const PendingCapture &capture : seeded) {
        EXPECT_EQ(capture.userId, std::nullopt);
        QFile audio(store.audioPath(capture));
        ASSERT_TRUE(audio.open(QIODevice::ReadOnly));
        EXPECT_EQ(audio.readAll(), QByteArray("demo audio placeholder"));
    }
    // Oldest recording first.
    EXPECT_EQ(seeded[0].status, PendingCapture::Status::unrecoverable(u"Can't be recovered."_s));
    // 190000 seconds are 2 days, 4 hours, 46 minutes and 40 seconds before the start, which puts
    // this capture first in the list.
    EXPECT_EQ(seeded[0].recordedAt, now.addSecs(-190000));
    EXPECT_EQ(seeded[1].status, PendingCapture::Status::awaitingConfirmation());
    EXPECT_EQ(seeded[1].kind, PendingCapture::Kind::meeting);
    EXPECT_EQ(seeded[1].placeholderContent, u"🎙️ Processing meeting recording…"_s);
    EXPECT_EQ(seeded[2].durationSeconds, 48);
    EXPECT_EQ(seeded[2].placeholderContent, u"🎤 Processing voice note..."_s);

    service.publishSignedIn(
        BackendSession::fromJson(test::gatewaySessionJson("access-1", "refresh-1", 2000000000), QDateTime::currentDateTimeUtc()).user);
    ASSERT_TRUE(waitUntil([&] { return store.all().size() == 5; }));
    seeded = store.all();
    // Picks a capture by its length, so the test does not depend on where the two new ones are
    // sorted in: 10625 s (2:57:05) is the meeting and 252 s (4:12) the note.
    const auto lasting = [&](double seconds) {
        return *std::find_if(seeded.begin(), seeded.end(), [&](const PendingCapture &c) { return c.durationSeconds == seconds; });
    };
    const PendingCapture meeting = lasting(10625);
    const PendingCapture note = lasting(252);
    EXPECT_EQ(meeting.userId, service.currentUserId());
    EXPECT_EQ(meeting.attempts, 2);
    EXPECT_EQ(meeting.lastErrorIsConnectivity, true);
    EXPECT_EQ(meeting.nextAttemptAt, now.addSecs(300)) << "the times are the demo's start, not the sign-in";
    EXPECT_EQ(note.userId, service.currentUserId());
    EXPECT_EQ(note.attempts, 1);
    EXPECT_EQ(note.lastError, u"The server returned an error (503)."_s);
    EXPECT_EQ(note.nextAttemptAt, now.addSecs(60));
    // Sends the sign-in signal again by hand for the same account. Seeding that ran on each signal
    // would bring the store to seven.
    Q_EMIT service.currentUserIdChanged(service.currentUserId());
    EXPECT_EQ(store.all().size(), 5) << "a later sign-in seeds nothing more";
}

TEST_F(PendingCapturesDemoTest, NothingWithoutTheSwitchAndNothingIntoAStoreOutsideTheTemporaryFolder)
{
    AppCaptureUploadQueue app(service, demoLaunch, {}, working());
    // The longer argument only begins with the switch's name; the match is on the whole argument.
    PendingCapturesDemo::seedIfRequested({u"tuvo-cortivane"_s, u"--demo-pending-captures-x"_s}, app.queue(), service, now);
    EXPECT_TRUE(app.queue().store().all().isEmpty());

    // A queue over the real pending folder: the switch alone must not fill it.
    AppCaptureUploadQueue real(service, {u"tuvo-cortivane"_s}, {}, working());
    QTemporaryDir elsewhere;
    const QByteArray previous = qgetenv("TMPDIR");
    // The working folder lies under the usual temporary folder, so its store would pass as a
    // temporary one. Moving TMPDIR elsewhere puts the same store outside it.
    qputenv("TMPDIR", elsewhere.path().toUtf8());
    EXPECT_EQ(test::runTask(PendingCapturesDemo::seedBatch(&real.queue(), PendingCapturesDemo::ownerlessFixtures(now))), 0);
    qputenv("TMPDIR", previous);
    // qgetenv gives an empty value for a variable that was not set, so an empty one is removed and
    // not left behind as set.
    if (previous.isEmpty())
        qunsetenv("TMPDIR");
    EXPECT_TRUE(real.queue().store().all().isEmpty());
}

TEST(PendingCapturesDemoWindowTest, TheWindowGrowsToItsScreenLessFortyAtMostSixteenHundredKeepingItsWidth)
{
    QWindow window;
    window.setGeometry(10, 20, 500, 300);
    PendingCapturesDemo::growForTheList(&window);
    EXPECT_EQ(window.width(), 500);
    // A screen 1080 high gives 1040, while one 2160 high is held at 1600.
    EXPECT_EQ(window.height(), std::min(window.screen()->geometry().height() - 40, 1600));
    // A null window must be accepted without a crash.
    PendingCapturesDemo::growForTheList(nullptr);
}

} // namespace
