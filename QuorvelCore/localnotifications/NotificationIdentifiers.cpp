/*
 * Builds notification identifiers from ids and timer kinds, and recognises those of timers and
 * daily check-ins by comparing text.
 */
#include "localnotifications/NotificationIdentifiers.h"

#include "support/UuidText.h"

using namespace Qt::StringLiterals;

namespace quorvel::NotificationIdentifiers {

QString journalEntryReadyId(const QUuid &entryId)
{
    return journalEntryReadyPrefix + upperText(entryId);
}

QString taskReminderLocalId(const QUuid &taskId)
{
    return taskReminderLocalPrefix + lowerText(taskId);
}

QString meetingAlertId(const QString &meetingId)
{
    return meetingAlertPrefix + meetingId;
}

// Kind "Focus" with index 2 gives "timer-progress-focus-2", which isTimerIdentifier recognises by
// its prefix alone, whatever follows.
QString timerProgressId(const QString &kind, int index)
{
    return timerProgressPrefix + kind.toLower() + u'-' + QString::number(index);
}

// Kind "Focus" gives "timer-focus-completion", equal to the fixed timerFocusCompletion that
// isTimerIdentifier compares whole; a changed pattern here must change there too.
QString timerCompletionId(const QString &kind)
{
    return u"timer-"_s + kind.toLower() + u"-completion"_s;
}

bool isTimerIdentifier(QStringView identifier)
{
    if (identifier.startsWith(timerProgressPrefix))
        return true;
    for (const QString *fixed : {&timerFocusCompletion, &timerBreakCompletion, &timerStopped, &focusModeEnabled,
                                 &focusModeDisabled, &focusSessionReminder}) {
        if (identifier == *fixed)
            return true;
    }
    return false;
}

bool isCheckIn(QStringView identifier)
{
    return identifier == eveningCheckIn || identifier == morningCheckIn;
}

} // namespace quorvel::NotificationIdentifiers
