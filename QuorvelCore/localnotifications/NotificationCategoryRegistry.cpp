/*
 * Builds the sets of buttons a notification can offer and installs them on the notification centre
 * in a single call. NotificationDelegate compares the action identifiers of a response with the
 * same constants, so a new meeting alert button without a branch there is handled as a plain tap.
 */
#include "localnotifications/NotificationCategoryRegistry.h"

#include "localnotifications/NotificationIdentifiers.h"
#include "notifications/UserNotificationCenter.h"

using namespace Qt::StringLiterals;

namespace quorvel::NotificationCategoryRegistry {

QList<NotificationCategory> categories()
{
    const NotificationAction carryOver{NotificationActions::carryOver, u"Carry Over All"_s, true};
    const NotificationAction reviewLater{NotificationActions::reviewLater, u"Review Later"_s, false};
    const NotificationAction record{NotificationActions::meetingRecord, u"Record here"_s, true};
    const NotificationAction notetaker{NotificationActions::meetingNotetaker, u"Send notetaker"_s, false};
    const NotificationAction join{NotificationActions::meetingJoin, u"Join"_s, true};
    const NotificationAction done{NotificationActions::taskReminderDone, u"Done"_s, false};
    const NotificationAction snooze{NotificationActions::taskReminderSnooze, u"Snooze 1 hour"_s, false};
    // Both meeting categories use the same record action, so a press on it carries the same
    // identifier from either.
    return {
        {NotificationCategories::taskCarryover, {carryOver, reviewLater}},
        {NotificationCategories::meetingAlert, {record, notetaker, join}},
        {NotificationCategories::meetingAlertInPerson, {record}},
        {NotificationCategories::taskReminder, {done, snooze}},
    };
}

void registerOn(UserNotificationCenter &center)
{
    center.setCategories(categories());
}

} // namespace quorvel::NotificationCategoryRegistry
