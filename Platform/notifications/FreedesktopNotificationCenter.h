#pragma once

#include "notifications/NotificationSchedule.h"
#include "notifications/UserNotificationCenter.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QTimeZone>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusServiceWatcher>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class ClockTimer;

// The desktop's notifications through org.freedesktop.Notifications on the session bus. The service
// keeps no schedule, so requests with a date wait in our own schedule file: one clock timer for the
// earliest, and everything due is shown once the categories are registered (so their buttons come
// with them), on deliverDue() (wake from sleep, a notification service that appears) and when the zone
// changes, in which case dates follow the stored wall-clock components but never come before the
// moment a request was made for. Each identifier is shown once for its moment; a daily request stays for
// its next day, an interval one counts from when it was added. The service's ids of shown notifications
// are kept in the schedule file, so their buttons answer after a restart. Time-sensitive notifications
// go out with urgency 2; the service has no badge.
//
// Answers are broadcasts anybody could send: only those from the current owner of the service name and
// for notifications this process showed are taken, and the delegate gets the request we stored, never
// what the signal carried. Permission is a notification service that answers; nobody is asked.
// Notify goes with the app name "Tuvo Cortivane", the category's actions plus "default", the hints
// desktop-entry "tuvo-cortivane" and sound-name "message-new-instant", and `replaces_id` set to the id the
// service gave this identifier; CloseNotification withdraws shown ones. A new owner of the service name
// forgets the old one's ids. A body is escaped where the service reads markup.
class FreedesktopNotificationCenter final : public QObject, public UserNotificationCenter
{
    Q_OBJECT

public:
    static inline const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString applicationName = QStringLiteral("Tuvo Cortivane");
    static inline const QString desktopEntry = QStringLiteral("tuvo-cortivane");
    static inline const QString soundName = QStringLiteral("message-new-instant");
    // The label of the click action, which most desktops never show as a button.
    static inline const QString defaultActionLabel = QStringLiteral("Open");
    // Long waits are cut into shorter waits, so a changed system clock is noticed within the hour.
    static constexpr qint64 longestTimerWaitMs = 3'600'000;

    struct Options
    {
        Clock &clock;
        QDBusConnection bus = QDBusConnection::sessionBus();
        QString scheduleFile = NotificationSchedule::defaultFilePath();
        // The zone whose clock the date triggers follow; the system's when unset.
        std::function<QTimeZone()> zone = {};
        // Whether the application is in front (asks the delegate then); never when unset.
        std::function<bool()> applicationIsActive = {};
    };

    explicit FreedesktopNotificationCenter(Options options, QObject *parent = nullptr);
    ~FreedesktopNotificationCenter() override;

    QCoro::Task<NotificationAuthorizationStatus> authorizationStatus() override;
    QCoro::Task<bool> requestAuthorization() override;
    QCoro::Task<> add(NotificationRequest request) override;
    QCoro::Task<QList<PendingNotificationRequest>> pendingRequests() override;
    void removePendingRequests(const QStringList &identifiers) override;
    void removeDeliveredNotifications(const QStringList &identifiers) override;
    void setCategories(QList<NotificationCategory> categories) override;
    QList<NotificationCategory> categories() const override { return m_categories; }

    // Shows every waiting request whose time has come.
    void deliverDue();
    // The zone in force changed: dates follow the stored wall-clock components in the new zone.
    void timeZoneChanged();

    // The service's id of the notification shown for `identifier` by this process, if any.
    std::optional<uint> serverId(const QString &identifier) const;

private Q_SLOTS:
    void actionInvoked(uint id, const QString &actionKey);
    void notificationClosed(uint id, uint reason);
    void serverOwnerChanged(const QString &service, const QString &oldOwner, const QString &newOwner);

private:
    using Shown = NotificationSchedule::Shown;

    QTimeZone zone() const;
    void armTimer();
    QCoro::Task<> show(NotificationRequest request);
    QCoro::Task<> showDue(QList<std::pair<NotificationRequest, QDateTime>> due);
    QCoro::Task<QString> bodyText(QString body);
    void forgetShown(uint id);
    void saveShown();
    QCoro::Task<> dropShownOfOtherServices();

    Clock &m_clock;
    QDBusConnection m_bus;
    std::function<QTimeZone()> m_zone;
    std::function<bool()> m_applicationIsActive;
    NotificationSchedule m_schedule;
    QList<NotificationCategory> m_categories;
    std::unique_ptr<ClockTimer> m_timer;
    QDBusServiceWatcher m_serverWatcher;
    // Identifiers whose due request is being shown; a remove or a new add takes them out.
    QSet<QString> m_showing;
    QHash<QString, uint> m_serverIds;
    QHash<uint, Shown> m_shown;
    // Whether the running service reads markup in bodies (asked once per service).
    std::optional<bool> m_bodyMarkup;
    // Nothing is shown before the categories are registered: a reminder would come without its buttons.
    bool m_categoriesRegistered = false;
};

} // namespace quorvel
