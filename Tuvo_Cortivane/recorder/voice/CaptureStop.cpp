// The capture coordinator's stop: end the engine, check the file, hand it to the upload queue.
#include "VoiceCaptureCoordinator.h"

#include "audio/AudioFileReader.h"
#include "capture/AudioContainerCheck.h"
#include "capture/PendingCaptureStore.h"
#include "onboarding/ModeUsageTracker.h"
#include "support/Clock.h"
#include "support/Logger.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace quorvel {

namespace {

// What the stop learns of a finished file, read off the UI thread.
struct FinishedFileFacts
{
    // The verdict decides whether the file is queued. A missing duration does not prevent that, as
    // the caller falls back on the running time it read before the stop.
    AudioContainerCheck::Verdict verdict = AudioContainerCheck::Verdict::empty;
    std::optional<double> duration;
};

// Works from the path alone and touches no coordinator state, so it can run on a worker thread.
FinishedFileFacts inspectFinishedFile(const QString &path)
{
    return {AudioContainerCheck::inspectFile(path), AudioFileReader::duration(path)};
}

// The path is taken by value, so the coroutine keeps its own copy while the worker reads the file.
QCoro::Task<FinishedFileFacts> inspectFinishedFileInBackground(QString path)
{
    QFuture<FinishedFileFacts> facts = QtConcurrent::run(inspectFinishedFile, path);
    FinishedFileFacts result = co_await std::move(facts);
    co_return result;
}

} // namespace

// The caller must pass a live coordinator, as self is used before any check. The capture kind
// chooses the stop, so it must still be that of the running capture.
QCoro::Task<> VoiceCaptureCoordinator::stopCapture(QPointer<VoiceCaptureCoordinator> self)
{
    // Cleared first: a second toggle while this stop runs must not take it for a start in flight.
    self->m_engineLive = false;
    if (self->m_captureKind.meeting) {
        // The context is handed over as a copy, because stopMeeting needs it after several waits.
        QCoro::Task<> stopping = stopMeeting(self, self->m_captureKind.context);
        co_await std::move(stopping);
    } else {
        QCoro::Task<> stopping = stopVoiceNote(self);
        co_await std::move(stopping);
    }
}

// For a capture that ended by itself: it is stopped and queued as usual, and only then is the
// reason shown, as an error.
QCoro::Task<> VoiceCaptureCoordinator::stopAfterCaptureGaveUp(QPointer<VoiceCaptureCoordinator> self, QString sentence)
{
    QCoro::Task<> stopping = self->stopCapture(self);
    co_await std::move(stopping);
    // A stop that failed has set its own error; a queued recording says why it ended.
    if (!self || self->m_phase.state != PhaseState::idle)
        co_return;
    // The successful stop has just hidden the panel, so it is shown again to carry the sentence.
    self->setPhase(Phase::error(sentence));
    self->showRecordingPanel();
}

// Copies what it needs into locals, then sets the uploading phase before it waits. From then on a
// toggle or a cancel returns without doing anything.
QCoro::Task<> VoiceCaptureCoordinator::stopVoiceNote(QPointer<VoiceCaptureCoordinator> self)
{
    const std::optional<QUuid> projectId = self->m_pendingProjectId;
    const std::optional<QUuid> themeId = self->m_pendingThemeId;
    const QUuid id = self->m_pendingVoiceEntryId.value_or(QUuid::createUuid());
    const QDateTime startedAt = self->m_captureStartedAt.value_or(self->m_clock.now());
    const double fallbackDuration = self->m_recorder.recordingDuration();
    self->setPhase(Phase::uploading());

    // The task returned by stopRecording is passed on unfinished. Its exception comes out where
    // finishAndCheck awaits it, so it is handled there.
    QCoro::Task<std::optional<CheckedFile>> finishing =
        finishAndCheck(self, self->m_recorder.stopRecording(), false);
    const std::optional<CheckedFile> checked = co_await std::move(finishing);
    // An empty result needs no handling: finishAndCheck has already set the error phase, or the
    // coordinator is gone.
    if (!self || !checked)
        co_return;
    const QString file = checked->path;

    // The length read from the file wins over the counter: with 12.3 s in the file and 12.5 s
    // counted, 12.3 is queued. The counter serves only when the file gives no length.
    PendingCapture capture(id, PendingCapture::Kind::voiceNote, QString(), checked->duration.value_or(fallbackDuration),
                           startedAt, projectId, themeId, voicePlaceholder, std::nullopt, std::nullopt,
                           PendingCapture::Origin::uploadFailed, PendingCapture::Status::waiting(), std::nullopt);
    QCoro::Task<bool> queueing = enqueueOrRescan(self, file, capture);
    if (!co_await std::move(queueing) || !self)
        co_return;
    // Announced only after the queue has accepted the recording, so the id never names a note that
    // failed to be queued.
    self->m_lastVoiceNoteEntryId = id;
    Q_EMIT self->lastVoiceNoteEntryIdChanged();
    self->m_pendingProjectId.reset();
    self->m_pendingThemeId.reset();
    self->m_pendingVoiceEntryId.reset();
    self->m_captureStartedAt.reset();
    self->setCaptureKind(CaptureKind::voiceNote());
    self->setPhase(Phase::idle());
    self->hideRecordingPanel();
    self->m_modes.markUsed(FourWaysMode::quickNote);
}

