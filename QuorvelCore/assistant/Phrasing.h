#pragma once

#include "assistant/TuvoAction.h"
#include "notes/JournalTask.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// The one-line sentence of an assistant action: fixed English words, the task's title in curly quotes,
// days and times for the user's locale in the user's zone. Plain text: nothing in it is markup or a link.
struct Phrasing
{
    QHash<QUuid, JournalTask> tasksById;
    QDateTime now;
    // The calendar's zone (IANA id; the device's for an empty id); all days are counted in it.
    QString zoneId;
    QLocale locale;

    // A non-blank summary wins; otherwise the sentence of the action's status and kind.
    QString text(const TuvoAction &action) const;
    QString proposalText(const TuvoAction &action) const;
    QString outcomeText(const TuvoAction &action) const;
    QString ambiguousText(const TuvoAction &action) const;
    QString missedText(const TuvoAction &action) const;

    // The known task's non-empty title, else the action's non-empty "title" text.
    std::optional<QString> taskTitle(const TuvoAction &action) const;
    // "today", "tomorrow", a weekday or a short date for "scheduled_date".
    std::optional<QString> dateText(const TuvoAction &action) const;
    // "at 9:00 AM", "tomorrow at …", "on Friday at …", or "at " + the "label" text.
    std::optional<QString> reminderText(const TuvoAction &action) const;
    // Whole days from today to the day of `date`.
    qint64 dayOffset(const QDateTime &date) const;
    // The full weekday 2 to 6 days ahead, the abbreviated month and day otherwise.
    QString dayName(const QDateTime &date) const;

private:
    QString kindSentence(const TuvoAction &action, bool proposed) const;
};

} // namespace quorvel
