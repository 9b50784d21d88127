/*
 * Wires the island to the rest of the application at start-up. It first publishes the island's
 * state through IslandPresence, then fills the coordinator's services, and finally ties showing
 * and hiding to the sign-in state. Windows are not built here: the coordinator receives a factory,
 * and only where the desktop supports the island. The engine passed in must outlive every
 * controller that factory makes.
 */
#include "AppQuickActions.h"
#include "DesktopOffers.h"

#include "IslandServices.h"
#include "QuickActionsCoordinator.h"
#include "QuickActionsPanelController.h"
#include "RecentsBubblePanel.h"
#include "VoiceCaptureCoordinator.h"
#include "dictation/DictationCoordinator.h"
#include "gateway/SupabaseService.h"
#include "IslandOnboardingCoordinator.h"
#include "preferences/SettingsPreferences.h"
#include "IslandPresence.h"
#include "support/Clock.h"
#include "support/Logger.h"

#include <QtGui/QGuiApplication>

namespace quorvel {

namespace {

// The shared instances the island's face follows, the first-run coach among them.
IslandServices appIslandServices()
{
    IslandServices services = IslandServices::app();
    services.onboarding = &IslandOnboardingCoordinator::shared();
    return services;
}

} // namespace

bool islandWindowSupported()
{
    return DesktopOffers::island();
}

void installQuickActions(QQmlEngine &engine, const QStringList &arguments)
{
    QuickActionsCoordinator &coordinator = QuickActionsCoordinator::shared();
    // What the features below the island ask of it.
    IslandPresence &presence = IslandPresence::shared();
    // These functions ask the coordinator on each call, so features below the island see its
    // current state without depending on its type.
    presence.setIsland({
        .isVisible = [] { return QuickActionsCoordinator::shared().isVisible(); },
        .hostsCaptureStates = [] { return QuickActionsCoordinator::shared().hostsCaptureStates(); },
        .setKeyFocus = [](bool focus) { QuickActionsPanelController::setIslandKeyFocus(focus); },
    });
    QObject::connect(&coordinator, &QuickActionsCoordinator::isIslandDisplayedChanged, &presence,
                     &IslandPresence::displayChanged);
    QuickActionsCoordinator::Services services;
    if (islandWindowSupported()) {
        // The coach was built with a null engine, so it is given one here, before the coordinator
        // can start it.
        IslandOnboardingCoordinator::shared().setEngine(&engine);
        const bool debugFloating = arguments.contains(QStringLiteral("--debug-island-floating"));
        const bool noHousing = arguments.contains(QStringLiteral("--debug-no-housing"));
        const bool debugExpanded = arguments.contains(QStringLiteral("--debug-island-expanded"));
        const bool debugOpenRecents = arguments.contains(QStringLiteral("--debug-open-recents"));
        // The flags are captured by value because the factory outlives this function, and the
        // arguments reference may not. The engine is captured by reference and therefore has to
        // stay alive. Where the island is unsupported, this member stays unset.
        services.makeController = [&engine, debugFloating, noHousing, debugExpanded, debugOpenRecents] {
            return std::make_unique<QuickActionsPanelController>(QuickActionsPanelController::Setup{
                .engine = &engine,
                .preferences = &SettingsPreferences::standard(),
                .clock = &Clock::system(),
                .screens = {},
                .debugFloating = debugFloating,
                .noHousing = noHousing,
                .services = appIslandServices(),
                .debugExpanded = debugExpanded,
                .recentsBubble = [&engine] { return &RecentsBubblePanel::shared(engine); },
                .debugOpenRecents = debugOpenRecents,
                .endOnboarding = [] { IslandOnboardingCoordinator::shared().end(); },
            });
        };
    } else {
        Logger(QStringLiteral("QuickActions"))
            .info(u"🏝️", u"no capture island here: this desktop places windows itself; the recording panel and cards stand in");
    }
    services.setWidgetHandling = [](bool handling) {
        // Taking over needs both the request and a face that can show capture states. If handling
        // is true but the face hosts none, both coordinators get false and keep their own
        // recording UI.
        const bool hosted = handling && QuickActionsCoordinator::faceHostsCaptureStates;
        VoiceCaptureCoordinator::shared().setWidgetIsHandlingRecordingUI(hosted);
        DictationCoordinator::shared().widgetIsHandlingDictationUI = hosted;
    };
    services.startOnboarding = [] { IslandOnboardingCoordinator::shared().start(); };
    // Set before the sign-in handling below, so that the first show already finds the factory and
    // callbacks in place.
    coordinator.setServices(std::move(services));

    // The island exists only for a signed-in user.
    SupabaseService &gateway = SupabaseService::shared();
    // Reads the sign-in state when it runs, not when it is scheduled. If the user signs out
    // between the queued call below and its delivery, that call hides the island instead of
    // showing it.
    auto follow = [&gateway, &coordinator] {
        if (gateway.isAuthenticated())
            coordinator.show();
        else
            coordinator.hide();
    };
    QObject::connect(&gateway, &SupabaseService::isAuthenticatedChanged, &coordinator, follow);
    // The signal reports changes only, so a user who is already signed in needs this first call.
    // Queuing it delays the island until the event loop runs, after start-up has returned from
    // here.
    if (gateway.isAuthenticated())
        QMetaObject::invokeMethod(&coordinator, follow, Qt::QueuedConnection);
    // Its window belongs to this engine, which ends with main().
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &coordinator, [&coordinator] { coordinator.hide(); });
}

} // namespace quorvel
