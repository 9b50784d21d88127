/*
 * Works out the difference between the reminders that should be pending and those that are. make
 * first gathers the wanted reminders, sorts them and cuts them to the limit, then schedules those
 * that are new or changed and withdraws scheduled ones that lost their reason. The kept set links
 * the two halves: a task in it is never withdrawn, even when nothing has to be rescheduled. The
 * current time is passed in, so equal inputs give equal plans.
 */
#include "tasks/ReminderSchedulePlan.h"

#include "support/UuidText.h"

#include <QtCore/QSet>

#include <algorithm>
#include <cstdlib>

namespace quorvel {

namespace {

using Plan = ReminderSchedulePlan;

bool isOthers(const Plan::Candidate &candidate, const QUuid &currentUserId)
{
    return candidate.ownerUserId && *candidate.ownerUserId != currentUserId;
}

// remindAt when still ahead, else a snooze still ahead.
std::optional<QDateTime> fireTimeAhead(const Plan::Candidate &candidate, const QHash<QUuid, QDateTime> &snoozes,
                                       const QDateTime &now)
{
    // A reminder time still ahead wins over any snooze. A time equal to now counts as past.
    if (candidate.remindAt && *candidate.remindAt > now)
        return candidate.remindAt;
    const auto snooze = snoozes.constFind(candidate.taskId);
    if (snooze != snoozes.cend() && *snooze > now)
        return *snooze;
    return std::nullopt;
}

bool isPendingUnchanged(const Plan::Reminder &reminder, const QHash<QUuid, Plan::Scheduled> &scheduled)
{
    const auto pending = scheduled.constFind(reminder.taskId);
    if (pending == scheduled.cend())
        return false;
    // The drift counts in both directions: for a wanted time of 10:00:00, a pending 10:01:30 is
    // unchanged, while 10:01:31 is scheduled again. A changed title reschedules at any drift.
    const qint64 driftMs = std::llabs(pending->fireAt.msecsTo(reminder.fireAt));
    return driftMs <= std::chrono::milliseconds(Plan::fireTimeTolerance).count() && pending->title == reminder.title;
}

bool shouldWithdraw(const QUuid &taskId, const Plan::Scheduled &pending, const QSet<QUuid> &kept,
                    const std::optional<QUuid> &currentUserId, const QHash<QUuid, const Plan::Candidate *> &byId,
                    const QHash<QUuid, QDateTime> &snoozes, const QDateTime &now)
{
    if (kept.contains(taskId))
        return false;
    // Signed out, nothing is wanted, so every scheduled reminder goes, delivered ones included.
    if (!currentUserId)
        return true;
    // Still to fire but not kept means it is no longer wanted or fell beyond the limit.
    if (pending.fireAt > now)
        return true;
    const Plan::Candidate *candidate = byId.value(taskId);
    if (!candidate)
        return true;
    if (candidate->isCompleted || isOthers(*candidate, *currentUserId))
        return true;
    if (!candidate->remindAt)
        return true;
    // A due reminder whose snooze lies ahead gets here only when the limit cut it from the wanted
    // list.
    if (fireTimeAhead(*candidate, snoozes, now))
        return true;
    // Open, the user's, come due and not snoozed ahead: leave the delivered reminder in place.
    return false;
}

} // namespace

QString ReminderSchedulePlan::Reminder::identifier() const
{
    return ReminderSchedulePlan::identifier(taskId);
}

QString ReminderSchedulePlan::identifier(const QUuid &taskId)
{
    return identifierPrefix.toString() + lowerText(taskId);
}

std::optional<QUuid> ReminderSchedulePlan::taskId(QStringView identifier)
{
    if (!identifier.startsWith(identifierPrefix))
        return std::nullopt;
    // Text with the right prefix but no valid id after it also gives nothing.
    return parseUuidText(identifier.mid(identifierPrefix.size()));
}

ReminderSchedulePlan ReminderSchedulePlan::make(const QList<Candidate> &candidates,
                                                const std::optional<QUuid> &currentUserId,
                                                const QHash<QUuid, Scheduled> &scheduled,
                                                const QHash<QUuid, QDateTime> &snoozes, const QDateTime &now)
{
    QList<Reminder> wanted;
    if (currentUserId) {
        for (const Candidate &candidate : candidates) {
            if (candidate.isCompleted || isOthers(candidate, *currentUserId))
                continue;
            if (const std::optional<QDateTime> fireAt = fireTimeAhead(candidate, snoozes, now))
                wanted.append(Reminder{candidate.taskId, candidate.title, *fireAt, candidate.entryId});
        }
    }
    std::stable_sort(wanted.begin(), wanted.end(), [](const Reminder &a, const Reminder &b) {
        if (a.fireAt != b.fireAt)
            return a.fireAt < b.fireAt;
        // Breaks ties between equal times, so the cut below does not depend on the order of the
        // candidates.
        return a.identifier() < b.identifier();
    });
    // The latest ones are dropped: of 40 wanted, the 8 furthest ahead are left out, and any of
    // them already pending is withdrawn below.
    if (wanted.size() > maxScheduled)
        wanted.resize(maxScheduled);

    ReminderSchedulePlan plan;
    QSet<QUuid> kept;
    for (const Reminder &reminder : std::as_const(wanted)) {
        // Recorded before the unchanged test, otherwise an unchanged reminder would be withdrawn.
        kept.insert(reminder.taskId);
        if (!isPendingUnchanged(reminder, scheduled))
            plan.toSchedule.append(reminder);
    }

    QHash<QUuid, const Candidate *> byId;
    for (const Candidate &candidate : candidates) {
        // The first candidate wins when a task id occurs twice. The pointers refer into
        // candidates, which stays unmodified here.
        if (!byId.contains(candidate.taskId))
            byId.insert(candidate.taskId, &candidate);
    }
    for (auto it = scheduled.cbegin(); it != scheduled.cend(); ++it) {
        if (shouldWithdraw(it.key(), it.value(), kept, currentUserId, byId, snoozes, now))
            plan.toRemove.append(it.key());
    }
    // QHash iterates in no fixed order, so sorting makes the result repeatable.
    std::sort(plan.toRemove.begin(), plan.toRemove.end(),
              [](const QUuid &a, const QUuid &b) { return upperText(a) < upperText(b); });
    return plan;
}

} // namespace quorvel
