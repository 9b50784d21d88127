/*
 * Puts an upload queue through two cases in which the server or the disk no longer holds what a
 * capture's record says. One store, one probe backend and one queue serve both cases, so the
 * second compares with counters the first has already raised. The scripted refusal leaves a
 * capture waiting, its row is then taken from the backend, and a Retry has to send it afresh. The
 * second capture is written straight into the store as delivered and loses its audio before the
 * queue is kicked. Results are read after the queue has gone idle.
 */
#include "UploadQueueProbeSections.h"

#include "UploadQueueProbeFixtures.h"
#include "UploadQueueProbeRecordings.h"

#include "capture/PendingCaptureStore.h"
#include "support/Clock.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

using namespace Qt::StringLiterals;

namespace quorvel::UploadQueueProbe {

QCoro::Task<> sectionI(QString folder, Log *log, Clock *clock)
{
    log->say(u"— I: the note deleted on another device"_s);
    PendingCaptureStore store(QDir(folder).filePath(u"pending"_s));
    ProbeBackend backend(*clock);
    // A single refusal is scripted; the checks after the Retry rely on the next request going
    // through.
    backend.transcriptionFailures = {ProbeBackend::Failure::refused};
    const std::unique_ptr<ProbeQueue> probe = makeQueue(store, backend, std::make_shared<Account>(Account{userA()}), *clock);
    CaptureUploadQueue &queue = probe->queue();
    Observed observed;
    queue.onUploaded = [&observed](const PendingCapture &capture) { observed.noteUploaded(capture); };

    const PendingCapture first = makeVoiceCapture(clock->now().addSecs(-300), userA());
    co_await queue.enqueue(writeVoiceRecording(folder), first);
    co_await waitUntilIdle(&queue, idleLimit, clock);

    const std::optional<PendingCapture> refused = store.find(first.id);
    // Audio and row must be recorded as sent before the row is removed, or the Retry would send
    // both anyway and the next check would prove nothing.
    log->check(refused && refused->uploadedPath && refused->rowInserted && refused->status.isWaiting(),
               u"a refused transcription: audio and row are on the server, the capture waits for a Retry"_s);

    // Deleted on another device.
    backend.rows.remove(first.id);
    // Taken after the first attempt, so the check asks for exactly one more of each: 1 upload and
    // 1 insert before must become 2 and 2.
    const qint64 uploadsBefore = backend.uploads;
    const qint64 insertsBefore = backend.inserts;
    queue.retry(first.id);
    // retry() is not awaited, so the store has to settle first; the wait for idle could otherwise
    // end before the attempt has begun.
    co_await queue.store().settled();
    co_await waitUntilIdle(&queue, idleLimit, clock);
    log->check(backend.uploads == uploadsBefore + 1 && backend.inserts == insertsBefore + 1,
               u"Retry finds no row: the audio and the row are sent again (uploads %1, inserts %2)"_s.arg(backend.uploads).arg(backend.inserts));
    log->check(backend.transcriptionsWithoutRow == 0, u"transcription is never requested for a missing row"_s);
    // The exact one-element list also fails if the refused first attempt had already reported the
    // capture as uploaded, or if it were reported twice.
    log->check(backend.rows.contains(first.id) && observed.uploaded == QList<QUuid>{first.id} && store.all().isEmpty(),
               u"…the note is back on the server, and only then does the local copy go"_s);

    const QString recording = writeVoiceRecording(folder);
    PendingCapture delivered = co_await store.adopt(recording, makeVoiceCapture(clock->now().addSecs(-200), userA()));
    delivered.uploadedPath = u"probe/delivered.m4a"_s;
    delivered.rowInserted = true;
    delivered.transcriptionRequested = true;
    // The record is saved while the audio still exists and the file goes afterwards, which leaves
    // a finished record pointing at nothing.
    co_await store.save(delivered);
    if (!QFile::remove(store.audioPath(delivered)))
        throw PendingCaptureStoreError(u"Couldn't remove a probe recording."_s);

    const qint64 transcriptionsBefore = backend.transcriptions;
    queue.kick();
    co_await waitUntilIdle(&queue, idleLimit, clock);
    // The queue's list is checked besides the store, because a capture gone from disk could still
    // be shown.
    const QList<PendingCapture> &listed = queue.items();
    const bool stillListed = std::any_of(listed.cbegin(), listed.cend(),
                                         [&delivered](const PendingCapture &item) { return item.id == delivered.id; });
    log->check(!store.find(delivered.id) && !stillListed && backend.transcriptions == transcriptionsBefore,
               u"a delivered capture whose audio is already gone just goes, nothing re-sent (29a)"_s);
}

} // namespace quorvel::UploadQueueProbe
