// The capture coordinator's entry points and the start of a capture.
#include "VoiceCaptureCoordinator.h"

#include "CaptureSurfaces.h"
#include "EngineError.h"
#include "capture/RecordingConsentGate.h"
#include "dictation/DictationCoordinator.h"
#include "meetings/NotetakerSettingsStore.h"
#include "support/AsyncSettle.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"

namespace quorvel {

namespace {

const QString coordinatorTag = QStringLiteral("VoiceCaptureCoordinator");

} // namespace

// While a capture runs or uploads, both kinds of request end in toggleVoiceNote, which stops the
// first and ignores the second. From idle or error a voice note starts at once, but a meeting must
// pass the consent gate first.
void VoiceCaptureCoordinator::toggleCapture(bool voiceNote)
{
    switch (m_phase.state) {
    case PhaseState::recording:
    case PhaseState::uploading:
        // Either hot key stops a running capture of either kind.
        toggleVoiceNote(std::nullopt, std::nullopt);
        return;
    case PhaseState::idle:
    case PhaseState::error:
        break;
    }
    if (voiceNote) {
        toggleVoiceNote(std::nullopt, std::nullopt);
        return;
    }
    // The callback does nothing if the coordinator is gone when the gate runs it. startMeeting
    // checks the phase again, since another capture may have begun in between.
    QPointer<VoiceCaptureCoordinator> self(this);
    m_consent.gate([self] {
        if (self)
            self->startMeeting(std::nullopt);
    });
}

// One call both starts and stops: recording stops whichever kind is running, uploading ignores the
// call, and idle or error starts a voice note. The two ids matter only for a start.
void VoiceCaptureCoordinator::toggleVoiceNote(std::optional<QUuid> projectId, std::optional<QUuid> themeId)
{
    switch (m_phase.state) {
    case PhaseState::uploading:
        return;
    case PhaseState::recording:
        // runStart sets this flag once the engine has really started, so it tells a recording that
        // has audio from one that only shows the recording phase.
        if (m_engineLive)
            fireAndForget(stopCapture(QPointer<VoiceCaptureCoordinator>(this)), coordinatorTag);
        else
            // Stopped before the engine runs: nothing worth keeping was recorded.
            cancelCapture();
        return;
    case PhaseState::idle:
    case PhaseState::error:
        break;
    }
    if (dictationBusy())
        return;
    m_pendingProjectId = projectId;
    // A theme is kept only together with a project: no project and theme T leaves both empty.
    m_pendingThemeId = projectId ? themeId : std::nullopt;
    closeCompanion();
    startVoiceNote();
}

// True means only that beginMeeting was launched. The meeting can still give way to a capture
// started while the primer was open.
bool VoiceCaptureCoordinator::startMeeting(std::optional<MeetingCaptureContext> context)
{
    if (m_phase.state == PhaseState::recording || m_phase.state == PhaseState::uploading) {
        surfaces().beep();
        return false;
    }
    if (dictationBusy())
        return false;
    // A voice note whose stop failed leaves its ids behind, so they are dropped here.
    m_pendingProjectId.reset();
    m_pendingThemeId.reset();
    closeCompanion();
    fireAndForget(beginMeeting(QPointer<VoiceCaptureCoordinator>(this), std::move(context)), coordinatorTag);
    return true;
}

// Beeps when it answers true, so call it only where a start is about to be refused.
bool VoiceCaptureCoordinator::dictationBusy()
{
    if (!DictationCoordinator::isBusy(m_dictation.phase()))
        return false;
    surfaces().beep();
    return true;
}

// Shows the recording phase before the engine runs; m_engineLive stays false for that gap. The
// generation must go up before chainStart, which copies it into the new start.
void VoiceCaptureCoordinator::startVoiceNote()
{
    ++m_startGeneration;
    m_engineLive = false;
    // The id is fixed at the start, and stopVoiceNote queues the recording under it.
    m_pendingVoiceEntryId = QUuid::createUuid();
    m_captureStartedAt = m_clock.now();
    setCaptureKind(CaptureKind::voiceNote());
    setPhase(Phase::recording());
    beginActivity();
    showRecordingPanel();
    chainStart(false);
}

// The coordinator can be destroyed while the primer is open, so self is tested after that wait.
// State is touched only after the phase is checked a second time.
QCoro::Task<> VoiceCaptureCoordinator::beginMeeting(QPointer<VoiceCaptureCoordinator> self,
                                                    std::optional<MeetingCaptureContext> context)
{
    co_await self->showSystemAudioPrimer();
    if (!self)
        co_return;
    // The primer does not hold the desktop: a capture started while it was open wins.
    if (self->m_phase.state == PhaseState::recording || self->m_phase.state == PhaseState::uploading) {
        self->surfaces().beep();
        co_return;
    }
    ++self->m_startGeneration;
    self->m_engineLive = false;
    self->m_captureStartedAt = self->m_clock.now();
    self->setCaptureKind(CaptureKind::meetingWith(std::move(context)));
    self->setPhase(Phase::recording());
    self->beginActivity();
    self->showRecordingPanel();
    // Made whether or not the companion opens by itself, because stopMeeting takes the entry id,
    // metadata and image from it. Without a factory it is null, and stopMeeting builds those
    // values itself.
    self->m_companionSession = self->m_makeCompanionSession ? self->m_makeCompanionSession() : nullptr;
    if (self->m_notetaker.companionOpensAutomatically())
        self->showCompanion();
    self->chainStart(true);
}

// Links starts into a queue: each one waits for the settlement of the one before. If A is
// cancelled while starting and B follows, B waits until A has ended its engine, then makes its own
// call.
void VoiceCaptureCoordinator::chainStart(bool meeting)
{
    std::shared_ptr<Settlement<bool>> previous = std::move(m_startTask);
    auto done = std::make_shared<Settlement<bool>>();
    m_startTask = done;
    fireAndForget(runStart(QPointer<VoiceCaptureCoordinator>(this), std::move(previous), done, m_startGeneration, meeting),
                  coordinatorTag);
}

// Every path out must settle done, failures included, or the next start in the chain would wait
// forever.
QCoro::Task<> VoiceCaptureCoordinator::runStart(QPointer<VoiceCaptureCoordinator> self,
                                                std::shared_ptr<Settlement<bool>> previous,
                                                std::shared_ptr<Settlement<bool>> done, quint64 generation, bool meeting)
{
    // A stale start finishes (and ends its engine) before a newer one calls the same engine.
    if (previous)
        co_await Settlement<bool>::result(previous);
    if (!self) {
        done->succeed(true);
        co_return;
    }
    // Guarded apart from self, so that a start whose coordinator is gone can still end the
    // recorder or engine it started.
    QPointer<MacVoiceRecorder> recorder(&self->m_recorder);
    QPointer<MeetingCaptureEngine> engine(&self->m_meetingEngine);
    std::exception_ptr failure;
    try {
        if (meeting) {
            QCoro::Task<> starting = engine->start();
            co_await std::move(starting);
        } else {
            QCoro::Task<> starting = recorder->startRecording();
            co_await std::move(starting);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The phase alone is not enough. If start 4 is cancelled and start 5 follows, the phase is
    // recording again, but 4 no longer matches 5 and the older start ends its engine.
    const bool current = self && self->m_startGeneration == generation && self->m_phase.state == PhaseState::recording;
    if (!failure) {
        if (current) {
            self->m_engineLive = true;
            if (meeting)
                self->startMeetingWatches(generation);
        } else if (meeting) {
            // Cancelled, stopped or superseded while starting: no orphan recording may keep running.
            if (engine)
                engine->cancel();
        } else if (recorder) {
            recorder->cancelRecording();
        }
    } else if (current) {
        // Only the current start reports its failure; an outdated one would overwrite the phase of
        // whatever the user did next.
        self->handleStartFailure(failure);
    }
    done->succeed(true);
}

// Ends the activity and the companion for any failure, then picks the outcome by error kind.
// Denied system audio goes back to idle with an alert and no panel; the rest go to the error
// phase.
void VoiceCaptureCoordinator::handleStartFailure(std::exception_ptr error)
{
    m_engineLive = false;
    endActivity();
    closeCompanion();
    std::optional<EngineErrorKind> engineKind;
    try {
        // Rethrown only to learn its type. Anything but an EngineError leaves engineKind empty and
        // gets its text from describe.
        std::rethrow_exception(error);
    } catch (const EngineError &engineError) {
        engineKind = engineError.kind();
    } catch (...) {
    }
    if (engineKind == EngineErrorKind::systemAudioPermissionDenied) {
        setCaptureKind(CaptureKind::voiceNote());
        setPhase(Phase::idle());
        hideRecordingPanel();
        surfaces().showNoSystemAudioAlert();
        return;
    }
    // The recorder's own refusal already carries the microphone sentence; the engine's says it the same way.
    if (engineKind == EngineErrorKind::microphonePermissionDenied) {
        setPhase(Phase::error(RecorderError::permissionDenied().sentence()));
        watchErrorCause(error);
        return;
    }
    setPhase(Phase::error(describe(error)));
    watchErrorCause(error);
}

// The pointer must not be null, since rethrowing a null one is undefined. Exceptions outside
// std::exception get the general sentence.
QString VoiceCaptureCoordinator::describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
    }
    return QStringLiteral("Something went wrong while recording.");
}

// Throws the capture away. An upload cannot be cancelled here, and from the error phase there is
// no engine to end, so the call only clears what the failed capture left.
void VoiceCaptureCoordinator::cancelCapture()
{
    switch (m_phase.state) {
    case PhaseState::idle:
    case PhaseState::uploading:
        return;
    case PhaseState::recording:
        if (m_captureKind.meeting)
            m_meetingEngine.cancel();
        else
            m_recorder.cancelRecording();
        break;
    case PhaseState::error:
        break;
    }
    // The generation stays: a start still in flight finds the phase idle and ends its engine.
    m_engineLive = false;
    endActivity();
    m_pendingProjectId.reset();
    m_pendingThemeId.reset();
    m_pendingVoiceEntryId.reset();
    m_captureStartedAt.reset();
    setCaptureKind(CaptureKind::voiceNote());
    hideRecordingPanel();
    closeCompanion();
    m_diskNotice.clear(RecordingDiskNotice::Recording::capture);
    // Set last, when the ids, the kind, the panels and the disk notice have already been reset.
    setPhase(Phase::idle());
}

} // namespace quorvel
