/*
 * Reads bridge and session rows and requests voice sessions. Table reads build a query, await it
 * and decode the rows, while the voice request goes to a server function and judges the status
 * itself. Replies of the wrong shape become a BackendError through decodeReply.
 */
#include "claudecode/ClaudeCodeService.h"

#include "assistant/ServerFunctionReply.h"
#include "backend/BackendClient.h"
#include "backend/BackendError.h"
#include "backend/PostgrestQuery.h"
#include "claudecode/ClaudeCodeError.h"
#include "support/Clock.h"
#include "support/UuidText.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {
template<typename T>
T decodeReply(const Json &json)
{
    try {
        return decodeJsonValue<T>(json);
    } catch (const JsonDecodingError &error) {
        throw BackendError(BackendErrorKind::decoding, QString::fromUtf8(error.what()));
    }
}
} // namespace

// Both constructors keep only addresses, so the client and the clock must outlive the service.
ClaudeCodeService::ClaudeCodeService(BackendClient &client)
    : ClaudeCodeService(client, Clock::system())
{
}

ClaudeCodeService::ClaudeCodeService(BackendClient &client, const Clock &clock)
    : m_client(&client)
    , m_clock(&clock)
{
}

QCoro::Task<std::optional<CCBridgeStatus>> ClaudeCodeService::fetchBridge(QUuid userId) const
{
    PostgrestQuery query = m_client->from(u"cc_bridges"_s);
    query.select(CCBridgeStatus::selectColumns).eq(u"user_id"_s, lowerText(userId)).limit(1);
    const BackendResponse response = co_await query.execute();
    const QList<CCBridgeStatus> rows = decodeReply<QList<CCBridgeStatus>>(response.json());
    // The reply is a list even with a limit of one, so a user without a row gives an empty list,
    // not an error.
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first();
}

QCoro::Task<QList<CCSession>> ClaudeCodeService::fetchSessions(std::optional<QUuid> projectId, int limit) const
{
    PostgrestQuery query = m_client->from(u"cc_sessions"_s);
    query.select(CCSession::selectColumns);
    if (projectId)
        query.eq(u"project_id"_s, lowerText(*projectId));
    // Postgres puts nulls first in descending order unless told otherwise, which would place
    // sessions without activity on top.
    query.order(u"last_activity_at"_s, OrderOptions{.ascending = false, .nullsFirst = false});
    const PostgrestQuery::RowRange range = co_await query.executeRange(0, limit);
    const BackendResponse &response = range.rows;
    co_return decodeReply<QList<CCSession>>(response.json());
}

QCoro::Task<ClaudeCodeVoiceSession> ClaudeCodeService::startVoiceSession(ClaudeCodeVoiceSessionRequest request,
                                                                         BackendClient &client)
{
    const ServerFunctionReply reply = co_await invokeForReply(client, u"cc-voice-session"_s, request.toJson());
    // The error body isn't read here, unlike in the bridge actions; the status alone picks the
    // error.
    if (reply.status < 200 || reply.status > 299)
        throw ClaudeCodeError::fromStatus(reply.status);
    co_return decodeReply<ClaudeCodeVoiceSession>(parseJson(reply.body));
}

} // namespace quorvel
