// The pending-captures demonstration: the app launched with its switch fills a store of its own and keeps
// running; its five fixtures in the list as a signed-in account sees them.
#include "ProbeRunHelpers.h"
#include "GatewayTestFixture.h"
#include "BackendDouble.h"
#include "StoredSession.h"
#include "TestOutput.h"

#include "AppCaptureUploadQueue.h"
#include "PendingCapturesDemo.h"
#include "PendingCapturesModel.h"
#include "capture/PendingCaptureStore.h"

#include "../notes/NoteViewHost.h"
#include "EventWait.h"
#include "PrivateTempPath.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Checks the pending-captures demonstration at two levels. Two tests launch the app and look at
// its output, its folders and a picture; the third builds the queue, the seeding, the model and
// this QML host inside the test process, where each row can be found and measured. Seeding has two
// stages, three captures without an owner at once and two more when an account signs in, so a
// signed-out run shows three and a signed-in one five. Both stages finish some time after the call
// or launch that causes them, which is why the tests wait for output, a file or a count before
// they look further.
const QByteArray pendingListHost = R"(
import TuvoCortivane
import TuvoCortivane.Recorder
import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: win
    width: 520
    height: 520
    visible: true
    required property PendingCapturesModel captures
    PendingCapturesSection {
        x: 12; y: 12
        width: win.width - 24
        captures: win.captures
    }
}
)";

// The base class supplies the service and the clock that the in-process test hands to the queue
// and the model. The two launch tests work on a separate process and use neither.
class PendingCapturesDemoRunTest : public GatewayTest
{
};

TEST_F(PendingCapturesDemoRunTest, TheDemonstrationSeedsItsOwnTemporaryStoreAndKeepsRunning)
{
    AppLaunch launch(AppLaunch::Display::Offscreen);
    ASSERT_TRUE(launch.start({u"--demo-pending-captures"_s})) << launch.problem().toStdString();
    // Stops before the end of the store's name, which differs from run to run.
    const QString seeded = u"⬆️ [PendingCapturesDemo] seeded 3 fixture captures into quorvel-demo-pending-"_s;
    // The wait also ends when the app dies, so a crash is reported at once and not after the full
    // 120000 ms. The assertion after it tells the two outcomes apart.
    ASSERT_TRUE(test::waitUntil([&] { return launch.output().contains(seeded) || launch.app().state() == QProcess::NotRunning; },
                          120000))
        << launch.output().toStdString();
    ASSERT_TRUE(launch.output().contains(seeded)) << launch.output().toStdString();
    EXPECT_EQ(launch.app().state(), QProcess::Running) << "a demonstration leaves the app running";
    EXPECT_FALSE(launch.output().contains(u"FAILED"_s)) << launch.output().toStdString();

    // The store is a fresh one in the run's temporary folder; the account's own pending folder is untouched.
    const QStringList stores = QDir(launch.homeFile(u"tmp"_s)).entryList({u"quorvel-demo-pending-*"_s}, QDir::Dirs);
    // The wildcard above would also accept a folder named quorvel-demo-pending-seed-…, in which
    // placeholders are prepared. Asking for exactly 36 hexadecimal digits and dashes leaves only
    // the store itself, named by a UUID without braces.
    const QStringList demoStores = stores.filter(QRegularExpression(u"^quorvel-demo-pending-[0-9a-f-]{36}$"_s));
    ASSERT_EQ(demoStores.size(), 1) << stores.join(u", "_s).toStdString();
    const QStringList stored = filesUnder(launch.homeFile(u"tmp/"_s + demoStores.first()));
    // Only the audio files are counted, one for each capture, since the store may hold other files
    // beside them.
    EXPECT_EQ(stored.filter(QRegularExpression(u"\\.m4a$"_s)).size(), 3) << stored.join(u", "_s).toStdString();
    EXPECT_TRUE(filesUnder(launch.dataFolder() + u"/pending"_s).isEmpty());
    EXPECT_FALSE(QDir(launch.dataFolder() + u"/snapshots"_s).exists()) << "a demonstration writes no report";
    launch.stop();
}

