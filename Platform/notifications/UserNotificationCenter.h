#pragma once

#include "notifications/NotificationRequest.h"

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

namespace quorvel {

// Told how to show a notification while the application is in front, and of the user's answers.
class UserNotificationCenterDelegate
{
public:
    virtual ~UserNotificationCenterDelegate() = default;

    // Answered at once; an empty set shows nothing, lists nothing and plays nothing.
    virtual NotificationPresentationOptions willPresent(const NotificationRequest &request) = 0;
    // The user answered a shown notification; the request is the one this centre shows, never what the
    // answer carried.
    virtual QCoro::Task<> didReceive(NotificationResponse response) = 0;
};

// The desktop's notifications as the application uses them: permission, requests shown now or once at a
// local date-time, the pending ones with their next date, withdrawing pending and shown ones, categories
// with their buttons, and a delegate. Used on the user-interface thread.
class UserNotificationCenter
{
public:
    virtual ~UserNotificationCenter() = default;

    virtual QCoro::Task<NotificationAuthorizationStatus> authorizationStatus() = 0;
    // Asks for alerts and sounds; false when refused or when asking failed. Never throws.
    virtual QCoro::Task<bool> requestAuthorization() = 0;

    // Throws UserNotificationError when the request can be neither shown nor kept.
    virtual QCoro::Task<> add(NotificationRequest request) = 0;
    virtual QCoro::Task<QList<PendingNotificationRequest>> pendingRequests() = 0;
    virtual void removePendingRequests(const QStringList &identifiers) = 0;
    virtual void removeDeliveredNotifications(const QStringList &identifiers) = 0;

    // Replaces the categories held before.
    virtual void setCategories(QList<NotificationCategory> categories) = 0;
    virtual QList<NotificationCategory> categories() const = 0;

    // Not owned; it must outlive the centre or be cleared first.
    void setDelegate(UserNotificationCenterDelegate *delegate) { m_delegate = delegate; }
    UserNotificationCenterDelegate *delegate() const { return m_delegate; }

private:
    UserNotificationCenterDelegate *m_delegate = nullptr;
};

} // namespace quorvel
