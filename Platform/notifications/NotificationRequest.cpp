#include "NotificationRequest.h"

using namespace Qt::StringLiterals;

namespace quorvel {

LocalDateTimeComponents LocalDateTimeComponents::of(const QDateTime &instant, const QTimeZone &zone)
{
    const QDateTime local = instant.toTimeZone(zone);
    const QDate date = local.date();
    const QTime time = local.time();
    return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
}

bool LocalDateTimeComponents::isValid() const
{
    return QDate::isValid(year, month, day) && QTime::isValid(hour, minute, second);
}

QDateTime LocalDateTimeComponents::instantIn(const QTimeZone &zone) const
{
    if (!isValid())
        return {};
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), zone).toUTC();
}

LocalDateTimeComponents LocalDateTimeComponents::fromJson(const Json &json)
{
    const JsonReader reader(json);
    return {reader.required<int>("year"),   reader.required<int>("month"),  reader.required<int>("day"),
            reader.required<int>("hour"),   reader.required<int>("minute"), reader.required<int>("second")};
}

Json LocalDateTimeComponents::toJson() const
{
    JsonWriter writer;
    writer.set("year", year).set("month", month).set("day", day);
    writer.set("hour", hour).set("minute", minute).set("second", second);
    return writer.take();
}

UserNotificationError UserNotificationError::invalidTrigger()
{
    return {UserNotificationErrorKind::invalidTrigger, u"The notification's date and time don't exist."_s};
}

UserNotificationError UserNotificationError::notSaved()
{
    return {UserNotificationErrorKind::notSaved, u"The notification schedule couldn't be saved."_s};
}

UserNotificationError UserNotificationError::noServer()
{
    return {UserNotificationErrorKind::noServer, u"No notification service is running on this desktop."_s};
}

UserNotificationError UserNotificationError::refused(const QString &serverMessage)
{
    return {UserNotificationErrorKind::refused, u"The notification service refused the notification: "_s + serverMessage};
}

} // namespace quorvel
