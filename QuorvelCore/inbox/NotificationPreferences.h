#pragma once

#include "support/Json.h"

#include <QtCore/QUuid>

namespace quorvel {

// A user's notification switches, one row of "notification_preferences". A missing or null flag reads
// as on, except the focus brief by e-mail, which reads as off: the same values a user without a row gets.
struct NotificationPreferences
{
    bool notifyConnectionRequests = true;
    bool notifyShares = true;
    bool notifyTaskAssignments = true;
    bool notifyTaskCompletions = true;
    bool pushEnabled = true;
    bool emailEnabled = true;
    bool emailFocusBrief = false;

    static NotificationPreferences fromJson(const Json &json);
    Json toJson() const;
    friend bool operator==(const NotificationPreferences &, const NotificationPreferences &) = default;
};

// The row written for a user: "user_id" first, then every flag (or every flag changed from `over`).
struct NotificationPreferencesUpsert
{
    QUuid userId;
    NotificationPreferences preferences;
    // Set: only the flags that differ from these are written.
    std::optional<NotificationPreferences> over = std::nullopt;

    Json toJson() const;
};

} // namespace quorvel
