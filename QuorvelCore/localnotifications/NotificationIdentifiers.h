#pragma once

#include "support/CoreDefaults.h"

#include <QtCore/QString>
#include <QtCore/QStringView>
#include <QtCore/QUuid>

namespace quorvel {

// The texts that tie local notifications together: request identifiers (fixed ones, and prefixes followed
// directly by an id), category identifiers and action identifiers. All case-sensitive.
namespace NotificationIdentifiers {

inline const QString testNotification = QStringLiteral("test-notification");
inline const QString &eveningCheckIn = TaskCarryoverServiceIdentifiers::eveningCheckInIdentifier;
inline const QString &morningCheckIn = TaskCarryoverServiceIdentifiers::morningCheckInIdentifier;
// Followed by the task's UUID in lower case.
inline const QString taskReminderPrefix = QStringLiteral("task-reminder-");
// The follow-up reminder this device schedules after a reminder action.
inline const QString taskReminderLocalPrefix = QStringLiteral("task-reminder-local-");
inline const QString timerProgressPrefix = QStringLiteral("timer-progress-");
inline const QString timerFocusCompletion = QStringLiteral("timer-focus-completion");
inline const QString timerBreakCompletion = QStringLiteral("timer-break-completion");
inline const QString timerStopped = QStringLiteral("timer-stopped");
inline const QString focusModeEnabled = QStringLiteral("focus-mode-enabled");
inline const QString focusModeDisabled = QStringLiteral("focus-mode-disabled");
inline const QString focusSessionReminder = QStringLiteral("focus-session-reminder");
inline const QString journalEntryReadyPrefix = QStringLiteral("journal-entry-ready-");
inline const QString meetingAlertPrefix = QStringLiteral("meeting-alert-");
inline const QString meetingDispatchPrefix = QStringLiteral("meeting-dispatch-");

// "journal-entry-ready-" + the id in upper case.
QString journalEntryReadyId(const QUuid &entryId);
// "task-reminder-local-" + the id in lower case.
QString taskReminderLocalId(const QUuid &taskId);
// "meeting-alert-" + the meeting id unchanged.
QString meetingAlertId(const QString &meetingId);
// "timer-progress-<kind in lower case>-<index>".
QString timerProgressId(const QString &kind, int index);
// "timer-<kind in lower case>-completion".
QString timerCompletionId(const QString &kind);

bool isTimerIdentifier(QStringView identifier);
bool isCheckIn(QStringView identifier);

} // namespace NotificationIdentifiers

namespace NotificationCategories {

inline const QString taskCarryover = QStringLiteral("TASK_CARRYOVER");
inline const QString meetingAlert = QStringLiteral("MEETING_ALERT");
inline const QString meetingAlertInPerson = QStringLiteral("MEETING_ALERT_IN_PERSON");
inline const QString taskReminder = QStringLiteral("TASK_REMINDER");

} // namespace NotificationCategories

namespace NotificationActions {

inline const QString carryOver = QStringLiteral("CARRY_OVER_ACTION");
inline const QString reviewLater = QStringLiteral("REVIEW_LATER_ACTION");
inline const QString meetingRecord = QStringLiteral("MEETING_RECORD_ACTION");
inline const QString meetingNotetaker = QStringLiteral("MEETING_NOTETAKER_ACTION");
inline const QString meetingJoin = QStringLiteral("MEETING_JOIN_ACTION");
inline const QString taskReminderDone = QStringLiteral("TASK_REMINDER_DONE");
inline const QString taskReminderSnooze = QStringLiteral("TASK_REMINDER_SNOOZE");

} // namespace NotificationActions

} // namespace quorvel
