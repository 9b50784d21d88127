/*
 * Builds the daily check-in and test notification requests, hands them to the notification centre,
 * and picks the open tasks that fall on a given day. Both check-ins take one path: a request
 * builder fills in the content and the daily trigger, then scheduleCheckIn replaces the pending
 * request, counts it and logs the outcome. Task selection is separate from scheduling and depends
 * only on its arguments and the system time zone.
 */
#include "localnotifications/TaskCarryoverService.h"

#include "analytics/NotificationAnalytics.h"
#include "localnotifications/NotificationCategoryRegistry.h"
#include "localnotifications/NotificationIdentifiers.h"
#include "notes/JournalTask.h"
#include "notifications/UserNotificationCenter.h"
#include "support/Logger.h"

#include <QtCore/QTimeZone>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const Logger &carryoverLog()
{
    // Built at the first call, so the logger does not depend on the order in which static objects
    // of other translation units are initialised.
    static const Logger log(u"TaskCarryover"_s);
    return log;
}

const QString &carryoverEmoji()
{
    static const QString emoji = u"⏰"_s;
    return emoji;
}

// The occasion travels in the user information under the same text as
// NotificationDelegate::carryoverTypeKey, so the two must stay equal. The minute is fixed at 0:
// hour 20 fires at 20:00.
NotificationRequest checkInRequest(const QString &identifier, CarryoverType type, const QString &body, int hour)
{
    NotificationRequest request;
    request.identifier = identifier;
    request.content.title = CarryoverTypeCopy::title(type);
    request.content.body = body;
    request.content.playsSound = true;
    request.content.categoryIdentifier = NotificationCategories::taskCarryover;
    request.content.userInfo.insert(u"carryoverType"_s, toString(type));
    request.trigger = NotificationTrigger::daily(hour, 0);
    return request;
}

} // namespace

// The centre and the analytics are kept as references, so both must outlive this service and any
// scheduling coroutine still suspended.
TaskCarryoverService::TaskCarryoverService(UserNotificationCenter &notificationCenter, NotificationAnalytics &analytics)
    : m_eveningCheckInIdentifier(NotificationIdentifiers::eveningCheckIn)
    , m_morningCheckInIdentifier(NotificationIdentifiers::morningCheckIn)
    , m_notificationCenter(notificationCenter)
    , m_analytics(analytics)
{
}

NotificationRequest TaskCarryoverService::eveningCheckInRequest() const
{
    return checkInRequest(m_eveningCheckInIdentifier, CarryoverType::evening,
                          u"Let's review your tasks and prepare for tomorrow"_s, eveningHour);
}

NotificationRequest TaskCarryoverService::morningCheckInRequest() const
{
    return checkInRequest(m_morningCheckInIdentifier, CarryoverType::morning,
                          u"Good morning! Ready to tackle your tasks?"_s, morningHour);
}

NotificationRequest TaskCarryoverService::testNotificationRequest()
{
    NotificationRequest request;
    request.identifier = NotificationIdentifiers::testNotification;
    request.content.title = u"Test Notification"_s;
    request.content.body = u"This is a test of the task carryover system"_s;
    request.content.playsSound = true;
    request.trigger = NotificationTrigger::afterSeconds(testNotificationSeconds);
    return request;
}

// The check-ins run one after the other. A std::exception from adding the evening one ends inside
// scheduleCheckIn, so the morning one is still attempted.
QCoro::Task<> TaskCarryoverService::requestAuthorizationAndSchedule()
{
    carryoverLog().info(carryoverEmoji(), u"Notification permission granted, scheduling check-ins"_s);
    co_await scheduleEveningCheckIn();
    co_await scheduleMorningCheckIn();
}

// Works from the identifiers the two request builders use, so it needs no record of what was
// scheduled.
void TaskCarryoverService::cancelAllCheckIns()
{
    m_notificationCenter.removePendingRequests({m_eveningCheckInIdentifier, m_morningCheckInIdentifier});
    carryoverLog().info(carryoverEmoji(), u"All check-in notifications canceled"_s);
}

