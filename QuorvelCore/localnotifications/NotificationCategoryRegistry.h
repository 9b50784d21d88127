#pragma once

#include "notifications/NotificationRequest.h"

#include <QtCore/QList>

namespace quorvel {

class UserNotificationCenter;

// The application's four notification categories with their buttons.
namespace NotificationCategoryRegistry {

// Built anew on every call: "TASK_CARRYOVER", "MEETING_ALERT", "MEETING_ALERT_IN_PERSON", "TASK_REMINDER".
QList<NotificationCategory> categories();
// Sets exactly these categories on the centre, replacing what it held. ("register" is a C++ keyword.)
void registerOn(UserNotificationCenter &center);

} // namespace NotificationCategoryRegistry

} // namespace quorvel
