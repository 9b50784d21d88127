/*
 * Fills a demonstration upload queue with made-up captures, so that its list has waiting,
 * recovered and failed entries to show. With the switch present, one batch without an owner is
 * seeded at once and a second waits for a signed-in user id. Both go through the same coroutine,
 * which refuses a store outside the temporary folder, writes a small placeholder file per capture,
 * lets the store adopt it and finally publishes the store's contents to the queue. A timer also
 * enlarges the main window. The queue can disappear while the coroutine is suspended, so it is
 * held by a guarded pointer.
 */
#include "PendingCapturesDemo.h"

#include "ProbeFrame.h"
#include "CaptureUploadQueue.h"
#include "capture/PendingCaptureStore.h"
#include "UploadBackends.h"
#include "gateway/SupabaseService.h"
#include "DemoScratchFolders.h"
#include "MainWindowActivator.h"
#include "support/FireAndForget.h"
#include "support/UuidText.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUuid>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QWindow>


namespace quorvel::PendingCapturesDemo {

namespace {

const QString voicePlaceholder = QStringLiteral("🎤 Processing voice note...");
const QString meetingPlaceholder = QStringLiteral("🎙️ Processing meeting recording…");

// Each call makes a fresh id, so seeding again adds new captures. The placeholder text follows the
// kind.
PendingCapture fixture(PendingCapture::Kind kind, double seconds, QDateTime recordedAt, PendingCapture::Origin origin,
                       PendingCapture::Status status, std::optional<QUuid> owner)
{
    return PendingCapture(QUuid::createUuid(), kind, QString(), seconds, std::move(recordedAt), std::nullopt,
                          std::nullopt, kind == PendingCapture::Kind::meeting ? meetingPlaceholder : voicePlaceholder,
                          std::nullopt, std::nullopt, origin, std::move(status), owner);
}

// An exception_ptr does not expose its message, so the backend's offline error is rethrown and
// caught to read it. The fixture thus shows the same words as that error.
QString offlineDescription()
{
    try {
        std::rethrow_exception(OfflineCaptureUploadBackend::offlineError());
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
}

bool liesUnderTemporaryFolder(const QString &folder)
{
    const QString temporary = QDir(QDir::tempPath()).canonicalPath();
    const QString store = QFileInfo(folder).absoluteFilePath();
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // The added slash makes the match stop at a folder boundary: with /tmp as the temporary
    // folder, /tmp/store matches, while /tmpstore and /tmp itself do not.
    const auto under = [&](const QString &path) { return !path.isEmpty() && path.startsWith(temporary + u'/'); };
    // The canonical path is empty when the folder does not exist yet; the cleaned absolute path
    // still gives an answer then.
    return under(canonical) || under(QDir::cleanPath(store));
}

} // namespace

// The ages are spread over days: 1800 s is half an hour, 100000 s is a little over one day and
// 190000 s a little over two. The meeting's 964 s make 16 min 4 s.
QList<PendingCapture> ownerlessFixtures(const QDateTime &now)
{
    using K = PendingCapture::Kind;
    using O = PendingCapture::Origin;
    using S = PendingCapture::Status;
    return {
        fixture(K::voiceNote, 48, now.addSecs(-1800), O::uploadFailed, S::waiting(), std::nullopt),
        fixture(K::meeting, 964, now.addSecs(-100000), O::recovered, S::awaitingConfirmation(), std::nullopt),
        fixture(K::voiceNote, 41, now.addSecs(-190000), O::recovered, S::unrecoverable(QStringLiteral("Can't be recovered.")),
                std::nullopt),
    };
}

// Both captures wait for a retry but differ in the reason: the meeting failed twice for lack of a
// connection, the note once with a server error. Their next attempts lie 300 s and 60 s after
// `now`, so neither is due at that moment. The meeting's 10625 s make 2 h 57 min 5 s, a length
// that needs an hours field.
QList<PendingCapture> ownedFixtures(const QDateTime &now, const QUuid &owner)
{
    using K = PendingCapture::Kind;
    using O = PendingCapture::Origin;
    PendingCapture meeting = fixture(K::meeting, 10625, now.addSecs(-3600), O::uploadFailed, PendingCapture::Status::waiting(), owner);
    meeting.attempts = 2;
    meeting.lastError = offlineDescription();
    meeting.lastErrorIsConnectivity = true;
    meeting.nextAttemptAt = now.addSecs(300);
    PendingCapture note = fixture(K::voiceNote, 252, now.addSecs(-900), O::uploadFailed, PendingCapture::Status::waiting(), owner);
    note.attempts = 1;
    note.lastError = QStringLiteral("The server returned an error (503).");
    note.lastErrorIsConnectivity = false;
    note.nextAttemptAt = now.addSecs(60);
    return {meeting, note};
}

// The queue must be alive at the call, since it is used before the first test of the pointer. The
// fixtures are taken by value, so the list stays in the coroutine's frame across each wait.
QCoro::Task<int> seedBatch(QPointer<CaptureUploadQueue> queue, QList<PendingCapture> fixtures)
{
    PendingCaptureStore &store = queue->store();
    // The switch alone does not prove the queue is the demonstration's: never seed an account's real store.
    if (!liesUnderTemporaryFolder(store.directory())) {
        printProbeLine(QStringLiteral("⬆️ [PendingCapturesDemo] ") + failedLine(QStringLiteral("the upload queue is not the demonstration's")));
        co_return 0;
    }
    // The placeholders are moved into the store from a folder of the run's own: it goes when seeding ends, at the
    // quit when the quit comes first (a seed awaits the store's worker), and at the next start after a kill.
    const QString seeding = DemoScratchFolders::create(DemoScratchFolders::capturePending + QStringLiteral("seed-"));
    if (seeding.isEmpty()) {
        printProbeLine(QStringLiteral("⬆️ [PendingCapturesDemo] ") + failedLine(QStringLiteral("no folder for the placeholders")));
        co_return 0;
    }
    int seeded = 0;
    for (const PendingCapture &capture : fixtures) {
        // The store is the queue's: gone with it.
        if (!queue)
            break;
        const QString audio = QDir(seeding).filePath(lowerText(capture.id) + QStringLiteral(".m4a"));
        // A failure concerns one capture only: it is logged, the count stays as it was and the
        // loop goes on with the next.
        try {
            QFile file(audio);
            // 22 is the length of the text in bytes; a short or failed write returns another
            // number and is treated as an error.
            if (!file.open(QIODevice::WriteOnly) || file.write("demo audio placeholder") != 22)
                throw PendingCaptureStoreError(QStringLiteral("could not write the placeholder audio"));
            // Closing flushes the buffered bytes, so the file is complete before the store takes
            // it over.
            file.close();
            co_await store.adopt(audio, capture);
            ++seeded;
        } catch (const std::exception &error) {
            printProbeLine(QStringLiteral("⚠️ [PendingCapturesDemo] couldn't seed %1: %2").arg(lowerText(capture.id), QString::fromUtf8(error.what())));
        }
    }
    // Reached after an early break too, so the folder goes even when the queue has disappeared.
    DemoScratchFolders::remove(seeding);
    // The last adoption may have outlived the queue, and the store reference would then dangle:
    // neither may be touched below.
    if (!queue)
        co_return seeded;
    queue->publish(store.all());
    printProbeLine(QStringLiteral("⬆️ [PendingCapturesDemo] seeded %1 fixture captures into %2")
            .arg(fixtures.size())
            .arg(QFileInfo(store.directory()).fileName()));
    co_return seeded;
}

void growForTheList(QWindow *window)
{
    if (!window)
        return;
    // A window that has no screen yet is measured against the primary one.
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // A screen 1080 high gives 1040; one 2160 high would give 2120 and is held at 1600.
    window->resize(window->width(), std::min(screen->geometry().height() - 40, 1600));
    window->requestUpdate();
}

void seedIfRequested(const QStringList &arguments, CaptureUploadQueue &queue, SupabaseService &account, const QDateTime &now)
{
    if (!hasLaunchSwitch(arguments, QStringLiteral("--demo-pending-captures")))
        return;
    fireAndForget(seedBatch(&queue, ownerlessFixtures(now)), QStringLiteral("PendingCapturesDemo.seed"));
    // A taller window shows the whole list in one picture.
    QTimer::singleShot(std::chrono::milliseconds(2500), &account,
                       [] { growForTheList(MainWindowActivator::shared().mainWindow()); });
    // At once when an account is signed in, else at the first sign-in; signing out and in again seeds nothing
    // more. The subscription lives as long as the account service.
    auto *once = new QObject(&account);
    // The callback keeps a reference to the queue, which must therefore outlive the subscription.
    // It also keeps the `now` of the launch, so the ages count from there even when the sign-in
    // comes much later.
    account.subscribeCurrentUserId(once, [&queue, now, once, done = false](std::optional<QUuid> owner) mutable {
        if (!owner || done)
            return;
        // deleteLater takes effect only back in the event loop; until then the flag stops another
        // notification from seeding a second time.
        done = true;
        fireAndForget(seedBatch(&queue, ownedFixtures(now, *owner)), QStringLiteral("PendingCapturesDemo.seed"));
        once->deleteLater();
    });
}

} // namespace quorvel::PendingCapturesDemo
