/*
 * Turns a meeting's start into a short clock text, moving it to the service's time zone before the
 * date is dropped.
 */
#include "MeetingStartTimeText.h"

#include "meetings/UpcomingMeetingService.h"

#include <QtCore/QLocale>

using namespace Qt::StringLiterals;

namespace quorvel {

QString meetingStartTimeText(const CalendarMeetingPreview &meeting, const UpcomingMeetingService &service)
{
    const std::optional<QDateTime> start = service.startDate(meeting);
    if (!start)
        return {};
    return shortTimeText(start->toTimeZone(service.zone()).time());
}

QString shortTimeText(const QTime &time, const QLocale &locale)
{
    // Some locales' short form carries seconds.
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // "h:mm:ss AP" becomes "h:mm AP", so 14:30:05 reads "2:30 PM" in an English locale.
    format.remove(u":ss"_s);
    return locale.toString(time, format);
}

} // namespace quorvel
