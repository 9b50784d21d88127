#pragma once

#include "localnotifications/CarryoverType.h"
#include "notifications/NotificationRequest.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <qcoro/qcorotask.h>

namespace quorvel {

class NotificationAnalytics;
class UserNotificationCenter;
struct JournalTask;

// The daily task check-ins: an evening (20:00) and a morning (08:00) notification repeating every day at
// that wall-clock time of the zone in force, which invite the user to carry unfinished tasks over; a test
// notification five seconds out; and which tasks a carry-over concerns. Keeps no state beyond its fields:
// it does not remember what it scheduled. No operation throws; every failure ends in one log line.
class TaskCarryoverService
{
public:
    static constexpr int eveningHour = 20;
    static constexpr int morningHour = 8;
    static constexpr qint64 testNotificationSeconds = 5;

    TaskCarryoverService(UserNotificationCenter &notificationCenter, NotificationAnalytics &analytics);
    virtual ~TaskCarryoverService() = default;

    const QString &eveningCheckInIdentifier() const { return m_eveningCheckInIdentifier; }
    const QString &morningCheckInIdentifier() const { return m_morningCheckInIdentifier; }
    UserNotificationCenter &notificationCenter() const { return m_notificationCenter; }

    // The desktop has no permission model: granted, so both check-ins are scheduled, evening first.
    virtual QCoro::Task<> requestAuthorizationAndSchedule();
    // Withdraws both pending check-ins; shown ones stay.
    virtual void cancelAllCheckIns();
    virtual QCoro::Task<> scheduleTestNotification();
    virtual QCoro::Task<> scheduleEveningCheckIn();
    virtual QCoro::Task<> scheduleMorningCheckIn();
    virtual void configureCategories();
    virtual int countOfTasksToCarry(const QList<JournalTask> &tasks, const QDateTime &date) const;
    // The open tasks planned for `date`'s day in the zone in force, in their order.
    virtual QList<JournalTask> tasksToCarry(const QList<JournalTask> &tasks, const QDateTime &date) const;
    // Freedesktop notifications carry no application badge: nothing to set.
    virtual void setBadgeCount(int count);

    NotificationRequest eveningCheckInRequest() const;
    NotificationRequest morningCheckInRequest() const;
    static NotificationRequest testNotificationRequest();

private:
    QCoro::Task<> scheduleCheckIn(NotificationRequest request, QString analyticsType, QString scheduledLine,
                                  QString failureLine);

    const QString m_eveningCheckInIdentifier;
    const QString m_morningCheckInIdentifier;
    UserNotificationCenter &m_notificationCenter;
    NotificationAnalytics &m_analytics;
};

} // namespace quorvel
