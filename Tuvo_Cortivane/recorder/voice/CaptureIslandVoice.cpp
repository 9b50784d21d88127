/*
 * Presents the capture coordinator through the CaptureIslandVoice interface, so that a user of the
 * interface does not depend on the coordinator's class. Changes flow out as a single changed
 * signal, state is read back through the getters, and commands are passed straight on. Nothing is
 * cached, so each getter gives the coordinator's value at the moment of the call.
 */
#include "CaptureIslandVoice.h"

#include "VoiceCaptureCoordinator.h"

namespace quorvel {

namespace {

class CoordinatorVoice final : public CaptureIslandVoice
{
public:
    explicit CoordinatorVoice(VoiceCaptureCoordinator &coordinator)
        : m_coordinator(coordinator)
    {
        // Five signals end in one that does not say what changed, so a listener reads again
        // whatever it shows. The audio level is among them, so changed can come often while
        // recording.
        connect(&coordinator, &VoiceCaptureCoordinator::phaseChanged, this, &CaptureIslandVoice::changed);
        connect(&coordinator, &VoiceCaptureCoordinator::audioLevelChanged, this, &CaptureIslandVoice::changed);
        connect(&coordinator, &VoiceCaptureCoordinator::recordingDurationChanged, this, &CaptureIslandVoice::changed);
        connect(&coordinator, &VoiceCaptureCoordinator::captureKindChanged, this, &CaptureIslandVoice::changed);
        connect(&coordinator, &VoiceCaptureCoordinator::diskFullSentenceChanged, this, &CaptureIslandVoice::changed);
    }

    Phase phase() const override
    {
        // Translates one enum to the other by name and not by number, so their orders may differ.
        // A new coordinator state needs a case here, or it is shown as idle.
        switch (m_coordinator.phaseState()) {
        case VoiceCaptureCoordinator::PhaseState::idle:
            return Phase::idle;
        case VoiceCaptureCoordinator::PhaseState::recording:
            return Phase::recording;
        case VoiceCaptureCoordinator::PhaseState::uploading:
            return Phase::uploading;
        case VoiceCaptureCoordinator::PhaseState::error:
            return Phase::error;
        }
        return Phase::idle;
    }
    bool isMeeting() const override { return m_coordinator.isMeeting(); }
    float audioLevel() const override { return m_coordinator.audioLevel(); }
    double recordingDuration() const override { return m_coordinator.recordingDuration(); }
    QString diskFullSentence() const override { return m_coordinator.diskFullSentence(); }
    void setInlineWindowIsHandlingRecordingUI(bool handling) override
    {
        m_coordinator.setInlineWindowIsHandlingRecordingUI(handling);
    }
    void toggleVoiceNote() override { m_coordinator.toggleVoiceNote(std::nullopt, std::nullopt); }
    void cancelCapture() override { m_coordinator.cancelCapture(); }
    void showCompanion() override { m_coordinator.showCompanion(); }

private:
    // Not owned: the coordinator must outlive this object.
    VoiceCaptureCoordinator &m_coordinator;
};

} // namespace

std::unique_ptr<CaptureIslandVoice> CaptureIslandVoice::over(VoiceCaptureCoordinator &coordinator)
{
    return std::make_unique<CoordinatorVoice>(coordinator);
}

} // namespace quorvel
