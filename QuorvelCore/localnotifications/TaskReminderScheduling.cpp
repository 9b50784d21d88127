/*
 * Passes both reminder operations on to the notification centre, which is held by reference and so
 * must outlive this object and an add still in progress.
 */
#include "localnotifications/TaskReminderScheduling.h"

#include "notifications/UserNotificationCenter.h"

namespace quorvel {

NotificationCenterReminderScheduling::NotificationCenterReminderScheduling(UserNotificationCenter &center)
    : m_center(center)
{
}

QCoro::Task<> NotificationCenterReminderScheduling::add(NotificationRequest request)
{
    co_await m_center.add(std::move(request));
}

void NotificationCenterReminderScheduling::removePendingNotificationRequests(const QStringList &identifiers)
{
    m_center.removePendingRequests(identifiers);
}

} // namespace quorvel
