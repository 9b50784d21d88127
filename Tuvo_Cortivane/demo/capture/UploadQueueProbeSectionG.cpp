/*
 * Checks the offline backend used by the demo mode, first on a private queue and then, if the app
 * runs in that mode, on the app's own queue. In both, an attempt must leave the capture waiting
 * with its audio unsent. The second half passes three gates in order: demo mode on, a temporary
 * store, and a signed-in user. Only then is anything written to the shared store, and it is
 * removed again at the end. AppQueueSource supplies the app's side, so the section itself does not
 * reach for the singletons.
 */
#include "UploadQueueProbeSections.h"

#include "UploadQueueProbeFixtures.h"
#include "UploadQueueProbeRecordings.h"

#include "AppCaptureUploadQueue.h"
#include "ProbeFrame.h"
#include "capture/PendingCaptureStore.h"
#include "UploadBackends.h"
#include "gateway/SupabaseService.h"
#include "support/Clock.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

using namespace Qt::StringLiterals;

namespace quorvel::UploadQueueProbe {

namespace {

// Enough for this section's own store, which holds a single capture. An empty store gives nullopt,
// which fails the checks that use it.
std::optional<PendingCapture> firstRecord(const PendingCaptureStore &store)
{
    const QList<PendingCapture> records = store.all();
    return records.isEmpty() ? std::nullopt : std::optional<PendingCapture>(records.first());
}

// Inside the system's temporary folder, and named as the demo mode names its stores.
bool isDemoStore(const QString &directory)
{
    const QFileInfo folder(directory);
    // The added slash limits the match to entries inside the folder: with `/tmp`, a path under
    // `/tmp/` passes and one under `/tmpx/` does not.
    const QString temporary = QFileInfo(QDir::tempPath()).absoluteFilePath() + u'/';
    return folder.absoluteFilePath().startsWith(temporary) && folder.fileName().startsWith(u"quorvel-demo-pending-"_s);
}

} // namespace

// The switch is read at once, but the queue and the user are wrapped in functions. The shared
// objects are therefore not touched until the section calls them, which it does only after the
// demo mode check.
AppQueueSource AppQueueSource::system()
{
    return {hasLaunchSwitch(QCoreApplication::arguments(), u"--demo-pending-captures"_s),
            []() -> CaptureUploadQueue & { return AppCaptureUploadQueue::shared().queue(); },
            [] { return SupabaseService::shared().currentUserId(); }};
}

QCoro::Task<> sectionG(QString folder, Log *log, Clock *clock, AppQueueSource app)
{
    log->say(u"— G: demo backend"_s);
    PendingCaptureStore store(QDir(folder).filePath(u"pending"_s));
    OfflineCaptureUploadBackend demoBackend;
    const std::unique_ptr<ProbeQueue> probe = makeQueue(store, demoBackend, std::make_shared<Account>(Account{userA()}), *clock);
    CaptureUploadQueue &queue = probe->queue();

    const PendingCapture capture = makeVoiceCapture(clock->now(), userA());
    co_await queue.enqueue(writeVoiceRecording(folder), capture);
    co_await waitUntilIdle(&queue, idleLimit, clock);

    const std::optional<PendingCapture> tried = firstRecord(store);
    // The attempt is counted although no audio left the computer; the missing uploadedPath shows
    // the latter.
    log->check(tried && tried->status.isWaiting() && tried->attempts == 1 && !tried->uploadedPath,
               u"the offline backend: nothing sent, the capture waits"_s);

    queue.retry(capture.id);
    co_await queue.store().settled();
    co_await waitUntilIdle(&queue, idleLimit, clock);
    const std::optional<PendingCapture> retried = firstRecord(store);
    // More than 60 s is asked for because the first delay is about a minute; the second has to be
    // longer. The file check makes sure that a failed retry doesn't cost the user the audio.
    log->check(retried && retried->attempts == 2 && retried->status.isWaiting()
                   && retried->nextAttemptAt.value_or(QDateTime()) > clock->now().addSecs(60)
                   && QFileInfo(store.audioPath(*retried)).isFile(),
               u"Retry only re-schedules it (attempts 2, next in ~5 min, audio kept)"_s);

    if (!app.demoMode) {
        log->skip(u"app queue in demo mode — run with --demo-pending-captures too"_s);
        co_return;
    }
    CaptureUploadQueue &shared = app.queue();
    PendingCaptureStore &sharedStore = shared.store();
    const bool temporaryStore = isDemoStore(sharedStore.directory());
    log->check(temporaryStore, u"demo mode: the app's queue uses a temp store (%1)"_s.arg(QFileInfo(sharedStore.directory()).fileName()));
    // Anything else may be the user's real pending folder: nothing of the probe goes there.
    if (!temporaryStore)
        co_return;
    // The capture below needs an owner that matches the app's account, so without a user there is
    // nothing to retry.
    const std::optional<QUuid> signedIn = app.signedInUser();
    if (!signedIn) {
        log->skip(u"demo-mode Retry — nobody is signed in in this build"_s);
        co_return;
    }

    // Adopted instead of enqueued, because enqueue() would start an attempt by itself and the
    // count of 1 below is meant to come from the Retry alone.
    const PendingCapture demo = co_await sharedStore.adopt(writeVoiceRecording(folder), makeVoiceCapture(clock->now(), signedIn));
    shared.publish(sharedStore.all());
    shared.retry(demo.id);
    co_await waitUntilIdle(&shared, idleLimit, clock);

    const std::optional<PendingCapture> record = sharedStore.find(demo.id);
    // Falls back to an empty string when there is no record or no error, so the check fails and
    // the message prints "no error".
    const QString lastError = record && record->lastError ? *record->lastError : QString();
    log->check(record && record->attempts == 1 && record->status.isWaiting() && !record->uploadedPath && !lastError.isEmpty(),
               u"demo mode: Retry on the app's queue re-schedules, nothing sent (%1)"_s.arg(lastError.isEmpty() ? u"no error"_s : lastError));

    // The app's queue lives on after the section, so the probe's capture is taken out of both its
    // store and its list, and the store is left to settle before returning.
    sharedStore.remove(demo.id);
    shared.publish(sharedStore.all());
    co_await sharedStore.settled();
}

} // namespace quorvel::UploadQueueProbe
