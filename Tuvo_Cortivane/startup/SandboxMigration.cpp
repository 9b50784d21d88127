/*
 * Stores the completed flag on the first call; an absent flag counts as not completed.
 */
#include "SandboxMigration.h"

#include "preferences/Preferences.h"

namespace quorvel {

void migrateSandboxContainer(Preferences &standard)
{
    if (standard.boolValue(SandboxMigration::completedKey).value_or(false))
        return;
    standard.setBool(SandboxMigration::completedKey, true);
}

} // namespace quorvel
