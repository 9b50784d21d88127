/*
 * Works out when a trigger fires, and converts triggers and wall-clock components to JSON and
 * back. The kind of a trigger decides which of its fields count. Calendar and daily triggers are
 * resolved by instantIn(), so the zone's rules are applied in one place, while an interval is
 * plain addition to the reference. The JSON names no kind: fromJson() tells the kinds apart by the
 * keys toJson() writes.
 */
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
    // Components such as 30 February or hour 24 end here as an invalid date-time, which callers
    // must test for.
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

NotificationTrigger::NotificationTrigger(LocalDateTimeComponents components)
    : NotificationTrigger(Kind::calendar, components, 0)
{
}

// Private, so outside code can't pair a kind with fields that don't belong to it.
NotificationTrigger::NotificationTrigger(Kind kind, LocalDateTimeComponents components, qint64 seconds)
    : m_kind(kind)
    , m_components(components)
    , m_seconds(seconds)
{
}

NotificationTrigger NotificationTrigger::daily(int hour, int minute)
{
    // Year, month and day stay 0, so these components alone name no date; nextFireDate() supplies
    // one before resolving them.
    LocalDateTimeComponents components;
    components.hour = hour;
    components.minute = minute;
    return {Kind::daily, components, 0};
}

NotificationTrigger NotificationTrigger::afterSeconds(qint64 seconds)
{
    return {Kind::interval, {}, seconds};
}

// Judges only the fields the kind uses: a daily trigger passes without a date, and an interval of
// 0 seconds or less fails.
bool NotificationTrigger::isValid() const
{
    switch (m_kind) {
    case Kind::calendar:
        return m_components.isValid();
    case Kind::daily:
        return QTime::isValid(m_components.hour, m_components.minute, 0);
    case Kind::interval:
        return m_seconds > 0;
    }
    return false;
}

QDateTime NotificationTrigger::nextFireDate(const QDateTime &reference, const QTimeZone &zone) const
{
    if (!isValid())
        return {};
    switch (m_kind) {
    case Kind::calendar:
        return m_components.instantIn(zone);
    case Kind::interval:
        // Added in UTC, so a clock change during the wait neither stretches nor shortens it.
        return reference.isValid() ? reference.toUTC().addSecs(m_seconds) : QDateTime();
    case Kind::daily:
        break;
    }
    if (!reference.isValid())
        return {};
    // From the day before: a clock change can put the reference's own day on either side of it.
    QDate day = reference.toTimeZone(zone).date().addDays(-1);
    // With a 09:00 trigger and a reference of 10:00 on the 5th, 09:00 on the 4th and on the 5th
    // are not after the reference, so the 6th is returned. The comparison is strict: a reference
    // of exactly 09:00 on the 5th also gives the 6th, so a moment just shown doesn't come up
    // again.
    for (int step = 0; step < 4; ++step, day = day.addDays(1)) {
        const LocalDateTimeComponents at{day.year(), day.month(), day.day(), m_components.hour, m_components.minute, 0};
        const QDateTime instant = at.instantIn(zone);
        if (instant.isValid() && instant > reference)
            return instant;
    }
    return {};
}

NotificationTrigger NotificationTrigger::fromJson(const Json &json)
{
    const JsonReader reader(json);
    // The two marker keys are tried first, since a calendar trigger is recognised only by having
    // neither. Ranges are not checked here, so a decoded trigger can still be one that isValid()
    // turns down.
    if (reader.contains("daily")) {
        const JsonReader daily = reader.nested("daily");
        return NotificationTrigger::daily(daily.required<int>("hour"), daily.required<int>("minute"));
    }
    if (reader.contains("afterSeconds"))
        return afterSeconds(reader.required<qint64>("afterSeconds"));
    return LocalDateTimeComponents::fromJson(json);
}

Json NotificationTrigger::toJson() const
{
    switch (m_kind) {
    case Kind::calendar:
        // Leaves the switch to write the bare components, the form fromJson() falls back to.
        break;
    case Kind::daily: {
        JsonWriter daily;
        daily.set("hour", m_components.hour).set("minute", m_components.minute);
        JsonWriter writer;
        writer.set("daily", daily.take());
        return writer.take();
    }
    case Kind::interval: {
        JsonWriter writer;
        writer.set("afterSeconds", m_seconds);
        return writer.take();
    }
    }
    return m_components.toJson();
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
