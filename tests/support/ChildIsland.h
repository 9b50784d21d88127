#pragma once

#include "EventWait.h"
#include "ManualClock.h"

#include "capture/island/IslandServices.h"
#include "capture/island/QuickActionsPanelController.h"
#include "preferences/InMemoryPreferences.h"

#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>

namespace quorvel::test {

// The island as the tests' child programs show it on a real display: the app's screens, in-memory preferences, a
// manual clock, and services that save nothing.
struct ChildIsland
{
    static IslandServices servicesOver(ManualClock &clock)
    {
        IslandServices services;
        services.clock = &clock;
        services.createNote = [](QString, QString) -> QCoro::Task<> { co_return; };
        return services;
    }

    QQmlEngine engine;
    InMemoryPreferences preferences;
    ManualClock clock;
    QuickActionsPanelController controller{QuickActionsPanelController::Setup{
        .engine = &engine, .preferences = &preferences, .clock = &clock, .screens = {}, .services = servicesOver(clock)}};

    // Shows the island and waits until its window is on screen and has said where panels hang; none if it never is.
    QQuickWindow *show()
    {
        controller.show();
        QQuickWindow *island = controller.panel();
        const bool shown = island && waitUntil([&] { return island->isExposed() && controller.anchorBelowIsland().has_value(); }, 20000);
        return shown ? island : nullptr;
    }
};

} // namespace quorvel::test
