/*
 * Takes one pending capture through upload, row insert and transcription request, then drops its
 * local record. Each run first asks the backend what it already holds for the capture's id and
 * skips the steps that are done. Progress is saved through the store between steps, so a later run
 * can resume from the record on disk. Errors from these steps end in one handler, which records
 * them in the capture and chooses between a timed retry and parking it.
 */
#include "capture/PendingCaptureUploader.h"

#include "capture/CaptureUploadFailure.h"
#include "capture/PendingCaptureStore.h"
#include "gateway/VoiceEntryUploadError.h"
#include "support/Clock.h"

#include <QtCore/QFileInfo>

using namespace Qt::StringLiterals;

namespace quorvel {

// The capture's id becomes the entry id, the same id run() passes to entryStatus, so a later run
// can find this row. The audioPath argument is the path the backend returned for the upload, not
// the local file.
PendingCaptureInsert PendingCaptureInsert::fromCapture(const PendingCapture &capture, QString audioPath)
{
    PendingCaptureInsert insert;
    insert.entryId = capture.id;
    insert.audioPath = std::move(audioPath);
    insert.durationSeconds = capture.durationSeconds;
    insert.recordedAt = capture.recordedAt;
    insert.sourceType = capture.kind == PendingCapture::Kind::meeting ? EntrySourceType::meeting : EntrySourceType::voice;
    insert.projectId = capture.projectId;
    insert.themeId = capture.themeId;
    insert.placeholderContent = capture.placeholderContent;
    insert.metadata = capture.metadata;
    insert.sourceImageURL = capture.sourceImageURL;
    insert.captureOrigin = capture.captureOrigin();
    return insert;
}

PendingCaptureUploader::PendingCaptureUploader(const PendingCaptureStore &store, CaptureUploadBackend &backend,
                                               const Clock &clock)
    : m_store(store)
    , m_backend(backend)
    , m_clock(clock)
{
}

QCoro::Task<PendingCaptureUploader::Outcome> PendingCaptureUploader::run(PendingCapture capture)
{
    PendingCapture c = std::move(capture);
    const QString audio = m_store.audioPath(c);
    if (c.audioFileName.isEmpty() || !QFileInfo(audio).isFile()) {
        // With transcription already requested there is nothing left to send, so the missing audio
        // is no failure and the record is simply cleared.
        if (c.transcriptionRequested) {
            m_store.remove(c.id);
            co_await m_store.settled();
            co_return Outcome::uploaded();
        }
        QCoro::Task<Outcome> parking =
            handleFailure(std::move(c), std::make_exception_ptr(VoiceEntryUploadError(VoiceEntryUploadErrorKind::fileMissing)));
        co_return co_await std::move(parking);
    }

    std::exception_ptr failure;
    try {
        QCoro::Task<std::optional<QString>> statusCall = m_backend.entryStatus(c.id);
        const std::optional<QString> status = co_await std::move(statusCall);
        bool finished = false;
        if (status) {
            c.rowInserted = true;
            // A row with status "pending" counts as finished even when the local flag is false, as
            // after a failed save. With another status and no flag, the run goes on to request
            // transcription without inserting a second row.
            finished = c.transcriptionRequested || *status == u"pending"_s || *status == u"completed"_s;
        } else if (c.rowInserted) {
            // The row is gone on the server (deleted elsewhere): send audio and row again.
            c.rowInserted = false;
            // Keeping the old path would skip the upload below and tie the new row to the deleted
            // row's audio.
            c.uploadedPath.reset();
            c.transcriptionRequested = false;
            co_await m_store.save(c);
        }

        if (!finished) {
            if (!c.uploadedPath) {
                QCoro::Task<QString> upload = m_backend.uploadAudio(audio, c.id);
                const QString uploaded = co_await std::move(upload);
                c.uploadedPath = uploaded;
                // A failed save here also lands in the outer catch, so the next step does not
                // start without its progress on disk.
                co_await m_store.save(c);
            }
            const QString path = *c.uploadedPath;

            if (!status) {
                PendingCaptureInsert insert = PendingCaptureInsert::fromCapture(c, path);
                QCoro::Task<> insertCall = m_backend.insertRow(std::move(insert));
                co_await std::move(insertCall);
                c.rowInserted = true;
                co_await m_store.save(c);
            }

            QCoro::Task<> transcription = m_backend.requestTranscription(path, c.id);
            co_await std::move(transcription);
            c.transcriptionRequested = true;
            try {
                co_await m_store.save(c);
            } catch (const std::exception &) {
                // The backend has everything; the record goes next anyway.
            }
        }
    } catch (...) {
        // The error is carried out of the handler because C++ does not allow co_await inside a
        // catch block.
        failure = std::current_exception();
    }

    if (failure) {
        QCoro::Task<Outcome> parking = handleFailure(std::move(c), failure);
        co_return co_await std::move(parking);
    }
    // This only queues the unlink; settled() then waits for it.
    m_store.remove(c.id);
    // Uploaded once the record is gone from the disk too.
    co_await m_store.settled();
    co_return Outcome::uploaded();
}

QCoro::Task<PendingCaptureUploader::Outcome> PendingCaptureUploader::handleFailure(PendingCapture c,
                                                                                   std::exception_ptr error) const
{
    c.lastError = CaptureUploadFailure::describe(error);
    c.lastErrorIsConnectivity = CaptureUploadFailure::isTransient(error);
    const CaptureUploadFailure failure = CaptureUploadFailure::classify(error);
    Outcome outcome;
    if (failure.kind == CaptureUploadFailure::Case::unrecoverable) {
        c.status = PendingCapture::Status::unrecoverable(failure.reason);
        // Parked captures carry no retry time, and this case leaves the attempt count as it was.
        c.nextAttemptAt.reset();
        outcome = Outcome::parked();
    } else if (failure.kind == CaptureUploadFailure::Case::refused) {
        // Still waiting, so the user's Retry starts it again; the queue holds it until then.
        c.attempts += 1;
        c.status = PendingCapture::Status::waiting();
        c.nextAttemptAt.reset();
        outcome = Outcome::parked();
    } else {
        c.attempts += 1;
        // The count is raised first, so the first failure uses delay(1). Seconds become whole
        // milliseconds: 2.5 gives 2500.
        const qint64 delayMs = qint64(UploadRetrySchedule::delay(c.attempts) * 1000);
        c.nextAttemptAt = m_clock.now().addMSecs(delayMs);
        c.status = PendingCapture::Status::waiting();
        outcome = Outcome::retryLater(*c.nextAttemptAt);
    }
    try {
        co_await m_store.save(c);
    } catch (const std::exception &) {
        // The outcome still carries the back-off, which the queue holds in memory.
    }
    co_return outcome;
}

QString toString(PendingCaptureUploader::Outcome::Case kind)
{
    switch (kind) {
    case PendingCaptureUploader::Outcome::Case::retryLater:
        return u"retryLater"_s;
    case PendingCaptureUploader::Outcome::Case::uploaded:
        return u"uploaded"_s;
    case PendingCaptureUploader::Outcome::Case::parked:
        return u"parked"_s;
    }
    // Reached only by a value outside the enum, which gives a null string.
    return {};
}

} // namespace quorvel
