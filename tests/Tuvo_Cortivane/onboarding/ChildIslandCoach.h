#pragma once

#include "ManualClock.h"

#include "capture/island/QuickActionsCoordinator.h"
#include "capture/island/QuickActionsPanelController.h"
#include "dictation/DictationCoordinator.h"
#include "onboarding/island/IslandOnboardingCoordinator.h"
#include "onboarding/steps/SystemAudioProbe.h"
#include "onboarding/trials/DictationTrial.h"
#include "preferences/InMemoryPreferences.h"

#include <QtCore/QCoreApplication>
#include <QtQml/QQmlEngine>

#include <memory>

namespace quorvel::test {

// The island with the first run's coach as the tests' child programs show them on a real display: in-memory
// preferences, a manual clock, a practice dictation and a system-audio probe that records nothing. The card takes
// the keys the way the app's does.
struct ChildIslandCoach
{
    ChildIslandCoach()
    {
        coach = std::make_unique<IslandOnboardingCoordinator>(IslandOnboardingCoordinator::Services{
            .arguments = {QStringLiteral("child")},
            .preferences = preferences,
            .island = &island,
            .coach = KeyCoach::Services{clock, preferences, nullptr, [] { return true; }, &island},
            .engine = &engine,
            .screens = {},
            .labels = [] { return IslandOnboardingCardState::Labels{}; },
            .setKeyFocus = [](QWindow *card, bool focus) { QuickActionsPanelController::setIslandKeyFocus(focus, card); },
        });
        island.setServices({.makeController =
                                [this] {
                                    IslandServices services;
                                    services.clock = &clock;
                                    services.onboarding = coach.get();
                                    // As the app's: the island's hover reaches the coach (the first beat).
                                    services.islandHovered = [this](bool hovered) { island.setIslandHovered(hovered); };
                                    return std::make_unique<QuickActionsPanelController>(
                                        QuickActionsPanelController::Setup{.engine = &engine,
                                                                           .preferences = &preferences,
                                                                           .clock = &clock,
                                                                           .screens = {},
                                                                           .services = services,
                                                                           .endOnboarding =
                                                                               [this] {
                                                                                   if (coach)
                                                                                       coach->end();
                                                                               }});
                                },
                            .setWidgetHandling = {},
                            .startOnboarding = {}});
    }

    // The island's window goes first, while the coach it reports to lives; then the coach and its card, whose
    // windows the engine still holds.
    ~ChildIslandCoach()
    {
        island.hide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        coach.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ChildIslandCoach(const ChildIslandCoach &) = delete;
    ChildIslandCoach &operator=(const ChildIslandCoach &) = delete;

    QQmlEngine engine;
    InMemoryPreferences preferences;
    ManualClock clock;
    DictationCoordinator dictation;
    DictationTrial trial{dictation, clock};
    SystemAudioProbe probe{SystemAudioProbe::Services{.makeEngine = {}, .captureBusy = {}, .preferences = preferences, .clock = clock}};
    QuickActionsCoordinator island{nullptr};
    std::unique_ptr<IslandOnboardingCoordinator> coach;
};

} // namespace quorvel::test
