#pragma once

#include "notifications/NotificationRequest.h"

#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

namespace quorvel {

class UserNotificationCenter;

// What a reminder responder needs of local notifications: adding one, and withdrawing pending ones.
class TaskReminderScheduling
{
public:
    virtual ~TaskReminderScheduling() = default;

    // Throws what the centre throws when the request can be neither shown nor kept.
    virtual QCoro::Task<> add(NotificationRequest request) = 0;
    // Shown notifications stay.
    virtual void removePendingNotificationRequests(const QStringList &identifiers) = 0;
};

// The notification centre's own add and withdrawal of pending requests.
class NotificationCenterReminderScheduling final : public TaskReminderScheduling
{
public:
    explicit NotificationCenterReminderScheduling(UserNotificationCenter &center);

    QCoro::Task<> add(NotificationRequest request) override;
    void removePendingNotificationRequests(const QStringList &identifiers) override;

private:
    UserNotificationCenter &m_center;
};

} // namespace quorvel
