#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <chrono>
#include <optional>

namespace quorvel {

// Which task reminders the reminder scheduler adds and which pending ones it withdraws, computed from
// the tasks, the signed-in user, the pending schedule, the snoozes and the time. Reads no clock or store.
struct ReminderSchedulePlan
{
    // One task offered for a reminder; no owner counts as the signed-in user.
    struct Candidate
    {
        QUuid taskId;
        QString title;
        std::optional<QDateTime> remindAt;
        bool isCompleted = false;
        std::optional<QUuid> ownerUserId;
        std::optional<QUuid> entryId;

        friend bool operator==(const Candidate &, const Candidate &) = default;
    };

    // One wanted reminder.
    struct Reminder
    {
        QUuid taskId;
        QString title;
        QDateTime fireAt;
        std::optional<QUuid> entryId;

        QString identifier() const;

        friend bool operator==(const Reminder &, const Reminder &) = default;
    };

    // What the scheduler knows of one pending task reminder.
    struct Scheduled
    {
        QDateTime fireAt;
        QString title;

        friend bool operator==(const Scheduled &, const Scheduled &) = default;
    };

    static constexpr QStringView identifierPrefix = u"task-reminder-";
    static constexpr int maxScheduled = 32;
    // A pending fire time at most this far from the wanted one counts as unchanged.
    static constexpr std::chrono::seconds fireTimeTolerance{90};

    // Reminders to add (or add again over the pending one of the same identifier), earliest first.
    QList<Reminder> toSchedule;
    // Task ids whose pending reminder goes, ascending.
    QList<QUuid> toRemove;

    // "task-reminder-" + the id's lower-case canonical text.
    static QString identifier(const QUuid &taskId);
    // The task id of one of our identifiers; nothing for any other text.
    static std::optional<QUuid> taskId(QStringView identifier);

    static ReminderSchedulePlan make(const QList<Candidate> &candidates, const std::optional<QUuid> &currentUserId,
                                     const QHash<QUuid, Scheduled> &scheduled,
                                     const QHash<QUuid, QDateTime> &snoozes, const QDateTime &now);

    friend bool operator==(const ReminderSchedulePlan &, const ReminderSchedulePlan &) = default;
};

} // namespace quorvel
