#include "SystemReminderCenter.h"

#include "localnotifications/NotificationIdentifiers.h"
#include "notifications/UserNotificationCenter.h"
#include "support/Logger.h"
#include "support/UuidText.h"

using namespace Qt::StringLiterals;

namespace quorvel {

SystemReminderCenter::SystemReminderCenter(UserNotificationCenter &center, std::function<QTimeZone()> zone)
    : m_center(center)
    , m_zone(std::move(zone))
{
}

QCoro::Task<bool> SystemReminderCenter::authorize(bool askIfNeeded)
{
    const NotificationAuthorizationStatus status = co_await m_center.authorizationStatus();
    if (status == NotificationAuthorizationStatus::authorized || status == NotificationAuthorizationStatus::provisional)
        co_return true;
    if (status != NotificationAuthorizationStatus::notDetermined || !askIfNeeded || m_askedThisRun)
        co_return false;
    m_askedThisRun = true;
    co_return co_await m_center.requestAuthorization();
}

QCoro::Task<QHash<QUuid, ReminderSchedulePlan::Scheduled>> SystemReminderCenter::pendingReminders()
{
    const QList<PendingNotificationRequest> pending = co_await m_center.pendingRequests();
    QHash<QUuid, ReminderSchedulePlan::Scheduled> reminders;
    for (const PendingNotificationRequest &item : pending) {
        const std::optional<QUuid> taskId = ReminderSchedulePlan::taskId(item.request.identifier);
        if (!taskId || !item.request.trigger || !item.nextTriggerDate)
            continue;
        reminders.insert(*taskId, {*item.nextTriggerDate, item.request.content.title});
    }
    co_return reminders;
}

NotificationRequest SystemReminderCenter::request(const ReminderSchedulePlan::Reminder &reminder, const QTimeZone &zone)
{
    NotificationRequest request;
    request.identifier = ReminderSchedulePlan::identifier(reminder.taskId);
    request.content.title = reminder.title;
    request.content.playsSound = true;
    request.content.categoryIdentifier = NotificationCategories::taskReminder;
    request.content.threadIdentifier = threadIdentifier;
    request.content.userInfo.insert(typeKey, taskReminderType);
    request.content.userInfo.insert(taskIdKey, lowerText(reminder.taskId));
    if (reminder.entryId)
        request.content.userInfo.insert(entryIdKey, lowerText(*reminder.entryId));
    request.trigger = LocalDateTimeComponents::of(reminder.fireAt, zone);
    return request;
}

QCoro::Task<> SystemReminderCenter::add(ReminderSchedulePlan::Reminder reminder)
{
    NotificationRequest built = request(reminder, m_zone ? m_zone() : QTimeZone::systemTimeZone());
    try {
        co_await m_center.add(std::move(built));
    } catch (const std::exception &) {
        Logger(u"MacReminderScheduler"_s)
            .warning(u"⚠️", u"couldn't schedule a reminder: "_s + describeError(std::current_exception()));
    }
}

void SystemReminderCenter::remove(const QList<QUuid> &taskIds)
{
    if (taskIds.isEmpty())
        return;
    QStringList identifiers;
    for (const QUuid &taskId : taskIds)
        identifiers.append(ReminderSchedulePlan::identifier(taskId));
    m_center.removePendingRequests(identifiers);
    m_center.removeDeliveredNotifications(identifiers);
}

} // namespace quorvel
