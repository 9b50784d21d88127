#include "IslandOnboardingCoordinator.h"

namespace quorvel {

IslandOnboardingCoordinator &IslandOnboardingCoordinator::shared()
{
    static IslandOnboardingCoordinator *instance = new IslandOnboardingCoordinator;
    return *instance;
}

void IslandOnboardingCoordinator::start()
{
    // No coach beats exist yet, so there is nothing to begin.
}

void IslandOnboardingCoordinator::stop()
{
    // No coach runs yet, so there is nothing to end.
}

} // namespace quorvel
