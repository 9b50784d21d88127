#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

#include <optional>

namespace quorvel {

// The two activation reminders that bring a new user back on the first and second day after an anchor
// date: 09:00 and 19:00 by default, or both at one chosen hour and minute. Pure: the zone whose calendar
// days count and the current time are passed in.
namespace ActivationNudgePlan {

inline const QString day1Id = QStringLiteral("activation_day1");
inline const QString day2Id = QStringLiteral("activation_day2");

struct Nudge
{
    QString id;
    QDateTime fireAt;

    friend bool operator==(const Nudge &, const Nudge &) = default;
};

// Day 1 then day 2 after the start of the anchor's day, keeping those strictly later than `now`. An hour
// of 0-23 sets both times (minute clamped to 0-59, second 0); without one, or out of range, 09:00 and
// 19:00 (the minute ignored). A time a clock change skips fires at the first time after the gap; a time
// shown twice fires at its first occurrence.
QList<Nudge> nudges(const QDateTime &anchor, const QDateTime &now, const QTimeZone &zone, std::optional<int> hour,
                    int minute);
// The ids, planned from `anchor` at the default times, that fire on `day`'s calendar day.
QSet<QString> dueIds(const QDateTime &anchor, const QDateTime &day, const QTimeZone &zone);

// The first moment at which `zone`'s clock shows `time` on `date`, or the first moment after it when a clock
// change skips that time. Invalid for an invalid date or time.
QDateTime firstMomentShowing(const QDate &date, const QTime &time, const QTimeZone &zone);

} // namespace ActivationNudgePlan

} // namespace quorvel
