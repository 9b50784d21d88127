/*
 * Adapts the capture coordinator to the interface a project page uses. Commands go straight to the
 * coordinator, values are read through a CaptureIslandVoice over it, and the coordinator's change
 * signals are passed on as this object's own.
 */
#include "ProjectCaptureVoice.h"

#include "VoiceCaptureCoordinator.h"

namespace quorvel {

namespace {

class CoordinatorProjectVoice final : public ProjectCaptureVoice
{
public:
    explicit CoordinatorProjectVoice(VoiceCaptureCoordinator &coordinator)
        : m_coordinator(coordinator)
        , m_reading(CaptureIslandVoice::over(coordinator))
    {
        // The signal only tells of a change; a listener gets the new phase by calling phase(),
        // which asks m_reading.
        connect(&coordinator, &VoiceCaptureCoordinator::phaseChanged, this, &ProjectCaptureVoice::phaseChanged);
        connect(&coordinator, &VoiceCaptureCoordinator::diskFullSentenceChanged, this,
                &ProjectCaptureVoice::diskFullSentenceChanged);
    }

    Phase phase() const override { return m_reading->phase(); }
    double recordingDuration() const override { return m_reading->recordingDuration(); }
    QString diskFullSentence() const override { return m_reading->diskFullSentence(); }
    void toggleVoiceNote(std::optional<QUuid> projectId, std::optional<QUuid> themeId) override
    {
        m_coordinator.toggleVoiceNote(projectId, themeId);
    }
    void cancelCapture() override { m_coordinator.cancelCapture(); }

private:
    // Held by reference, so the coordinator must outlive this object.
    VoiceCaptureCoordinator &m_coordinator;
    // The phase and time as the capture card reads them.
    std::unique_ptr<CaptureIslandVoice> m_reading;
};

} // namespace

// The caller owns the adapter, and each call makes a separate one.
std::unique_ptr<ProjectCaptureVoice> ProjectCaptureVoice::over(VoiceCaptureCoordinator &coordinator)
{
    return std::make_unique<CoordinatorProjectVoice>(coordinator);
}

} // namespace quorvel
