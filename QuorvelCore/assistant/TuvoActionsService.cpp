/*
 * Runs the assistant's verbs and reads on top of a TuvoActionsBackend. Reads convert their
 * argument to text and return the backend's rows directly. Verbs build a request and go through
 * perform, which sends it, judges the reply, and then either throws a TuvoActionsError or
 * announces the touched notes before returning. Announcing may move the coroutine to the
 * notification centre's thread.
 */
#include "assistant/TuvoActionsService.h"

#include "assistant/TuvoActionsBackend.h"
#include "assistant/TuvoActionsSignal.h"
#include "support/NotificationCenter.h"
#include "support/PostgresTimestamp.h"
#include "support/UuidText.h"

#include <QtCore/QThread>
#include <qcoro/qcorothread.h>

#include <algorithm>

namespace quorvel {

TuvoActionsService::TuvoActionsService(std::shared_ptr<TuvoActionsBackend> backend,
                                       NotificationCenter &notificationCenter)
    : m_backend(std::move(backend))
    , m_notificationCenter(notificationCenter)
{
}

QCoro::Task<QList<TuvoAction>> TuvoActionsService::fetchActions(QUuid entryId)
{
    const QString id = lowerText(entryId);
    co_return co_await m_backend->fetchActions(id);
}

QCoro::Task<QList<TuvoAction>> TuvoActionsService::fetchCompletedTaskActions(QDateTime since)
{
    const QString bound = formatServerTimestamp(since);
    co_return co_await m_backend->fetchCompletedTaskActions(bound);
}

// No extra note is passed, so the announcement depends on the reply: if it carries no action with
// an entry id, nothing is posted.
QCoro::Task<> TuvoActionsService::approve(QUuid actionId)
{
    const TuvoActionRequest request = TuvoActionRequest::approve(actionId);
    co_await perform(request);
}

QCoro::Task<> TuvoActionsService::approveAll(QUuid entryId)
{
    const TuvoActionRequest request = TuvoActionRequest::approveAll(entryId);
    const std::optional<QUuid> announce = entryId;
    co_await perform(request, announce);
}

QCoro::Task<> TuvoActionsService::skip(QUuid actionId)
{
    const TuvoActionRequest request = TuvoActionRequest::skip(actionId);
    co_await perform(request);
}

// The refusal arrives as an exception from perform, thrown before its announcing step, so the
// outcome `changed` posts nothing. Every other kind is rethrown to the caller.
QCoro::Task<UndoOutcome> TuvoActionsService::undo(QUuid actionId)
{
    bool changed = false;
    try {
        const TuvoActionRequest request = TuvoActionRequest::undo(actionId);
        co_await perform(request);
    } catch (const TuvoActionsError &error) {
        if (error.kind() != TuvoActionsErrorKind::changed)
            throw;
        changed = true;
    }
    co_return changed ? UndoOutcome::changed : UndoOutcome::undone;
}

QCoro::Task<> TuvoActionsService::markTaskDone(QUuid taskId)
{
    const TuvoActionRequest request = TuvoActionRequest::taskDone(taskId);
    co_await perform(request);
}

QCoro::Task<> TuvoActionsService::snoozeTask(QUuid taskId, qint64 minutes)
{
    const TuvoActionRequest request = TuvoActionRequest::taskSnooze(taskId, minutes);
    co_await perform(request);
}

QCoro::Task<bool> TuvoActionsService::fetchEnabled()
{
    const TuvoActionRequest request = TuvoActionRequest::settingsGet();
    const TuvoActionResponse response = co_await perform(request);
    // The default covers only a successful reply without the field; a refused one has already
    // thrown in perform.
    co_return response.enabled.value_or(true);
}

QCoro::Task<> TuvoActionsService::setEnabled(bool enabled)
{
    const TuvoActionRequest request = TuvoActionRequest::settingsSet(enabled);
    co_await perform(request);
}

QCoro::Task<> TuvoActionsService::markHandoffReviewed(QUuid entryId)
{
    const TuvoActionRequest request = TuvoActionRequest::handoffReviewed(entryId);
    // Named explicitly so that the note is announced even if the reply carries no action.
    const std::optional<QUuid> announce = entryId;
    co_await perform(request, announce);
}

QCoro::Task<TuvoActionResponse> TuvoActionsService::perform(TuvoActionRequest request,
                                                            std::optional<QUuid> alsoAnnounce)
{
    const TuvoActionHTTPResponse reply = co_await m_backend->send(std::move(request));
    const std::optional<TuvoActionResponse> response = TuvoActionResponse::read(reply.body);
    // Three things must hold: a 2xx status, a readable body and its ok flag. A 200 with an
    // unreadable body therefore fails, and having no code it becomes server(200).
    const bool success = reply.status >= 200 && reply.status <= 299 && response && response->ok;
    if (!success)
        throw TuvoActionsError::fromReply(reply.status, response ? response->code : std::nullopt);
    // Success implies that response holds a value, which the dereferences here and at the return
    // rely on.
    const QList<QUuid> changed = changedEntries(*response, alsoAnnounce);
    // With nothing to announce there is no thread change either.
    if (!changed.isEmpty())
        co_await postChanged(changed);
    co_return *response;
}

// Gathers ids from the single action, the action list and the extra note, then sorts them. A reply
// naming notes B, A and B with A as the extra note gives A, B.
QList<QUuid> TuvoActionsService::changedEntries(const TuvoActionResponse &response,
                                                const std::optional<QUuid> &alsoAnnounce)
{
    QList<QUuid> ids;
    const auto collect = [&ids](const std::optional<QUuid> &id) {
        // Actions without an entry id are skipped, and the contains check keeps observers from
        // being notified twice for one note.
        if (id && !ids.contains(*id))
            ids.append(*id);
    };
    if (response.action)
        collect(response.action->entryId);
    if (response.actions) {
        for (const TuvoAction &action : *response.actions)
            collect(action.entryId);
    }
    collect(alsoAnnounce);
    // Sorting by text makes the posting order independent of the order in the reply.
    std::sort(ids.begin(), ids.end(), [](const QUuid &a, const QUuid &b) { return upperText(a) < upperText(b); });
    return ids;
}

QCoro::Task<> TuvoActionsService::postChanged(QList<QUuid> entryIds)
{
    // Observers live on the centre's (user-interface) thread: go there, so they have run (or scheduled
    // their reload) before the caller continues.
    if (QThread *target = m_notificationCenter.thread(); target && QThread::currentThread() != target) {
        // After this await the coroutine runs on the target thread, and nothing here moves it
        // back. If the centre has no thread, the posts happen on the current one.
        QCoro::ThreadContext hop = QCoro::moveToThread(target);
        co_await std::move(hop);
    }
    for (const QUuid &entryId : entryIds)
        TuvoActionsSignal::postChanged(m_notificationCenter, entryId);
}

} // namespace quorvel
