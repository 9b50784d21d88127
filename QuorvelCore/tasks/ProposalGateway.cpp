/*
 * Reads a note's action item proposals and writes the user's decisions on them, creating or
 * deleting the matching task. Every decision takes the same path: a small update body, a filter on
 * the proposal's id, onlyWhileShown to add the state the user saw, and writeDecision to turn zero
 * changed rows into a refusal. Approving and removing touch two tables in separate requests, so
 * the order of their steps decides what is left behind when one fails.
 */
#include "tasks/ProposalGateway.h"

#include "tasks/TaskWireRecords.h"

#include "analytics/AnalyticsService.h"
#include "backend/BackendError.h"
#include "gateway/SupabaseError.h"
#include "gateway/SupabaseService.h"
#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/NotificationCenter.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"

#include <algorithm>

namespace quorvel {

namespace {

const QString proposalsTable = QStringLiteral("action_item_proposals");

// Leaves task_id out, so the column keeps whatever it holds; removalUpdate is the variant that
// clears it.
Json dismissalUpdate(const QDateTime &now)
{
    return JsonWriter().set("status", QStringLiteral("dismissed")).set("reviewed_at", DateCoding::formatInternetDateTime(now)).take();
}

// Serves both a fresh approval and the rollback in removeProposalTask, where it restores the old
// task id.
Json approvalUpdate(const QUuid &taskId, const QDateTime &now)
{
    JsonWriter writer;
    writer.set("status", QStringLiteral("approved")).set("task_id", upperText(taskId));
    writer.set("reviewed_at", DateCoding::formatInternetDateTime(now));
    return writer.take();
}

// The null has to be written explicitly, because a key that is left out would leave the link to
// the task in place.
Json removalUpdate(const QDateTime &now)
{
    JsonWriter writer;
    writer.set("status", QStringLiteral("dismissed")).set("reviewed_at", DateCoding::formatInternetDateTime(now));
    writer.setNull("task_id");
    return writer.take();
}

// A decision is written only over the state the app showed: the proposal's status (and, for an
// undo, the task it holds) is part of the filter, and zero changed rows is a refusal.
void onlyWhileShown(PostgrestQuery &query, const ActionItemProposal &shown)
{
    // A proposal shown as pending but approved elsewhere no longer matches this filter, so the
    // update changes no row.
    query.eq(QStringLiteral("status"), toString(shown.status));
    if (shown.status != ActionItemProposalStatus::approved)
        return;
    // An SQL equality never matches null, so a proposal shown without a task needs the separate
    // null test.
    if (shown.taskId)
        query.eq(QStringLiteral("task_id"), upperText(*shown.taskId));
    else
        query.is(QStringLiteral("task_id"), IsValue::null);
}

// Takes the query by value so that it lives in the coroutine's frame while the request is under
// way. Callers ask for Returning::representation on the update.
QCoro::Task<> writeDecision(PostgrestQuery query)
{
    try {
        QCoro::Task<BackendResponse> writing = query.executeChangingRows();
        co_await std::move(writing);
    } catch (const BackendError &error) {
        // Only the zero-rows case gets the user-facing sentence; other backend errors pass through
        // unchanged.
        if (error.kind() != BackendErrorKind::noRowChanged)
            throw;
        throw BackendError(BackendErrorKind::noRowChanged, ProposalGateway::decidedElsewhereText());
    }
}

QVariantMap taskCreatedProperties(bool ownerIsUser)
{
    return QVariantMap{{QStringLiteral("source"), QStringLiteral("meeting_action_item")},
                       {QStringLiteral("assigned_to_user"), ownerIsUser}};
}

} // namespace

QString ProposalGateway::decidedElsewhereText()
{
    return QStringLiteral("It was already reviewed on another device.");
}

ProposalGateway::ProposalGateway(SupabaseService &service, NotificationCenter &notifications, UuidSource *uuids)
    : m_service(service)
    , m_notifications(notifications)
    , m_uuids(uuids ? *uuids : UuidSource::system())
{
}

void ProposalGateway::sortForReview(QList<ActionItemProposal> &proposals)
{
    std::stable_sort(proposals.begin(), proposals.end(), [](const ActionItemProposal &a, const ActionItemProposal &b) {
        // Review order follows the numeric values of the status enum, so reordering its
        // enumerators changes the list.
        if (a.status != b.status)
            return int(a.status) < int(b.status);
        if (a.ownerIsUser != b.ownerIsUser)
            return a.ownerIsUser;
        // With equal status and owner, confidences of 0.9, none and 0.4 sort as 0.9, 0.4, none. A
        // missing value ties with an explicit 0.0 and falls through to the creation time.
        const double confidenceA = a.confidence.value_or(0.0);
        const double confidenceB = b.confidence.value_or(0.0);
        if (confidenceA != confidenceB)
            return confidenceA > confidenceB;
        return a.createdAt < b.createdAt;
    });
}

QCoro::Task<QList<ActionItemProposal>> ProposalGateway::fetchActionItemProposals(QUuid entryId)
{
    PostgrestQuery query = m_service.client().from(proposalsTable);
    query.select().eq(QStringLiteral("entry_id"), upperText(entryId)).order(QStringLiteral("created_at"));
    const BackendResponse response = co_await query.execute();
    const Json rows = response.json();
    // Anything but an array is an error, so an unexpected answer is not mistaken for a note
    // without proposals. An empty array gives an empty list.
    if (!rows.is_array())
        throw JsonDecodingError::typeMismatch(QStringLiteral("an array"));
    QList<ActionItemProposal> proposals;
    for (const Json &row : rows)
        proposals.append(ActionItemProposal::read(row, m_service.clock()));
    sortForReview(proposals);
    co_return proposals;
}

QCoro::Task<> ProposalGateway::dismissProposal(ActionItemProposal shown)
{
    const Json body = dismissalUpdate(m_service.clock().now());
    PostgrestQuery query = m_service.client().from(proposalsTable);
    query.update(body, WriteOptions{Returning::representation}).eq(QStringLiteral("id"), upperText(shown.id));
    // Dismissing an approved proposal also requires the task id that was shown.
    onlyWhileShown(query, shown);
    QCoro::Task<> deciding = writeDecision(std::move(query));
    co_await std::move(deciding);
}

QCoro::Task<> ProposalGateway::removeProposalTask(ActionItemProposal proposal)
{
    // The proposal first: once its task is gone the backend's foreign key clears task_id, and a write over
    // the task the page showed could no longer match.
    const QDateTime now = m_service.clock().now();
    PostgrestQuery query = m_service.client().from(proposalsTable);
    query.update(removalUpdate(now), WriteOptions{Returning::representation}).eq(QStringLiteral("id"), upperText(proposal.id));
    onlyWhileShown(query, proposal);
    QCoro::Task<> deciding = writeDecision(std::move(query));
    co_await std::move(deciding);
    // Without a task the dismissal is the whole job.
    if (!proposal.taskId)
        co_return;

    std::exception_ptr failure;
    try {
        PostgrestQuery removing = m_service.client().from(tasksTable);
        removing.remove(WriteOptions{Returning::minimal}).eq(QStringLiteral("id"), upperText(*proposal.taskId));
        QCoro::Task<BackendResponse> deleting = removing.execute();
        co_await std::move(deleting);
    } catch (...) {
        // The error is kept for later because co_await is not allowed inside a catch handler, and
        // the rollback has to await.
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // The task stays, so the proposal goes back to approved with it, over the dismissal just written.
    ActionItemProposal dismissed = proposal;
    // The rollback filters on the state just written, so a proposal that has since left the
    // dismissed status is not overwritten.
    dismissed.status = ActionItemProposalStatus::dismissed;
    dismissed.taskId = std::nullopt;
    PostgrestQuery back = m_service.client().from(proposalsTable);
    back.update(approvalUpdate(*proposal.taskId, now), WriteOptions{Returning::representation})
        .eq(QStringLiteral("id"), upperText(proposal.id));
    onlyWhileShown(back, dismissed);
    try {
        QCoro::Task<> restoring = writeDecision(std::move(back));
        co_await std::move(restoring);
    } catch (...) {
        // The delete's own failure is what the user is told; the list shows the proposal as it is now.
    }
    // Reached whether or not the rollback worked, so a failed delete always surfaces as an error.
    std::rethrow_exception(failure);
}

QCoro::Task<QUuid> ProposalGateway::approveProposal(ActionItemProposal proposal, QString priorityWord, QDateTime dueDate,
                                                    std::optional<QString> title, std::optional<QString> description)
{
    const std::optional<QUuid> userId = m_service.currentUserId();
    if (!userId)
        throw SupabaseError(SupabaseErrorKind::notAuthenticated);
    // The id is chosen here, before the insert, because the approval and the possible take-back
    // both need it while the insert returns no row.
    const QUuid taskId = m_uuids.next();
    const Json insert = TaskInsert::make(taskId, proposal, *userId, priorityWord, dueDate, title, description).toJson();
    PostgrestQuery query = m_service.client().from(tasksTable);
    query.insert(insert, WriteOptions{Returning::minimal});
    // The task goes in first: if this throws, the proposal has not been touched and can be
    // approved again.
    co_await query.execute();

    const Json update = approvalUpdate(taskId, m_service.clock().now());
    PostgrestQuery query2 = m_service.client().from(proposalsTable);
    query2.update(update, WriteOptions{Returning::representation}).eq(QStringLiteral("id"), upperText(proposal.id));
    onlyWhileShown(query2, proposal);
    std::optional<BackendError> refused;
    try {
        QCoro::Task<> deciding = writeDecision(std::move(query2));
        co_await std::move(deciding);
    } catch (const BackendError &error) {
        // Only a refusal leads to the take-back below. Any other error leaves at once, with the
        // inserted task still in place.
        if (error.kind() != BackendErrorKind::noRowChanged)
            throw;
        // Copied out of the handler, since the delete that follows must be awaited outside it.
        refused = error;
    }
    if (refused) {
        // Decided on another device first: the task made for this approval would be a second one.
        PostgrestQuery takeBack = m_service.client().from(tasksTable);
        takeBack.remove(WriteOptions{Returning::minimal}).eq(QStringLiteral("id"), upperText(taskId));
        co_await takeBack.execute();
        throw *refused;
    }

    // A first-time event: the analytics service marks the account's first task.
    m_service.analytics().trackFirstTime(QStringLiteral("task_created"), QStringLiteral("task"),
                                         taskCreatedProperties(proposal.ownerIsUser));
    // Posted only after both writes succeeded, so a failed or refused approval announces nothing.
    m_notifications.post(QStringLiteral("TasksUpdated"));
    m_notifications.post(QStringLiteral("EntriesUpdated"));
    co_return taskId;
}

} // namespace quorvel