TEST_F(PendingCapturesDemoRunTest, TheAppSignedInSeedsBothBatchesAndPicturesTheNotesListWithThem)
{
    const char *const userId = "4f1c2d3e-0000-4000-8000-00000000de70";
    BackendDouble signedIn;
    signedIn.on("GET", "/auth/v1/user", ScriptedReply::json(200, {{"id", userId}, {"email", "demo@example.test"}}));
    // An empty list of notes leaves the pending captures as the only rows to picture.
    signedIn.on("GET", "/rest/v1/journal_entries", ScriptedReply::json(200, nlohmann::ordered_json::array()));
    AppLaunch launch(AppLaunch::Display::Offscreen);
    launch.useBackend(signedIn.url(), storedSession(userId));
    // A user past the first-run questions: their sheets would cover the list.
    QDir().mkpath(launch.homeFile(u"xdg_config_home/Quorvel"_s));
    QFile preferences(launch.homeFile(u"xdg_config_home/Quorvel/preferences.conf"_s));
    ASSERT_TRUE(preferences.open(QIODevice::WriteOnly));
    preferences.write("[General]\nanalytics_consent_granted=false\nmac.analyticsConsent.answered=true\n"
                      "dictation.axSetupDismissed=true\nmacRecordingLanguageAsked=true\n");
    preferences.close();
    // The random id belongs to no note, as the backend answers each request for entries with an
    // empty array.
    ASSERT_TRUE(launch.start({u"--demo-pending-captures"_s, u"--open-entry"_s, QUuid::createUuid().toString(QUuid::WithoutBraces),
                              u"--snapshot"_s, u"pending-captures-demo-app"_s, u"--snapshot-delay"_s, u"6"_s}))
        << launch.problem().toStdString();
    const QString picture = launch.snapshot(u"pending-captures-demo-app.png"_s);
    // The picture's file is the sign that the run got far enough; as above, an app that quits ends
    // the wait early.
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(picture) || launch.app().state() == QProcess::NotRunning; }, 120000))
        << launch.output().toStdString();
    ASSERT_TRUE(QFile::exists(picture)) << launch.output().toStdString();
    EXPECT_TRUE(launch.output().contains(u"⬆️ [PendingCapturesDemo] seeded 3 fixture captures into "_s));
    // The second batch depends on the sign-in, so this line also shows that the stored session was
    // accepted.
    EXPECT_TRUE(launch.output().contains(u"⬆️ [PendingCapturesDemo] seeded 2 fixture captures into "_s)) << launch.output().toStdString();
    EXPECT_EQ(launch.app().state(), QProcess::Running);
    // Kept beside the other test pictures, for a person to look at.
    const QString output = testOutputFolder();
    // QFile::copy does not overwrite, so a picture from an earlier run has to go first or it would
    // stay.
    QFile::remove(output + u"/pending-captures-demo-app.png"_s);
    QFile::copy(picture, output + u"/pending-captures-demo-app.png"_s);
    launch.stop();
}

