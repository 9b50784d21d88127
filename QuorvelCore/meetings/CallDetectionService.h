#pragma once

#include "audio/ActiveInputStreams.h"
#include "meetings/CalendarConnection.h"
#include "meetings/CallDetectionPolicy.h"
#include "meetings/EntryMetadataSeed.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace QCoro {
template<typename T>
class Task;
}

namespace quorvel {

class AnalyticsService;
class Clock;
class ClockTimer;
class CallDetectionSettingsStore;
class DetectedCallCoordinator;

// Call detection for the whole run: every 3 s it reads which programs record a microphone, keeps the
// call programs the user lets it watch, runs the policy and carries its effects out on the card.
class CallDetectionService final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds pollInterval{3000};
    static inline const QString demoArgument = QStringLiteral("--demo-detected-call");

    // The capture coordinator's phase, as far as call detection cares.
    enum class CapturePhase { idle, recording, uploading, error };

    // What the service reads and whom it tells. Without `clock` the service polls nothing.
    struct Environment
    {
        Clock *clock = nullptr;
        CallDetectionSettingsStore *settings = nullptr;
        // The programs recording a microphone now, read off the UI thread; empty on any failure.
        std::function<QCoro::Task<std::vector<InputStreamProgram>>()> readInputs;
        // Dictation, calendar card and sign-in; the capture part comes from `capturePhase`.
        std::function<CallDetectionPolicy::Blockers()> blockers;
        std::function<CapturePhase()> capturePhase;
        // Starts a meeting capture; false when the capture refused at once (a dictation runs, say).
        std::function<bool(MeetingCaptureContext)> startMeeting;
        // The voice-note toggle, which stops a running capture.
        std::function<void()> toggleCapture;
        std::function<void()> beep;
        // Runs the action once the user has agreed to record (at once when agreed before). An action the
        // gate drops unrun is destroyed: that is how a declined consent is noticed.
        std::function<void(std::function<void()>)> requireConsent;
        std::function<std::optional<CalendarMeetingPreview>()> imminentMeeting;
        std::function<bool()> stopWhenCallEnds;
        AnalyticsService *analytics = nullptr;
        QStringList arguments;
        // Hooks the service to the capture's phase and the sleep and wake signals; not in a demonstration.
        std::function<void(CallDetectionService &)> observe;
    };

    explicit CallDetectionService(Environment environment, QObject *parent = nullptr);
    ~CallDetectionService() override;

    // Built by the application over its own services.
    static CallDetectionService &shared();

    // Once; later calls do nothing.
    void start();
    bool hasStarted() const { return m_hasStarted; }
    bool isDemonstration() const { return m_demonstration; }

    // One sample and evaluation; a sample still being read makes this one a no-op.
    void poll();
    // Forget every call and cooldown and close the card (the machine goes to sleep or wakes).
    void reset();
    // The capture coordinator's phase changed: a capture that ended ends the watch of its call.
    void capturePhaseChanged(CapturePhase phase);

    // The user chose to record the call of `appKey`: the policy watches the call's end, and the capture
    // starts once the consent gate passes. When no recording comes of it (consent declined, the capture
    // refused), the watch ends, so the call's end does not ask to stop a recording that does not exist.
    void recordChosen(const QString &appKey, const MeetingCaptureContext &context);
    void dismissed(const QString &appKey);
    void disableApp(const QString &appKey);
    // Stops the capture when it records; any other phase is left alone.
    void stopRecordingForEndedCall();
    CapturePhase capturePhase() const;
    void beep();
    AnalyticsService *analytics() const { return m_environment.analytics; }
    CallDetectionSettingsStore *settingsStore() const { return m_environment.settings; }

    CallDetectionPolicy &policy() { return m_policy; }
    DetectedCallCoordinator &coordinator();

    // The catalogue keys of the programs, one per program however many streams it has.
    static std::set<QString> callAppKeys(const std::vector<InputStreamProgram> &programs);
    // The imminent meeting when it can be this program's call: any meeting for a browser, else only one
    // on the program's own platform.
    static std::optional<CalendarMeetingPreview> correlatedMeeting(const QString &appKey,
                                                                   const std::optional<CalendarMeetingPreview> &imminent);

private:
    QCoro::Task<void> sampleAndEvaluate();
    void carryOut(const CallDetectionPolicy::Effect &effect);
    void recordingDidNotStart(quint64 attempt);

    Environment m_environment;
    CallDetectionPolicy m_policy;
    std::unique_ptr<DetectedCallCoordinator> m_coordinator;
    std::unique_ptr<ClockTimer> m_pollTimer;
    bool m_hasStarted = false;
    bool m_demonstration = false;
    bool m_sampling = false;
    // Which Record press the call-end watch belongs to: an older press's outcome leaves a newer watch.
    quint64 m_recordAttempt = 0;
};

} // namespace quorvel
