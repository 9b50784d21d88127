/*
 * Tests the handled flags in a fixed order and returns the first prompt still open; a false
 * `allowed` or `eligible` ends it before any flag is read.
 */
#include "onboarding/ActivationPermissionPolicy.h"

namespace quorvel::ActivationPermissionPolicy {

std::optional<Prompt> nextPrompt(bool allowed, bool eligible, bool analyticsHandled, bool trackingHandled,
                                 bool reminderHandled)
{
    if (!allowed || !eligible)
        return std::nullopt;
    if (!analyticsHandled)
        return Prompt::analytics;
    if (!trackingHandled)
        return Prompt::tracking;
    if (!reminderHandled)
        return Prompt::reminder;
    return std::nullopt;
}

} // namespace quorvel::ActivationPermissionPolicy