QCoro::Task<> TaskCarryoverService::scheduleTestNotification()
{
    try {
        co_await m_notificationCenter.add(testNotificationRequest());
    } catch (const std::exception &) {
        carryoverLog().warning(carryoverEmoji(), u"Error scheduling test notification: "_s
                                                     + describeError(std::current_exception()));
        co_return;
    }
    // The seconds are written out in this text; a change of testNotificationSeconds has to be
    // repeated here.
    carryoverLog().info(carryoverEmoji(), u"Test notification scheduled for 5 seconds from now"_s);
}

QCoro::Task<> TaskCarryoverService::scheduleEveningCheckIn()
{
    // The analytics type and the hour in the log line are plain text, not derived from the
    // request: changing eveningHour moves the notification but not this line.
    co_await scheduleCheckIn(eveningCheckInRequest(), u"task_carryover_evening"_s,
                             u"Evening check-in scheduled for 8:00 PM daily"_s,
                             u"Error scheduling evening check-in: "_s);
}

QCoro::Task<> TaskCarryoverService::scheduleMorningCheckIn()
{
    co_await scheduleCheckIn(morningCheckInRequest(), u"task_carryover_morning"_s,
                             u"Morning check-in scheduled for 8:00 AM daily"_s,
                             u"Error scheduling morning check-in: "_s);
}

// Parameters by value: the caller's texts are temporaries gone at the first suspension.
QCoro::Task<> TaskCarryoverService::scheduleCheckIn(NotificationRequest request, QString analyticsType,
                                                    QString scheduledLine, QString failureLine)
{
    // Removing first keeps repeated scheduling from leaving an older request with the same
    // identifier pending. It also has to come before the add, which moves the request away and its
    // identifier with it.
    m_notificationCenter.removePendingRequests({request.identifier});
    try {
        co_await m_notificationCenter.add(std::move(request));
    } catch (const std::exception &) {
        carryoverLog().warning(carryoverEmoji(), failureLine + describeError(std::current_exception()));
        co_return;
    }
    // Reached only when the add succeeded, so a failed attempt is logged but not counted as
    // scheduled.
    m_analytics.recordScheduled(analyticsType);
    carryoverLog().info(carryoverEmoji(), scheduledLine);
}

void TaskCarryoverService::configureCategories()
{
    NotificationCategoryRegistry::registerOn(m_notificationCenter);
    carryoverLog().info(carryoverEmoji(), u"Notification categories configured"_s);
}

// Counts through the virtual tasksToCarry, so the number and the list follow the same rule even
// when a subclass overrides the selection.
int TaskCarryoverService::countOfTasksToCarry(const QList<JournalTask> &tasks, const QDateTime &date) const
{
    return int(tasksToCarry(tasks, date).size());
}

QList<JournalTask> TaskCarryoverService::tasksToCarry(const QList<JournalTask> &tasks, const QDateTime &date) const
{
    // One zone for the whole list, read at the call: a change of zone meanwhile cannot split it.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // Days are compared in local time, not in the zone each value carries. In a zone two hours
    // ahead of UTC, a task at 22:30 UTC on 1 March belongs to 2 March and is carried for that day.
    const QDate day = date.toTimeZone(zone).date();
    QList<JournalTask> carried;
    for (const JournalTask &task : tasks) {
        // A task without a valid scheduled date is never carried; the validity test comes before
        // the conversion. Time of day plays no part, so a task later on the same day counts too.
        if (!task.isCompleted && task.scheduledDate.isValid() && task.scheduledDate.toTimeZone(zone).date() == day)
            carried.append(task);
    }
    return carried;
}

void TaskCarryoverService::setBadgeCount(int /*count*/)
{
}

} // namespace quorvel
