#pragma once

#include "notifications/UserNotificationCenter.h"

#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

// The notification centre's delegate: while the application is in front only task reminders are
// shown (banner, list, sound); answers to a task reminder complete it, snooze it for an hour or open
// it. Answers to every other category are left alone. Keeps no state between notifications.
class MacNotificationDelegate final : public UserNotificationCenterDelegate
{
public:
    static inline const QString taskRemindersThread = QStringLiteral("task-reminders");
    static inline const QString taskReminderCategory = QStringLiteral("TASK_REMINDER");
    static inline const QString doneAction = QStringLiteral("TASK_REMINDER_DONE");
    static inline const QString snoozeAction = QStringLiteral("TASK_REMINDER_SNOOZE");
    static constexpr int snoozeMinutes = 60;

    struct Collaborators
    {
        // The reminder scheduler's Done and Snooze.
        std::function<QCoro::Task<>(QUuid taskId, QString title, std::optional<QUuid> entryId)> completeTask;
        std::function<QCoro::Task<>(QUuid taskId, QString title, std::optional<QUuid> entryId, int minutes)> snooze;
        // The main window: whether one exists, opening one (absent until the window scene registered it),
        // and bringing the application to the front.
        std::function<bool()> hasMainWindow;
        std::function<void()> openMainWindow;
        std::function<void()> activate;
        // Opens a note at a task ("Quorvel.OpenActions", then "Quorvel.OpenEntry" twice).
        std::function<QCoro::Task<>(QUuid entryId, std::optional<QUuid> taskId)> postOpenEntryRequest;
        // Posts "Quorvel.OpenActions" without an object.
        std::function<void()> postOpenActions;
    };

    explicit MacNotificationDelegate(Collaborators collaborators);

    // Over the shared reminder scheduler and the main window; built on first use and never released.
    static MacNotificationDelegate &shared();
    // Set before the shared delegate is first used (the window services are wired at start-up).
    static void configureShared(Collaborators collaborators);

    NotificationPresentationOptions willPresent(const NotificationRequest &request) override;
    QCoro::Task<> didReceive(NotificationResponse response) override;

    QCoro::Task<> handleReminderAction(QString actionIdentifier, QUuid taskId, QString title, std::optional<QUuid> entryId);
    QCoro::Task<> openReminder(QUuid taskId, std::optional<QUuid> entryId);

    // A user-info value as a UUID: text in either letter case; none for anything else.
    static std::optional<QUuid> uuidIn(const QVariantMap &userInfo, const QString &key);

private:
    Collaborators m_collaborators;
};

} // namespace quorvel
