/*
 * Carries the assistant's requests over a BackendClient. One path sends a request's JSON to the
 * tuvo-action function and hands back status and body uninterpreted; the other builds a filtered
 * query on tuvo_actions, awaits it and decodes the rows. Both reads share one decoder and one sort
 * direction. The client is held by reference, so it must outlive this object and its running
 * tasks.
 */
#include "assistant/TuvoActionsBackend.h"

#include "assistant/ServerFunctionReply.h"
#include "backend/BackendClient.h"
#include "backend/BackendError.h"
#include "backend/PostgrestQuery.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString actionsTable = u"tuvo_actions"_s;

// Only a JsonDecodingError is translated; any other exception passes through as it is.
QList<TuvoAction> decodeActionRows(const BackendResponse &response)
{
    try {
        return decodeJsonValue<QList<TuvoAction>>(response.json());
    } catch (const JsonDecodingError &error) {
        // One unreadable row fails the read, as the client reports a body it cannot use.
        throw BackendError(BackendErrorKind::decoding, QString::fromUtf8(error.what()));
    }
}

OrderOptions ascendingNullsLast()
{
    return OrderOptions{.ascending = true, .nullsFirst = false};
}

} // namespace

SupabaseTuvoActionsBackend::SupabaseTuvoActionsBackend(BackendClient &client)
    : m_client(client)
{
}

QCoro::Task<TuvoActionHTTPResponse> SupabaseTuvoActionsBackend::send(TuvoActionRequest request)
{
    // The status isn't judged here: TuvoActionsService::perform decides what counts as a refusal.
    const ServerFunctionReply reply = co_await invokeForReply(m_client, u"tuvo-action"_s, request.toJson());
    co_return TuvoActionHTTPResponse{reply.status, reply.body};
}

QCoro::Task<QList<TuvoAction>> SupabaseTuvoActionsBackend::fetchActions(QString entryId)
{
    PostgrestQuery query = m_client.from(actionsTable);
    query.select(TuvoAction::selectColumns).eq(u"entry_id"_s, entryId).order(u"created_at"_s, ascendingNullsLast());
    const BackendResponse response = co_await query.execute();
    co_return decodeActionRows(response);
}

// The bound is inclusive: a caller passing the last updated_at it saw gets that row again.
QCoro::Task<QList<TuvoAction>> SupabaseTuvoActionsBackend::fetchCompletedTaskActions(QString since)
{
    PostgrestQuery query = m_client.from(actionsTable);
    query.select(TuvoAction::selectColumns)
        .eq(u"kind"_s, u"task.complete"_s)
        .eq(u"status"_s, u"done"_s)
        .gte(u"updated_at"_s, since)
        .order(u"updated_at"_s, ascendingNullsLast());
    const BackendResponse response = co_await query.execute();
    co_return decodeActionRows(response);
}

} // namespace quorvel