TEST_F(PendingCapturesDemoRunTest, TheListShowsAllFiveFixturesOnceTheAccountSignsIn)
{
    const QStringList demoLaunch{u"tuvo-cortivane"_s, u"--demo-pending-captures"_s};
    // The demonstration's store is made in the temporary folder and goes with this test's own.
    const PrivateTempPath temporary;
    QTemporaryDir working;
    // The queue and seedIfRequested get the same arguments: with the switch the queue opens the
    // demonstration's temporary store, and the seeding fills that store.
    AppCaptureUploadQueue app(service, demoLaunch, {}, working.filePath(u"Quorvel"_s));
    PendingCapturesDemo::seedIfRequested(demoLaunch, app.queue(), service, clock.now());
    // Comes after seedIfRequested, which by then is waiting for an account; the sign-in releases
    // the last two captures.
    service.publishSignedIn(
        BackendSession::fromJson(gatewaySessionJson("access-1", "refresh-1", 2000000000), QDateTime::currentDateTimeUtc()).user);
    ASSERT_TRUE(waitUntil([&] { return app.queue().store().all().size() == 5; }));

    PendingCapturesModel model(app.queue(), clock);
    // The model is waited for separately, because a store with five captures does not mean that
    // the model has listed them yet.
    ASSERT_TRUE(waitUntil([&] { return model.count() == 5; })) << model.count();
    QmlHarness harness;
    QTemporaryDir folder;
    // The host declares captures as a required property, so it must be set on the engine before
    // the QML is loaded; otherwise the window could not be created.
    harness.engine().setInitialProperties({{u"captures"_s, QVariant::fromValue(static_cast<QObject *>(&model))}});
    QQuickWindow *window = loadNoteViewHost(harness, folder, pendingListHost);
    ASSERT_NE(window, nullptr);
    QCoreApplication::processEvents();

    QStringList statuses;
    for (int row = 0; row < 5; ++row) {
        QQuickItem *item = findVisualItem(window, u"pendingRow%1"_s.arg(row));
        ASSERT_NE(item, nullptr) << row;
        EXPECT_TRUE(item->isVisible()) << row;
        // The row's lower edge is turned into window coordinates and compared with the window's
        // height, so a row that is visible to Qt but lies below the edge still fails.
        EXPECT_LE(item->mapToScene(QPointF(0, item->height())).y(), window->height()) << "row " << row << " is on screen";
        statuses.append(findVisualItem(item, u"pendingStatus"_s)->property("text").toString());
    }
    // Rows are numbered from 0, so a row 5 would be a sixth one.
    EXPECT_EQ(findVisualItem(window, u"pendingRow5"_s), nullptr);
    // The texts are looked for in any order; this test does not fix which row shows which status.
    EXPECT_TRUE(statuses.contains(u"Can't be recovered."_s)) << statuses.join(u" | "_s).toStdString();
    EXPECT_TRUE(statuses.contains(u"Recovered after the app quit."_s)) << statuses.join(u" | "_s).toStdString();
    EXPECT_TRUE(statuses.contains(u"Saved on this computer. Retrying when online."_s)) << statuses.join(u" | "_s).toStdString();
    EXPECT_TRUE(statuses.contains(u"Saved on this computer. Retrying soon."_s)) << statuses.join(u" | "_s).toStdString();
    EXPECT_FALSE(harness.saveGrab(u"pending-captures-demo"_s).isEmpty());

    // The notes pane at its narrowest: every row keeps its title readable and its buttons clear of the texts.
    window->setWidth(224);
    QCoreApplication::processEvents();
    for (int row = 0; row < 5; ++row) {
        QQuickItem *item = findVisualItem(window, u"pendingRow%1"_s.arg(row));
        QQuickItem *title = findVisualItem(item, u"pendingTitle"_s);
        QQuickItem *status = findVisualItem(item, u"pendingStatus"_s);
        QQuickItem *buttons = findVisualItem(item, u"pendingButtons"_s);
        ASSERT_TRUE(title && status && buttons) << row;
        EXPECT_GE(title->width(), 120) << "row " << row;
        // A shared parent means the buttons are stacked with the texts and do not sit in a column
        // beside them, where they would take width from the title.
        EXPECT_EQ(buttons->parentItem(), title->parentItem()) << "row " << row << ": the buttons go under the texts";
        EXPECT_TRUE(buttons->isVisible());
        EXPECT_GT(buttons->width(), 40) << "row " << row;
        EXPECT_GT(buttons->height(), 10) << "row " << row;
        // Everything is compared in scene coordinates, because each item's own rectangle starts at
        // its own origin. The union of title and status also covers the gap between them, so
        // buttons placed there would count as overlapping.
        const QRectF texts = title->mapRectToScene(title->boundingRect()).united(status->mapRectToScene(status->boundingRect()));
        const QRectF buttonsArea = buttons->mapRectToScene(buttons->boundingRect());
        EXPECT_FALSE(texts.intersects(buttonsArea)) << "row " << row;
        // Buttons wrapped under the texts must make the row taller; if the row kept its height
        // they would spill into the next one.
        EXPECT_TRUE(item->mapRectToScene(item->boundingRect()).contains(buttonsArea)) << "row " << row << ": the buttons stay in the row";
    }
    EXPECT_FALSE(harness.saveGrab(u"pending-captures-demo-narrow"_s).isEmpty());
}

} // namespace
} // namespace quorvel::test
