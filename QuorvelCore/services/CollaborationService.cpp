/*
 * Assigns journal tasks to users, clears assignments and reports failures as CollaborationError.
 * setTaskAssignee chooses between the two operations by whether an assignee is given. Both write
 * the same three columns of the row with the task's id, and log before and after the request. A
 * backend exception is described, logged and replaced by an error that carries the description.
 */
#include "services/CollaborationService.h"

#include "services/SupabaseService.h"
#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/ErrorDescription.h"
#include "support/UuidText.h"

namespace quorvel {

namespace {

const QString tasksTable = QStringLiteral("journal_tasks");

} // namespace

// The factories put the reason into the finished message, so callers pass the bare cause without a
// prefix.
CollaborationError CollaborationError::invitationFailed(const QString &reason)
{
    return CollaborationError(CollaborationErrorKind::invitationFailed, QStringLiteral("Failed to send invitation: ") + reason);
}

CollaborationError CollaborationError::sharingFailed(const QString &reason)
{
    return CollaborationError(CollaborationErrorKind::sharingFailed, QStringLiteral("Failed to share entry: ") + reason);
}

CollaborationError CollaborationError::assignmentFailed(const QString &reason)
{
    return CollaborationError(CollaborationErrorKind::assignmentFailed, QStringLiteral("Failed to assign task: ") + reason);
}

CollaborationError CollaborationError::operationFailed(const QString &reason)
{
    return CollaborationError(CollaborationErrorKind::operationFailed, QStringLiteral("Operation failed: ") + reason);
}

CollaborationError CollaborationError::notAuthenticated()
{
    return CollaborationError(CollaborationErrorKind::notAuthenticated,
                              QStringLiteral("You must be logged in to perform this action."));
}

CollaborationService::CollaborationService(SupabaseService &service, QObject *parent)
    : QObject(parent)
    , m_service(service)
{
}

// Looks for a signed-in user before anything is sent, because that user is recorded as the one who
// assigned the task. An earlier assignment of the task is overwritten.
QCoro::Task<> CollaborationService::assignTask(QUuid taskId, QUuid assigneeId)
{
    const std::optional<QUuid> me = m_service.currentUserId();
    if (!me)
        throw CollaborationError::notAuthenticated();
    m_log.info(u"📌", QStringLiteral("Assigning task ") + upperText(taskId) + QStringLiteral(" to ") + upperText(assigneeId));
    Json body = Json::object();
    body["assigned_to_user_id"] = upperText(assigneeId).toStdString();
    body["assigned_at"] = DateCoding::formatInternetDateTime(m_service.clock().now()).toStdString();
    body["assigned_by_user_id"] = upperText(*me).toStdString();
    PostgrestQuery query = m_service.client().from(tasksTable);
    query.update(std::move(body)).eq(QStringLiteral("id"), upperText(taskId));
    // The handler only stores the exception, and it is dealt with afterwards; the error thrown
    // then carries the description, not the backend's exception itself.
    std::exception_ptr failure;
    try {
        co_await query.execute();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const QString reason = errorDescription(failure);
        m_log.error(u"❌", QStringLiteral("Failed to assign task: ") + reason);
        throw CollaborationError::assignmentFailed(reason);
    }
    m_log.info(u"✅", QStringLiteral("Task assigned successfully"));
}

QCoro::Task<> CollaborationService::unassignTask(QUuid taskId)
{
    m_log.info(u"📌", QStringLiteral("Unassigning task: ") + upperText(taskId));
    Json body = Json::object();
    // Explicit nulls are needed, as an update leaves columns that the body doesn't name as they
    // are. The three are cleared together so that no assigner or time remains for a task without
    // an assignee.
    body["assigned_to_user_id"] = nullptr;
    body["assigned_at"] = nullptr;
    body["assigned_by_user_id"] = nullptr;
    PostgrestQuery query = m_service.client().from(tasksTable);
    query.update(std::move(body)).eq(QStringLiteral("id"), upperText(taskId));
    std::exception_ptr failure;
    try {
        co_await query.execute();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const QString reason = errorDescription(failure);
        m_log.error(u"❌", QStringLiteral("Failed to unassign task: ") + reason);
        throw CollaborationError::operationFailed(reason);
    }
    m_log.info(u"✅", QStringLiteral("Task unassigned"));
}

// The two branches fail with different kinds: clearing gives operationFailed, assigning gives
// assignmentFailed or notAuthenticated, so a caller has to expect all three.
QCoro::Task<> CollaborationService::setTaskAssignee(QUuid taskId, std::optional<QUuid> assignee)
{
    if (!assignee) {
        QCoro::Task<> clearing = unassignTask(taskId);
        co_await std::move(clearing);
        co_return;
    }
    QCoro::Task<> assigning = assignTask(taskId, *assignee);
    co_await std::move(assigning);
}

} // namespace quorvel
