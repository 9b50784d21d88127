#pragma once

#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QTime>

namespace quorvel {

struct CalendarMeetingPreview;
class UpcomingMeetingService;

// A meeting's start in the user's short time form ("2:30 PM") in the service's zone; empty when the start
// cannot be read.
QString meetingStartTimeText(const CalendarMeetingPreview &meeting, const UpcomingMeetingService &service);
// A time in the locale's short form, without seconds.
QString shortTimeText(const QTime &time, const QLocale &locale = QLocale());

} // namespace quorvel
