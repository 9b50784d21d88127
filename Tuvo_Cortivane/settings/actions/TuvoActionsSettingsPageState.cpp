/*
 * Joins the switch model with the desktop's notification status for one settings page. Showing the
 * page goes through appear(), which starts a load if the model has none yet and reads the
 * notification status afresh. That status arrives asynchronously in m_status, from which the
 * reminder text and the denied flag are derived. Opening the desktop's settings is left to a
 * launcher built from a short list of programs.
 */
#include "TuvoActionsSettingsPageState.h"

#include "TuvoActionsSettingsModel.h"
#include "AppNotificationCenter.h"
#include "SafeLinkOpener.h"
#include "SoundSettingsLauncher.h"
#include "notifications/UserNotificationCenter.h"
#include "support/FireAndForget.h"

namespace quorvel {

QList<SoundSettingsProgram> TuvoActionsSettingsPageState::notificationSettingsPrograms()
{
    return {
        {QStringLiteral("gnome-control-center"), {QStringLiteral("notifications")}},
        {QStringLiteral("systemsettings"), {QStringLiteral("kcm_notifications")}},
    };
}

TuvoActionsSettingsPageState::TuvoActionsSettingsPageState(QObject *parent)
    : TuvoActionsSettingsPageState(nullptr, appNotificationCenter(), SoundSettingsLauncher({}, notificationSettingsPrograms()),
                                   parent)
{
}

// Without a model the page creates one as its own child. A model passed in is kept as a plain
// pointer, so it must outlive the page's use of it.
TuvoActionsSettingsPageState::TuvoActionsSettingsPageState(TuvoActionsSettingsModel *model,
                                                           UserNotificationCenter &notifications,
                                                           SoundSettingsLauncher settingsLauncher, QObject *parent)
    : QObject(parent)
    , m_model(model ? model : new TuvoActionsSettingsModel(this))
    , m_notifications(notifications)
    , m_settingsLauncher(std::move(settingsLauncher))
{
}

// A status not read yet counts as notDetermined, so the page first shows the sentence about
// asking. The cases that break out of the switch share that sentence.
QString TuvoActionsSettingsPageState::remindersText() const
{
    switch (m_status.value_or(NotificationAuthorizationStatus::notDetermined)) {
    case NotificationAuthorizationStatus::authorized:
    case NotificationAuthorizationStatus::provisional:
        return QStringLiteral("A reminder you set by voice shows here at its time, with Done and Snooze.");
    case NotificationAuthorizationStatus::denied:
        return QStringLiteral("Notifications for Tuvo are off, so reminders can't show on this computer.");
    case NotificationAuthorizationStatus::notDetermined:
    case NotificationAuthorizationStatus::ephemeral:
        break;
    }
    return QStringLiteral("Tuvo asks to show notifications the first time you set a reminder.");
}

void TuvoActionsSettingsPageState::appear()
{
    if (!m_model->hasLoaded())
        m_model->startLoad(TuvoActionsSettingsModel::pageAttempts);
    refreshNotificationStatus();
}

void TuvoActionsSettingsPageState::refreshNotificationStatus()
{
    fireAndForget(refreshNotificationStatusTask(), QStringLiteral("TuvoActionsSettings.notifications"));
}

QCoro::Task<> TuvoActionsSettingsPageState::refreshNotificationStatusTask()
{
    // The page may be destroyed while the status is being read, so m_status is written only after
    // this pointer is checked.
    QPointer<TuvoActionsSettingsPageState> self(this);
    const NotificationAuthorizationStatus status = co_await m_notifications.authorizationStatus();
    if (!self)
        co_return;
    m_status = status;
    Q_EMIT notificationStatusChanged();
}

void TuvoActionsSettingsPageState::openNotificationSettings()
{
    // A failed launch is told to the user through the link opener's message instead of passing
    // silently.
    if (!m_settingsLauncher.launch())
        SafeLinkOpener::shared().sayNotOpened(SoundSettingsLauncher::notOpenedSentence);
}

} // namespace quorvel
