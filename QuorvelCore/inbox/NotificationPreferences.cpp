/*
 * Converts the notification switches from and to their backend row, and builds the row an upsert
 * sends, cut down to the changed flags when an earlier state is given.
 */
#include "inbox/NotificationPreferences.h"

#include "support/UuidText.h"

namespace quorvel {

NotificationPreferences NotificationPreferences::fromJson(const Json &json)
{
    const JsonReader reader(json);
    // The values are positional and all bool, so their order must follow the field declarations; a
    // swapped pair would still compile.
    return NotificationPreferences{
        reader.valueOr<bool>("notify_connection_requests", true),
        reader.valueOr<bool>("notify_shares", true),
        reader.valueOr<bool>("notify_task_assignments", true),
        reader.valueOr<bool>("notify_task_completions", true),
        reader.valueOr<bool>("push_enabled", true),
        reader.valueOr<bool>("email_enabled", true),
        reader.valueOr<bool>("email_focus_brief", false),
    };
}

Json NotificationPreferences::toJson() const
{
    return Json{{"notify_connection_requests", notifyConnectionRequests},
                {"notify_shares", notifyShares},
                {"notify_task_assignments", notifyTaskAssignments},
                {"notify_task_completions", notifyTaskCompletions},
                {"push_enabled", pushEnabled},
                {"email_enabled", emailEnabled},
                {"email_focus_brief", emailFocusBrief}};
}

Json NotificationPreferencesUpsert::toJson() const
{
    Json row{{"user_id", upperText(userId).toStdString()}};
    const Json flags = preferences.toJson();
    const Json before = over ? over->toJson() : Json::object();
    // Both objects come from the same toJson, so before has each key looked up here. If only
    // push_enabled differs, the row is user_id and push_enabled.
    for (const auto &[key, value] : flags.items())
        if (!over || before[key] != value)
            row[key] = value;
    return row;
}

} // namespace quorvel
