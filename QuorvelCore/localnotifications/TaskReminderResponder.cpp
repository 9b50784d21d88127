/*
 * Carries out a user's answer to a task reminder: it asks the backend to mark the task done or
 * snooze it, with a local follow-up notification as safety net. The follow-up is scheduled before
 * the backend is asked, and the backend's result then decides whether it stays or is withdrawn.
 * Failures of either step are caught and turned into an Outcome.
 */
#include "localnotifications/TaskReminderResponder.h"

#include "assistant/TuvoActionsError.h"
#include "assistant/TuvoActionsService.h"
#include "localnotifications/NotificationIdentifiers.h"
#include "localnotifications/TaskReminderScheduling.h"

#include <algorithm>

namespace quorvel {

TaskReminderResponder::TaskReminderResponder(std::shared_ptr<TaskReminderActing> actions,
                                             std::shared_ptr<TaskReminderScheduling> scheduler)
    : m_actions(std::move(actions))
    , m_scheduler(std::move(scheduler))
{
}

// Keeps the original content, such as its title, and replaces the body only when one is given: a
// snooze repeats the reminder's own text, a done retry shows its own message.
NotificationRequest TaskReminderResponder::followUpRequest(const QString &identifier, NotificationContent content,
                                                           int minutes, const std::optional<QString> &body)
{
    NotificationRequest request;
    request.identifier = identifier;
    request.content = std::move(content);
    if (body)
        request.content.body = *body;
    request.content.categoryIdentifier = TaskReminderResponse::category;
    request.content.interruptionLevel = NotificationInterruptionLevel::timeSensitive;
    request.content.playsSound = true;
    // Zero or negative minutes become 1, so the delay is at least 60 seconds; 10 gives 600.
    // Widening before the multiplication keeps large values from overflowing int.
    request.trigger = NotificationTrigger::afterSeconds(qint64(std::max(1, minutes)) * 60);
    return request;
}

// Rethrows to read the error's type, so the pointer must not be null; carryOut checks that first.
bool TaskReminderResponder::isRetryable(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TuvoActionsError &refusal) {
        switch (refusal.kind()) {
        case TuvoActionsErrorKind::notFound:
        case TuvoActionsErrorKind::conflict:
        case TuvoActionsErrorKind::changed:
        case TuvoActionsErrorKind::badRequest:
            return false;
        case TuvoActionsErrorKind::server:
        case TuvoActionsErrorKind::unauthorized:
        case TuvoActionsErrorKind::disabled:
            return true;
        }
    } catch (...) {
    }
    // Errors of other types, and kinds the switch does not name, count as retryable, which keeps
    // the follow-up.
    return true;
}

QCoro::Task<TaskReminderResponder::Outcome> TaskReminderResponder::handle(TaskReminderResponse response,
                                                                           NotificationContent content)
{
    // Through a static member: the answer must not depend on this responder outliving it.
    co_return co_await carryOut(m_actions, m_scheduler, std::move(response), std::move(content));
}

QCoro::Task<TaskReminderResponder::Outcome> TaskReminderResponder::carryOut(
    std::shared_ptr<TaskReminderActing> actions, std::shared_ptr<TaskReminderScheduling> scheduler,
    TaskReminderResponse response, NotificationContent content)
{
    const bool isDone = response.kind() == TaskReminderResponse::Kind::done;
    // One identifier per task, kept apart from the request because that is moved away before the
    // withdrawal needs it.
    const QString identifier = NotificationIdentifiers::taskReminderLocalId(response.taskId());
    NotificationRequest followUp = isDone ? followUpRequest(identifier, std::move(content), doneRetryMinutes, doneRetryMessage)
                                          : followUpRequest(identifier, std::move(content), response.minutes(), std::nullopt);
    try {
        co_await scheduler->add(std::move(followUp));
    } catch (...) {
        // The backend is still asked; only the safety net is missing.
    }

    std::exception_ptr failure;
    try {
        if (isDone)
            co_await actions->markTaskDone(response.taskId());
        else
            co_await actions->snoozeTask(response.taskId(), response.minutes());
    } catch (...) {
        failure = std::current_exception();
    }
    // A snooze of 10 minutes that meets a server error returns here, leaving the 600-second
    // follow-up in place.
    if (failure && isRetryable(failure))
        co_return isDone ? Outcome::doneRetryScheduled : Outcome::snoozedOnThisDeviceOnly;
    // Reached on success or a final refusal such as notFound; either way the local follow-up has
    // no further use.
    scheduler->removePendingNotificationRequests({identifier});
    if (failure)
        co_return isDone ? Outcome::doneRefused : Outcome::snoozeRefused;
    co_return isDone ? Outcome::done : Outcome::snoozed;
}

} // namespace quorvel
