/*
 * Drives one recording through the uploader twice, with a scripted offline failure at the first
 * insert, to check that progress survives on disk and the audio is sent only once. The first run
 * ends in retryLater; a second store over the same folder then reloads the record and a second
 * uploader finishes it. Both runs share one backend, so its counters add up over the two attempts.
 */
#include "UploadQueueProbeSections.h"

#include "UploadQueueProbeFixtures.h"
#include "UploadQueueProbeRecordings.h"

#include "capture/PendingCaptureStore.h"
#include "support/Clock.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

using namespace Qt::StringLiterals;

namespace quorvel::UploadQueueProbe {

// The folder is taken by value because the coroutine outlives the call expression; log and clock
// are only pointed to and must live until the task has finished.
QCoro::Task<> sectionA(QString folder, Log *log, Clock *clock)
{
    log->say(u"— A: uploader, insert fails once offline"_s);
    const QString pending = QDir(folder).filePath(u"pending"_s);
    const PendingCaptureStore store(pending);
    ProbeBackend backend(*clock);
    backend.insertFailures = {ProbeBackend::Failure::offline};

    const QString recording =
        writeFixtureAudio(QDir(folder).filePath(u"recordings/"_s + upperText(QUuid::createUuid()) + u".m4a"_s), false, 1.0);
    // The record that adopt returns is the one to run, since the one passed in does not name its
    // audio yet.
    const PendingCapture stored = co_await store.adopt(recording, makeVoiceCapture(clock->now(), userA()));

    log->check(!QFileInfo::exists(recording) && QFileInfo(store.audioPath(stored)).isFile(),
               u"adopt moved the 1 s m4a into the store"_s);

    PendingCaptureUploader uploader(store, backend, *clock);
    QCoro::Task<PendingCaptureUploader::Outcome> first = uploader.run(stored);
    const PendingCaptureUploader::Outcome outcome = co_await std::move(first);
    // retryAt is read only once the outcome is known to be retryLater; another outcome is logged
    // by name as a failed check.
    if (outcome.kind == PendingCaptureUploader::Outcome::Case::retryLater)
        log->check(outcome.retryAt > clock->now(), u"first attempt → retryLater"_s);
    else
        log->check(false, u"first attempt → expected retryLater, got "_s + toString(outcome.kind));

    // A relaunch: a new store over the same folder reads the record back from disk.
    const PendingCaptureStore fresh(pending);
    const QList<PendingCapture> reloaded = fresh.all();
    log->check(reloaded.size() == 1 && reloaded.first().id == stored.id, u"a fresh store (relaunch) still holds the record"_s);
    // first() needs a non-empty list, and the check above has already logged the missing record.
    if (reloaded.isEmpty())
        co_return;
    // This refers into reloaded, not into the store, so it can still supply the audio path after
    // the upload has removed the stored record.
    const PendingCapture &record = reloaded.first();
    log->check(record.uploadedPath.has_value() && !record.rowInserted && record.attempts == 1 && record.status.isWaiting(),
               u"progress persisted: audio uploaded, row not inserted, 1 attempt, waiting"_s);

    // At once, although the record's next attempt lies a minute ahead: waiting is the queue's business.
    PendingCaptureUploader resumed(fresh, backend, *clock);
    QCoro::Task<PendingCaptureUploader::Outcome> second = resumed.run(record);
    const PendingCaptureUploader::Outcome secondOutcome = co_await std::move(second);
    log->check(secondOutcome == PendingCaptureUploader::Outcome::uploaded(), u"second attempt from the fresh store → uploaded"_s);
    log->check(backend.uploads == 1,
               u"uploads == 1: no row inserted yet, so the retry sent only the insert, not the audio again (%1)"_s.arg(backend.uploads));
    // The backend counts an insert before it fails, hence 1 + 1 = 2. The first run stopped at the
    // insert, so only the second asked for a transcription.
    log->check(backend.inserts == 2 && backend.transcriptions == 1 && backend.transcriptionsWithoutRow == 0,
               u"inserts 2 (one failed), transcriptions 1, none for a missing row (%1, %2)"_s.arg(backend.inserts).arg(backend.transcriptions));
    log->check(fresh.all().isEmpty() && !QFileInfo::exists(fresh.audioPath(record)), u"record and audio gone once uploaded"_s);
}

} // namespace quorvel::UploadQueueProbe
