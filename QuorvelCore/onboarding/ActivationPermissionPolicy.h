#pragma once

#include <optional>

namespace quorvel {

// Which permission prompt of the activation step comes next: the analytics consent question, the tracking
// question, then the notification permission that reminders need; one at a time, each after the earlier
// ones were handled. What "allowed" and "eligible" stand for is the asking screen's.
namespace ActivationPermissionPolicy {

enum class Prompt { analytics, tracking, reminder };

std::optional<Prompt> nextPrompt(bool allowed, bool eligible, bool analyticsHandled, bool trackingHandled,
                                 bool reminderHandled);

} // namespace ActivationPermissionPolicy

} // namespace quorvel
