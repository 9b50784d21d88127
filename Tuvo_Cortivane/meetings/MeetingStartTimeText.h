#pragma once

#include <QtCore/QString>

namespace quorvel {

struct CalendarMeetingPreview;
class UpcomingMeetingService;

// A meeting's start in the user's short time form ("2:30 PM") in the service's zone; empty when the start
// cannot be read.
QString meetingStartTimeText(const CalendarMeetingPreview &meeting, const UpcomingMeetingService &service);

} // namespace quorvel