// Follows the same steps as stopVoiceNote, with the companion finished between the file check and
// the queueing. A file that fails the check never reaches the companion.
QCoro::Task<> VoiceCaptureCoordinator::stopMeeting(QPointer<VoiceCaptureCoordinator> self,
                                                   std::optional<MeetingCaptureContext> stopContext)
{
    const QDateTime startedAt = self->m_captureStartedAt.value_or(self->m_clock.now());
    // This copy of the shared pointer keeps the session alive through the waits below, even if the
    // coordinator lets go of its own.
    const std::shared_ptr<MeetingCompanionSession> session = self->m_companionSession;
    const double fallbackDuration = self->m_meetingEngine.recordingDuration();
    self->setPhase(Phase::uploading());

    QCoro::Task<std::optional<CheckedFile>> finishing = finishAndCheck(self, self->m_meetingEngine.stop(), true);
    const std::optional<CheckedFile> checked = co_await std::move(finishing);
    if (!self || !checked)
        co_return;
    const QString file = checked->path;

    // A meeting started without a context gets an empty one, so the metadata seed can be built
    // either way.
    const MeetingCaptureContext context = stopContext.value_or(MeetingCaptureContext{});
    const double duration = checked->duration.value_or(fallbackDuration);
    CompanionOutcome outcome;
    if (session) {
        QCoro::Task<CompanionOutcome> companionFinish = finishCompanion(session, context, duration);
        outcome = co_await std::move(companionFinish);
        if (!self)
            co_return;
    } else {
        // Without a companion the entry gets a new id, metadata from the context alone and no
        // image.
        outcome = {QUuid::createUuid(), context.metadataSeed(duration), std::nullopt};
    }

    // Stays empty if the seed cannot be written, and the capture is then queued without metadata.
    std::optional<Json> metadata;
    try {
        metadata = outcome.seed.anyJSON();
    } catch (const std::exception &error) {
        // A seed that cannot be written does not stop the recording from being kept.
        Logger(QStringLiteral("VoiceCaptureCoordinator"))
            .warning(u"⚠️", QStringLiteral("meeting queued without metadata: ") + QString::fromUtf8(error.what()));
    }
    // A meeting is queued with neither project nor theme, unlike a voice note.
    PendingCapture capture(outcome.id, PendingCapture::Kind::meeting, QString(), duration, startedAt, std::nullopt,
                           std::nullopt, meetingPlaceholder, std::move(metadata), outcome.firstImagePath,
                           PendingCapture::Origin::uploadFailed, PendingCapture::Status::waiting(), std::nullopt);
    QCoro::Task<bool> queueing = enqueueOrRescan(self, file, capture);
    if (!co_await std::move(queueing) || !self)
        co_return;
    // Reached only once the recording is queued. After a failed check or a failed queueing this
    // method leaves the companion as it is.
    self->dismissCompanion();
    self->m_captureStartedAt.reset();
    self->setCaptureKind(CaptureKind::voiceNote());
    self->setPhase(Phase::idle());
    self->hideRecordingPanel();
    self->m_modes.markUsed(FourWaysMode::meeting);
}

// Awaits the engine's stop, ends the activity, and judges the file. An empty result means the
// error phase is already set or the coordinator is gone, so callers simply return.
QCoro::Task<std::optional<VoiceCaptureCoordinator::CheckedFile>>
VoiceCaptureCoordinator::finishAndCheck(QPointer<VoiceCaptureCoordinator> self, QCoro::Task<QString> stopping,
                                        bool rescanOnStopFailure)
{
    QString file;
    try {
        file = co_await std::move(stopping);
    } catch (...) {
        // The stop may fail after the coordinator has been destroyed; then there is no phase to
        // set and nothing to rescan.
        if (self) {
            self->endActivity();
            self->setPhase(Phase::error(describe(std::current_exception())));
            // A meeting engine that failed may have left its file in the capture folder.
            if (rescanOnStopFailure)
                self->m_queue.rescanAfterFailedStop();
        }
        co_return std::nullopt;
    }
    if (!self)
        co_return std::nullopt;
    self->endActivity();
    const FinishedFileFacts facts = co_await inspectFinishedFileInBackground(file);
    if (!self)
        co_return std::nullopt;
    if (facts.verdict != AudioContainerCheck::Verdict::ok) {
        // Nothing is queued: the file stays where the engine left it. A file the disk cut is said to be
        // the full disk's doing, not an empty recording's.
        const QString refused = self->diskFullSentence();
        self->setPhase(Phase::error(refused.isEmpty() ? AudioContainerCheck::userMessage(facts.verdict) : refused));
        co_return std::nullopt;
    }
    // The duration can still be empty here, even with a good verdict.
    co_return CheckedFile{file, facts.duration};
}

// Returns true only if the queue took the recording. On false the error phase is already set,
// unless the coordinator is gone.
QCoro::Task<bool> VoiceCaptureCoordinator::enqueueOrRescan(QPointer<VoiceCaptureCoordinator> self, QString file,
                                                         PendingCapture capture)
{
    std::exception_ptr error;
    try {
        // Both arguments are moved away here, so the code below must not use them, even after a
        // failure.
        co_await self->m_queue.enqueue(std::move(file), std::move(capture));
    } catch (...) {
        error = std::current_exception();
    }
    // Success is returned before self is tested, because the recording is queued whether or not
    // the coordinator survived. The callers test self themselves afterwards.
    if (!error)
        co_return true;
    if (!self)
        co_return false;
    // A full disk is noted in the disk notice and worded by diskFullSentence; any other failure
    // keeps its own text after a fixed opening.
    if (PendingCaptureStoreError::isRefusedByDisk(error)) {
        self->m_diskNotice.refuse(RecordingDiskNotice::Recording::capture, RecordingDiskNotice::Refusal::record);
        self->setPhase(Phase::error(self->diskFullSentence()));
    } else {
        self->setPhase(Phase::error(QStringLiteral("Couldn't queue the recording: ") + describe(error)));
    }
    // The file is still in its capture folder: the rescan offers it again.
    self->m_queue.rescanAfterFailedStop();
    co_return false;
}

} // namespace quorvel
