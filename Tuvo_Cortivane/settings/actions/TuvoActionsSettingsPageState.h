#pragma once

#include "TuvoActionsSettingsModel.h"
#include "SoundSettingsLauncher.h"
#include "notifications/NotificationRequest.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace quorvel {

class UserNotificationCenter;

// The Tuvo Actions page: its switch model, and whether reminders can show as notifications here (a
// notification service answering on the session bus). The status is read, never asked for.
// "Open Notification Settings" goes through `SoundSettingsLauncher` over `gnome-control-center notifications` or
// `systemsettings kcm_notifications`, hidden when neither is installed.
class TuvoActionsSettingsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvel::TuvoActionsSettingsModel *model READ model CONSTANT)
    Q_PROPERTY(QString remindersText READ remindersText NOTIFY notificationStatusChanged)
    Q_PROPERTY(bool notificationsDenied READ notificationsDenied NOTIFY notificationStatusChanged)
    Q_PROPERTY(bool canOpenNotificationSettings READ canOpenNotificationSettings CONSTANT)

public:
    // The desktop's notification settings: GNOME's panel, then KDE's page.
    static QList<SoundSettingsProgram> notificationSettingsPrograms();

    // A new model over the shared actions service, the app's notification centre and the programs in PATH.
    explicit TuvoActionsSettingsPageState(QObject *parent = nullptr);
    TuvoActionsSettingsPageState(TuvoActionsSettingsModel *model, UserNotificationCenter &notifications,
                                 SoundSettingsLauncher settingsLauncher, QObject *parent = nullptr);

    TuvoActionsSettingsModel *model() const { return m_model; }
    std::optional<NotificationAuthorizationStatus> notificationStatus() const { return m_status; }
    QString remindersText() const;
    bool notificationsDenied() const { return m_status == NotificationAuthorizationStatus::denied; }
    bool canOpenNotificationSettings() const { return m_settingsLauncher.isAvailable(); }

    // The page came on screen: loads the switch unless it has loaded, and reads the notification status.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void refreshNotificationStatus();
    Q_INVOKABLE void openNotificationSettings();

    QCoro::Task<> refreshNotificationStatusTask();

Q_SIGNALS:
    void notificationStatusChanged();

private:
    TuvoActionsSettingsModel *m_model;
    UserNotificationCenter &m_notifications;
    SoundSettingsLauncher m_settingsLauncher;
    std::optional<NotificationAuthorizationStatus> m_status;
};

} // namespace quorvel
