/*
 * Forwards each backend call to the matching operation of one TuvoActionsService and returns that
 * operation's task unchanged. No method here is a coroutine or catches anything, so results and
 * failures reach the awaiting caller straight from the service's task.
 */
#include "MacTuvoActionsBackend.h"

#include "assistant/TuvoActionsService.h"

namespace quorvel {

// Keeps a reference without owning it, so the service must outlive this backend.
TuvoActionsServiceBackend::TuvoActionsServiceBackend(TuvoActionsService &service)
    : m_service(service)
{
}

TuvoActionsServiceBackend &TuvoActionsServiceBackend::shared()
{
    // A function-local static: the first call builds it, even when several threads arrive
    // together, and later calls return the same object.
    static TuvoActionsServiceBackend backend(TuvoActionsService::shared());
    return backend;
}

// Each requirement hands over the service's own task, so a caller awaits the service directly.
QCoro::Task<QList<TuvoAction>> TuvoActionsServiceBackend::fetchActions(QUuid entryId)
{
    // A plain return works because this is not a coroutine; adding a co_await here would require
    // co_return instead.
    return m_service.fetchActions(entryId);
}

QCoro::Task<QList<TuvoAction>> TuvoActionsServiceBackend::fetchCompletedTaskActions(QDateTime since)
{
    return m_service.fetchCompletedTaskActions(since);
}

QCoro::Task<> TuvoActionsServiceBackend::approve(QUuid actionId)
{
    return m_service.approve(actionId);
}

QCoro::Task<> TuvoActionsServiceBackend::approveAll(QUuid entryId)
{
    return m_service.approveAll(entryId);
}

QCoro::Task<> TuvoActionsServiceBackend::skip(QUuid actionId)
{
    return m_service.skip(actionId);
}

QCoro::Task<UndoOutcome> TuvoActionsServiceBackend::undo(QUuid actionId)
{
    return m_service.undo(actionId);
}

QCoro::Task<> TuvoActionsServiceBackend::markTaskDone(QUuid taskId)
{
    return m_service.markTaskDone(taskId);
}

QCoro::Task<> TuvoActionsServiceBackend::snoozeTask(QUuid taskId, qint64 minutes)
{
    return m_service.snoozeTask(taskId, minutes);
}

QCoro::Task<bool> TuvoActionsServiceBackend::fetchEnabled()
{
    return m_service.fetchEnabled();
}

QCoro::Task<> TuvoActionsServiceBackend::setEnabled(bool enabled)
{
    return m_service.setEnabled(enabled);
}

QCoro::Task<> TuvoActionsServiceBackend::markHandoffReviewed(QUuid entryId)
{
    return m_service.markHandoffReviewed(entryId);
}

} // namespace quorvel
