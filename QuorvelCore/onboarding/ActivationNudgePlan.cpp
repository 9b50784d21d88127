/*
 * Plans up to two reminders, on the first and second day after an anchor, at wall-clock times in a
 * given zone. nudges gets each moment from firstMomentShowing, which deals with clock changes, and
 * dueIds reuses the same plan to tell which reminders fall on a day.
 */
#include "onboarding/ActivationNudgePlan.h"

#include <algorithm>

namespace quorvel::ActivationNudgePlan {

QDateTime firstMomentShowing(const QDate &date, const QTime &time, const QTimeZone &zone)
{
    if (!date.isValid() || !time.isValid() || !zone.isValid())
        return {};
    // The wall-clock time read as if it were UTC; each offset in force near it names one candidate.
    const QDateTime wall(date, time, Qt::UTC);
    // Offsets are shorter than a day, so the real moment lies within this window.
    const QDateTime from = wall.addDays(-1);
    const QDateTime to = wall.addDays(1);
    QList<int> offsets{zone.offsetFromUtc(from)};
    const QTimeZone::OffsetDataList changes = zone.transitions(from, to);
    for (const QTimeZone::OffsetData &change : changes)
        offsets.append(change.offsetFromUtc);

    QDateTime first;
    for (const int offset : std::as_const(offsets)) {
        const QDateTime candidate = wall.addSecs(-offset);
        // A candidate counts only if its offset is in force at that moment. When clocks go back
        // from UTC-4 to UTC-5, 01:30 occurs at 05:30 and 06:30 UTC, and the earlier is kept.
        if (zone.offsetFromUtc(candidate) == offset && (!first.isValid() || candidate < first))
            first = candidate;
    }
    if (first.isValid())
        return first;
    // Skipped by a change: the change itself is the first moment after the gap.
    for (const QTimeZone::OffsetData &change : changes) {
        const int before = zone.offsetFromUtc(change.atUtc.addSecs(-1));
        const QDateTime gapStart = change.atUtc.addSecs(before);
        const QDateTime gapEnd = change.atUtc.addSecs(change.offsetFromUtc);
        // For clocks jumping from 02:00 to 03:00, 02:30 lies in this range and gives the moment of
        // the jump.
        if (wall >= gapStart && wall < gapEnd)
            return change.atUtc;
    }
    return {};
}

QList<Nudge> nudges(const QDateTime &anchor, const QDateTime &now, const QTimeZone &zone, std::optional<int> hour,
                    int minute)
{
    const QDate anchorDay = anchor.toTimeZone(zone).date();
    // An hour outside 0 to 23 counts as not chosen, and the minute is then ignored too.
    const bool chosen = hour && *hour >= 0 && *hour <= 23;
    const QTime day1Time = chosen ? QTime(*hour, std::clamp(minute, 0, 59)) : QTime(9, 0);
    const QTime day2Time = chosen ? day1Time : QTime(19, 0);

    QList<Nudge> planned;
    for (const Nudge &nudge : {Nudge{day1Id, firstMomentShowing(anchorDay.addDays(1), day1Time, zone)},
                               Nudge{day2Id, firstMomentShowing(anchorDay.addDays(2), day2Time, zone)}}) {
        if (nudge.fireAt.isValid() && nudge.fireAt > now)
            planned.append(nudge);
    }
    return planned;
}

QSet<QString> dueIds(const QDateTime &anchor, const QDateTime &day, const QTimeZone &zone)
{
    const QDate date = day.toTimeZone(zone).date();
    QSet<QString> ids;
    // Passing the anchor as now keeps reminders that have already fired in the plan. Only dates
    // are compared, so the default times are enough.
    for (const Nudge &nudge : nudges(anchor, anchor, zone, std::nullopt, 0)) {
        if (nudge.fireAt.toTimeZone(zone).date() == date)
            ids.insert(nudge.id);
    }
    return ids;
}

} // namespace quorvel::ActivationNudgePlan
