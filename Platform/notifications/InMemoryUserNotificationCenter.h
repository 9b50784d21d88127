#pragma once

#include "notifications/UserNotificationCenter.h"

#include <QtCore/QHash>
#include <QtCore/QTimeZone>

#include <optional>

namespace quorvel {

class Clock;

// The notification centre in memory, for tests and demonstrations: scripted permission, every request it
// was given, the pending ones with dates in its own zone, the shown ones, and answers sent to the delegate.
class InMemoryUserNotificationCenter final : public UserNotificationCenter
{
public:
    explicit InMemoryUserNotificationCenter(Clock &clock, QTimeZone zone = QTimeZone::systemTimeZone());

    NotificationAuthorizationStatus status = NotificationAuthorizationStatus::authorized;
    // What a permission request decides while the status is not determined.
    bool grants = true;
    int authorizationRequests = 0;
    // The next add fails with this error and keeps nothing.
    std::optional<UserNotificationError> failNextAdd;

    // Every request handed to add, in order.
    QList<NotificationRequest> added;
    // Shown notifications, oldest first; a request shown again replaces its earlier one.
    QList<NotificationRequest> delivered;
    // The identifiers of each remove call.
    QList<QStringList> removedPending;
    QList<QStringList> removedDelivered;

    const QTimeZone &timeZone() const { return m_zone; }
    void setTimeZone(QTimeZone zone) { m_zone = std::move(zone); }
    const QList<NotificationRequest> &pending() const { return m_pending; }

    // Shows the pending requests whose time has come in the centre's zone; a daily one stays for its next day.
    void deliverDue();
    // The user answers the shown notification of `identifier`; nothing when none is shown.
    QCoro::Task<> respond(QString identifier, QString actionIdentifier);

    QCoro::Task<NotificationAuthorizationStatus> authorizationStatus() override;
    QCoro::Task<bool> requestAuthorization() override;
    QCoro::Task<> add(NotificationRequest request) override;
    QCoro::Task<QList<PendingNotificationRequest>> pendingRequests() override;
    void removePendingRequests(const QStringList &identifiers) override;
    void removeDeliveredNotifications(const QStringList &identifiers) override;
    void setCategories(QList<NotificationCategory> categories) override { m_categories = std::move(categories); }
    QList<NotificationCategory> categories() const override { return m_categories; }

private:
    void show(const NotificationRequest &request);
    QDateTime nextFireDate(const NotificationRequest &request) const;

    Clock &m_clock;
    QTimeZone m_zone;
    QList<NotificationRequest> m_pending;
    // When each daily or interval request was added, or a daily one last shown: its dates count from then.
    QHash<QString, QDateTime> m_references;
    QList<NotificationCategory> m_categories;
};

} // namespace quorvel
