// The process-wide call detection over the app's sound server, capture, dictation, calendar and sign-in.
#include "AppCallDetection.h"

#include "DetectedCallCardState.h"
#include "DetectedCallPanelController.h"

#include "CaptureSurfaces.h"
#include "LogindSleep.h"
#include "capture/RecordingConsentGate.h"
#include "VoiceCaptureCoordinator.h"
#include "dictation/DictationCoordinator.h"
#include "gateway/SupabaseService.h"
#include "meetings/CallDetectionService.h"
#include "meetings/CallDetectionSettingsStore.h"
#include "meetings/DetectedCallCoordinator.h"
#include "meetings/MeetingAlertCoordinator.h"
#include "meetings/NotetakerSettingsStore.h"
#include "meetings/UpcomingMeetingService.h"
#include "preferences/SettingsPreferences.h"
#include "support/Clock.h"
#include "support/OffThread.h"

#include <QtCore/QCoreApplication>

namespace quorvel {

namespace {

// Maps the coordinator's phase to the service's own enum. Serves both as the capturePhase callback
// and as the value pushed on phaseChanged, so the service gets the same answer either way. With no
// default case, a phase not listed would come out as idle.
CallDetectionService::CapturePhase currentCapturePhase()
{
    using Phase = VoiceCaptureCoordinator::PhaseState;
    switch (VoiceCaptureCoordinator::shared().phaseState()) {
    case Phase::recording: return CallDetectionService::CapturePhase::recording;
    case Phase::uploading: return CallDetectionService::CapturePhase::uploading;
    case Phase::error: return CallDetectionService::CapturePhase::error;
    case Phase::idle: break;
    }
    return CallDetectionService::CapturePhase::idle;
}

// Passed as the observe hook. It uses the service it is handed rather than shared(), whose static
// may still be under construction when the hook runs. The service is the context of the
// connections and the parent of the sleep monitor, so both end with it.
void observeCaptureAndSleep(CallDetectionService &service)
{
    QObject::connect(&VoiceCaptureCoordinator::shared(), &VoiceCaptureCoordinator::phaseChanged, &service,
                     [&service] { service.capturePhaseChanged(currentCapturePhase()); });
    // Nothing survives a sleep: not a call, a cooldown nor the card.
    auto *sleep = new LogindWakeMonitor(QDBusConnection::systemBus(), &service);
    // Both edges reset, so whatever was gathered between the sleep notice and the wake goes as
    // well.
    QObject::connect(sleep, &LogindWakeMonitor::goingToSleep, &service, &CallDetectionService::reset);
    QObject::connect(sleep, &WakeMonitor::woke, &service, &CallDetectionService::reset);
}

} // namespace

// Built on first use and never deleted, like its settings store, so neither is torn down at exit.
// The application object must exist by then, since its arguments are read. The lambdas look up
// their collaborators at each call, while analytics is taken at once, so SupabaseService is
// reached already during this construction.
CallDetectionService &CallDetectionService::shared()
{
    static auto *const settings = new CallDetectionSettingsStore(SettingsPreferences::standard());
    static auto *const instance = new CallDetectionService(Environment{
        .clock = &Clock::system(),
        .settings = settings,
        .readInputs = [] { return runOffThread([] { return activeInputBundleIds(); }); },
        .blockers =
            [] {
                // Gathered anew on each call, so a sign-out or a calendar card counts from the
                // next check on.
                return CallDetectionPolicy::Blockers{
                    .dictationActive = DictationCoordinator::isBusy(DictationCoordinator::shared().phase()),
                    .calendarCardVisible = MeetingAlertCoordinator::shared().activeMeeting().has_value(),
                    .authenticated = SupabaseService::shared().isAuthenticated(),
                };
            },
        .capturePhase = currentCapturePhase,
        .startMeeting = [](MeetingCaptureContext context) { return VoiceCaptureCoordinator::shared().startMeeting(std::move(context)); },
        .toggleCapture = [] { VoiceCaptureCoordinator::shared().toggleVoiceNote(std::nullopt, std::nullopt); },
        .beep = [] { VoiceCaptureCoordinator::shared().surfaces().beep(); },
        .requireConsent = [](std::function<void()> action) { RecordingConsentGate::shared().gate(std::move(action)); },
        .imminentMeeting = [] { return UpcomingMeetingService::shared().imminent(); },
        .stopWhenCallEnds = [] { return NotetakerSettingsStore::shared().stopWhenCallEnds(); },
        .analytics = &SupabaseService::shared().analytics(),
        .arguments = QCoreApplication::arguments(),
        .observe = observeCaptureAndSleep,
    });
    return *instance;
}

// Reaching the coordinator builds the whole service if nothing has done so yet. The card is a
// function-local static, so the openSettings of the first call is the one kept.
void installDetectedCalls(QQmlEngine &engine, std::function<void()> openSettings)
{
    DetectedCallCoordinator &coordinator = CallDetectionService::shared().coordinator();
    // Lives as long as the coordinator: for the whole run.
    static DetectedCallCardState *const card = new DetectedCallCardState(coordinator, std::move(openSettings));
    QQmlEngine *const panelEngine = &engine;
    // The factory holds a bare pointer to the engine and does not own it; card needs no capture,
    // being static. The controller belongs to whoever calls the factory, and if it is destroyed
    // before the quit signal its connection goes with it.
    coordinator.setPanelFactory([panelEngine](DetectedCallCoordinator &) -> std::unique_ptr<DetectedCallPanel> {
        auto controller = std::make_unique<DetectedCallPanelController>(panelEngine, *card);
        // The engine ends with main(): its window goes before it, and none is made after.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, controller.get(), &DetectedCallPanelController::shutDown);
        return controller;
    });
}

} // namespace quorvel
