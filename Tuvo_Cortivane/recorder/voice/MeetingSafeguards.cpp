// Safeguards around unattended meetings: the length limit with its warning and stop note, the one-time
// primer, and the watchdog that abandons a meeting into which no system audio arrives.
#include "VoiceCaptureCoordinator.h"

#include "CaptureSurfaces.h"
#include "meetings/MeetingRecordingLimit.h"
#include "meetings/NotetakerSettingsStore.h"
#include "notifications/UserNotificationCenter.h"
#include "preferences/Preferences.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"

namespace quorvel {

namespace {

const QString safeguardsTag = QStringLiteral("VoiceCaptureCoordinator");

} // namespace

QCoro::Task<> VoiceCaptureCoordinator::showSystemAudioPrimer()
{
    if (m_diagnosticStarts || m_preferences.boolValue(seenPrimerKey).value_or(false))
        co_return;
    // Marked before it shows, so it is never shown twice whatever happens next.
    m_preferences.setBool(seenPrimerKey, true);
    QCoro::Task<void> primer = surfaces().showSystemAudioPrimer();
    co_await std::move(primer);
}

void VoiceCaptureCoordinator::startMeetingWatches(quint64 generation)
{
    fireAndForget(watchSystemAudio(QPointer<VoiceCaptureCoordinator>(this), generation), safeguardsTag);
    fireAndForget(watchMeetingLimit(QPointer<VoiceCaptureCoordinator>(this), generation), safeguardsTag);
}

bool VoiceCaptureCoordinator::stillRecordingMeeting(quint64 generation) const
{
    // A watch of an earlier meeting must not act on the next one.
    return m_captureKind.meeting && m_phase.state == PhaseState::recording && m_startGeneration == generation;
}

QCoro::Task<> VoiceCaptureCoordinator::watchSystemAudio(QPointer<VoiceCaptureCoordinator> self, quint64 generation)
{
    // Read at the meeting's start: a diagnostic's meeting never marks the user's preferences.
    const bool marksCaptured = !self->m_diagnosticStarts;
    const double wait = self->m_preferences.boolValue(capturedSystemAudioKey).value_or(false)
                          ? laterSystemAudioWaitSeconds
                          : firstSystemAudioWaitSeconds;
    double elapsed = 0;
    Clock *clock = &self->m_clock;
    const double tickSeconds = double(watchdogTick.count()) / 1000.0;
    while (elapsed < wait) {
        QCoro::Task<> sleeping = clock->sleep(watchdogTick);
        co_await std::move(sleeping);
        if (!self || !self->stillRecordingMeeting(generation))
            co_return;
        MeetingCaptureEngine &engine = self->m_meetingEngine;
        // Paused time and graph rebuilds are not the system's silence.
        if (engine.isPaused())
            continue;
        if (engine.recordingDuration() > 0) {
            if (marksCaptured)
                self->m_preferences.setBool(capturedSystemAudioKey, true);
            co_return;
        }
        if (!engine.isRebuilding())
            elapsed += tickSeconds;
    }
    if (!self || !self->stillRecordingMeeting(generation) || self->m_meetingEngine.recordingDuration() != 0)
        co_return;
    self->m_meetingEngine.cancel();
    self->m_engineLive = false;
    self->endActivity();
    self->setCaptureKind(CaptureKind::voiceNote());
    self->setPhase(Phase::idle());
    self->hideRecordingPanel();
    self->closeCompanion();
    self->surfaces().showNoSystemAudioAlert();
}

QCoro::Task<> VoiceCaptureCoordinator::watchMeetingLimit(QPointer<VoiceCaptureCoordinator> self, quint64 generation)
{
    MeetingRecordingLimit limit;
    Clock *clock = &self->m_clock;
    for (;;) {
        QCoro::Task<> sleeping = clock->sleep(limitTick);
        co_await std::move(sleeping);
        if (!self || !self->stillRecordingMeeting(generation))
            co_return;
        // Read every tick: a change in Settings takes effect at once.
        const double limitSeconds = self->m_notetaker.maxRecordingSeconds();
        switch (limit.observe(self->m_meetingEngine.recordingDuration(), limitSeconds)) {
        case MeetingRecordingLimit::Step::none:
            break;
        case MeetingRecordingLimit::Step::warn:
            fireAndForget(postLimitWarning(self, limitSeconds), safeguardsTag);
            break;
        case MeetingRecordingLimit::Step::stop:
            self->limitReachedStop(limitSeconds);
            self->toggleVoiceNote(std::nullopt, std::nullopt);
            co_return;
        }
    }
}

QCoro::Task<> VoiceCaptureCoordinator::postLimitWarning(QPointer<VoiceCaptureCoordinator> self, double limitSeconds)
{
    UserNotificationCenter *center = &self->m_notifications;
    QCoro::Task<bool> asking = center->requestAuthorization();
    const bool granted = co_await std::move(asking);
    if (!granted)
        co_return;
    NotificationRequest request;
    request.identifier = MeetingRecordingLimit::warningIdentifier;
    request.content.title = MeetingRecordingLimit::warningTitle;
    request.content.body = MeetingRecordingLimit::warningBody(limitSeconds);
    request.content.playsSound = true;
    try {
        QCoro::Task<> adding = center->add(std::move(request));
        co_await std::move(adding);
    } catch (const std::exception &) {
        // The warning is a courtesy: the automatic stop happens either way.
    }
}

void VoiceCaptureCoordinator::limitReachedStop(double limitSeconds)
{
    m_lastStopNoteClear.reset();
    setLastStopNote(MeetingRecordingLimit::stopNote(limitSeconds));
    // In any other phase the clearing follows the phase changes.
    if (m_phase.state == PhaseState::idle)
        scheduleStopNoteClear();
}

void VoiceCaptureCoordinator::phaseDidChange()
{
    switch (m_phase.state) {
    case PhaseState::uploading:
        return;
    case PhaseState::recording:
        // A new capture: what the disk refused of the one before is no longer shown.
        m_diskNotice.clear(RecordingDiskNotice::Recording::capture);
        clearStopNote();
        return;
    case PhaseState::error:
        clearStopNote();
        return;
    case PhaseState::idle:
        if (m_lastStopNote && !(m_lastStopNoteClear && m_lastStopNoteClear->isActive()))
            scheduleStopNoteClear();
        return;
    }
}

void VoiceCaptureCoordinator::scheduleStopNoteClear()
{
    QPointer<VoiceCaptureCoordinator> self(this);
    // A fired one-shot reads inactive, which counts as no clear task.
    m_lastStopNoteClear = m_clock.singleShot(stopNoteLifetime, [self] {
        if (self)
            self->setLastStopNote(std::nullopt);
    });
}

void VoiceCaptureCoordinator::clearStopNote()
{
    m_lastStopNoteClear.reset();
    if (m_lastStopNote)
        setLastStopNote(std::nullopt);
}

void VoiceCaptureCoordinator::setLastStopNote(std::optional<QString> note)
{
    m_lastStopNote = std::move(note);
    Q_EMIT lastStopNoteChanged();
}

} // namespace quorvel
