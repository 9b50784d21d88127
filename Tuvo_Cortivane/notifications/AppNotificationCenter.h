#pragma once

namespace quorvel {

class UserNotificationCenter;

// The application's notification centre: the desktop's notification service on the session bus with the
// schedule in $XDG_DATA_HOME/Quorvel, dates in the system's zone as TimeZoneMonitor reads it, due
// notifications shown after a wake from sleep, and the delegate asked while the app is in front. Built on
// first use on the main thread and never released.
UserNotificationCenter &appNotificationCenter();

} // namespace quorvel
