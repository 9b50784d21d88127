#pragma once

#include <QtCore/QObject>

namespace quorvel {

// The island's first-run coach. It has no beats yet: starting it changes nothing and stopping it has
// nothing to end, but the island calls both where the coach will run.
class IslandOnboardingCoordinator : public QObject
{
    Q_OBJECT

public:
    static IslandOnboardingCoordinator &shared();

    // Called every time the island is shown.
    void start();
    // Called when the island's panel is hidden.
    void stop();
};

} // namespace quorvel
