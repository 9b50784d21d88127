// The app's one capture coordinator and the recorders it is built over.
#include "VoiceCaptureCoordinator.h"

#include "AppCaptureUploadQueue.h"
#include "MeetingCompanionSession.h"
#include "QueueEnvironment.h"
#include "audio/PulseAudioInput.h"
#include "audio/PulseCaptureGraphHost.h"
#include "capture/RecordingConsentGate.h"
#include "dictation/DictationCoordinator.h"
#include "gateway/SupabaseService.h"
#include "meetings/NotetakerSettingsStore.h"
#include "onboarding/ModeUsageTracker.h"
#include "AppNotificationCenter.h"
#include "preferences/SettingsPreferences.h"
#include "support/Clock.h"

namespace quorvel {

namespace {

// The order of the members matters: they are initialised from top to bottom, and the recorder and
// the meeting engine are given the microphone and the sound system declared above them.
struct AppCaptureEngines
{
    PulseAudioInput microphone;
    PulseCaptureGraphHost soundSystem;
    MacVoiceRecorder recorder{QStringLiteral("recordings"), MacVoiceRecorder::voiceNoteBitRate, microphone, Clock::system(),
                              MacVoiceRecorder::defaultWorkingFolder()};
    MeetingCaptureEngine meetingEngine{soundSystem, Clock::system(), MacVoiceRecorder::defaultWorkingFolder()};
};

} // namespace

// The first call builds the coordinator and the shared objects it is given; later calls return the
// same one. Nothing that runs during that first call may call shared() again, since re-entering
// the initialisation of a static local is undefined.
VoiceCaptureCoordinator &VoiceCaptureCoordinator::shared()
{
    // Never destroyed: recordings and their tasks may still refer to it while the process ends.
    static VoiceCaptureCoordinator *instance = [] {
        // Allocated and never freed, like the coordinator, which is handed references into it.
        auto *engines = new AppCaptureEngines;
        return new VoiceCaptureCoordinator(Collaborators{
            .recorder = engines->recorder,
            .meetingEngine = engines->meetingEngine,
            .queue = AppCaptureUploadQueue::shared().queue(),
            .clock = Clock::system(),
            .preferences = SettingsPreferences::standard(),
            .notetaker = NotetakerSettingsStore::shared(),
            .dictation = DictationCoordinator::shared(),
            .consent = RecordingConsentGate::shared(),
            .notifications = appNotificationCenter(),
            .modes = ModeUsageTracker::shared(),
            .analytics = SupabaseService::shared().analytics(),
            .beginActivity =
                [](QString why) { return inhibitSleep(why, QDBusConnection::systemBus(), InhibitScope::sleepAndIdle); },
            .makeCompanionSession =
                [] {
                    // The custom deleter puts destruction off until control returns to the event
                    // loop. The last reference can go while the session is still in use further up
                    // the stack: closeCompanion(), for instance, hands its reference to a
                    // coroutine that drops it after awaiting the session's own discard().
                    return std::shared_ptr<MeetingCompanionSession>(new MeetingCompanionSession,
                                                                    [](MeetingCompanionSession *session) {
                                                                        session->deleteLater();
                                                                    });
                },
        });
    }();
    // Callers get a reference and own nothing.
    return *instance;
}

} // namespace quorvel
