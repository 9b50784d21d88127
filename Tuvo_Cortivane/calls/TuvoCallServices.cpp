// The call's collaborators over the app's shared instances.
#include "TuvoCallCoordinator.h"
#include "TuvoCallIntroLookup.h"
#include "TuvoCallPanelController.h"
#include "TuvoCallSession.h"

#include "GlobalShortcutRegistry.h"
#include "MainWindowActivator.h"
#include "IslandPresence.h"
#include "AppCommands.h"
#include "SoundSettingsLauncher.h"
#include "VoiceCaptureCoordinator.h"
#include "ClaudeCodeBridge.h"
#include "claudecode/ClaudeCodeService.h"
#include "dictation/DictationCoordinator.h"
#include "gateway/SupabaseService.h"
#include "onboarding/ModeUsageTracker.h"
#include "preferences/SettingsPreferences.h"
#include "voiceagent/WebSocketVoiceAgentClient.h"

#include <QtCore/QCoreApplication>

namespace quorvel {

// Each call fills a new struct, but its pointers lead to shared instances, so sessions share one
// client, clock and preference store. The functions run when the session calls them, not here.
TuvoCallSessionServices TuvoCallSessionServices::app()
{
    // The lambdas below copy this raw pointer, so the shared gateway must outlive each struct made
    // here. Reading through it at call time means a user change after this point is still seen.
    SupabaseService *gateway = &SupabaseService::shared();
    TuvoCallSessionServices services;
    services.client = &WebSocketVoiceAgentClient::shared();
    // The request goes out only when start() invokes this, so each new attempt asks for its own
    // voice session and tokens.
    services.startVoiceSession = [gateway] {
        return ClaudeCodeService::startVoiceSession({QStringLiteral("mac"), true}, gateway->client());
    };
    services.currentUserId = [gateway] { return gateway->currentUserId(); };
    services.preferences = &SettingsPreferences::standard();
    services.clock = &Clock::system();
    services.markCallUsed = [] { ModeUsageTracker::shared().markUsed(FourWaysMode::call); };
    // Invoked by start() only when the voice session's mode is "intro"; other calls never do the
    // lookup.
    services.introContext = [gateway] { return lookUpTuvoCallIntro(gateway, &Clock::system()); };
    return services;
}

TuvoCallCoordinatorServices TuvoCallCoordinatorServices::app()
{
    SupabaseService *gateway = &SupabaseService::shared();
    TuvoCallCoordinatorServices services;
    services.currentUserId = [gateway] { return gateway->currentUserId(); };
    services.isAuthenticated = [gateway] { return gateway->isAuthenticated(); };
    services.islandDisplayed = [] { return IslandPresence::shared().hostsCaptureStates(); };
    // The two sources are judged differently: voice capture counts only in its recording phase,
    // while dictation counts in whatever phases isBusy accepts.
    services.captureBusy = [] {
        return VoiceCaptureCoordinator::shared().phaseState() == VoiceCaptureCoordinator::PhaseState::recording
            || DictationCoordinator::isBusy(DictationCoordinator::shared().phase());
    };
    services.fetchBridge = [gateway](QUuid userId) { return ClaudeCodeService(gateway->client()).fetchBridge(userId); };
    // Each session gets a services struct of its own, so moving it into the session takes nothing
    // from another call.
    services.makeSession = [] { return std::make_shared<TuvoCallSession>(TuvoCallSessionServices::app()); };
    services.makePanel = [](TuvoCallCoordinator *coordinator) {
        TuvoCallPanelController::Setup setup;
        setup.engine = tuvoCallPanelEngine();
        setup.clock = &Clock::system();
        setup.shortcuts = &GlobalShortcutRegistry::shared();
        return std::make_unique<TuvoCallPanelController>(coordinator, std::move(setup));
    };
    services.activateMainWindow = [] { MainWindowActivator::shared().activate(); };
    services.showSettingsWindow = [] {
        // current() can be null, and then the request to open the settings is dropped.
        if (AppCommands *app = AppCommands::current())
            app->openSettings();
    };
    services.openSoundSettings = [] { return SoundSettingsLauncher().launch(); };
    // The coordinator is the context object of all three connections, so Qt removes them when it
    // is destroyed and the captured reference is not used afterwards.
    services.subscribe = [gateway](TuvoCallCoordinator &coordinator) {
        QObject::connect(gateway, &SupabaseService::currentUserIdChanged, &coordinator,
                         [&coordinator](std::optional<QUuid> userId) {
                             // Queued, so userChanged runs in a later turn, after the gateway has
                             // finished emitting. The id is copied into the lambda because the
                             // signal's argument is gone by then.
                             QMetaObject::invokeMethod(
                                 &coordinator, [&coordinator, userId] { coordinator.userChanged(userId); },
                                 Qt::QueuedConnection);
                         });
        QObject::connect(&ClaudeCodeBridge::shared(), &ClaudeCodeBridge::changed, &coordinator,
                         &TuvoCallCoordinator::refreshAvailability, Qt::QueuedConnection);
        QObject::connect(&IslandPresence::shared(), &IslandPresence::displayChanged,
                         &coordinator, &TuvoCallCoordinator::islandDisplayChanged, Qt::QueuedConnection);
    };
    services.shortcuts = &GlobalShortcutRegistry::shared();
    services.preferences = &SettingsPreferences::standard();
    services.board = TuvoCallBoardServices::app();
    return services;
}

TuvoCallBoardServices TuvoCallBoardServices::app()
{
    SupabaseService *gateway = &SupabaseService::shared();
    TuvoCallBoardServices services;
    services.currentUserId = [gateway] { return gateway->currentUserId(); };
    // The client's address is taken once here, whereas fetchBridge above asks the gateway for its
    // client at each request.
    services.client = &gateway->client();
    services.clock = &Clock::system();
    return services;
}

} // namespace quorvel
