#include "planning/FocusBriefGateway.h"

#include "gateway/SupabaseService.h"
#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/UuidText.h"

namespace quorvel {

namespace {

const QString briefs = QStringLiteral("focus_briefs");
const QString userFocusTable = QStringLiteral("user_focus");

Json focusBriefRequest(const QUuid &userId, const QString &kind)
{
    return JsonWriter().set("user_id", lowerText(userId)).set("kind", kind).take();
}

Json userFocusUpsert(const QUuid &userId, const QList<Venture> &ventures, const QList<Goal> &goals, const QDateTime &now)
{
    JsonWriter writer;
    writer.set("user_id", lowerText(userId)).set("ventures", ventures).set("goals", goals);
    writer.set("confirmed_at", DateCoding::formatInternetDateTime(now));
    return writer.take();
}

Json stateUpdate(const FocusBriefState &state)
{
    return JsonWriter().set("state", state).take();
}

} // namespace

FocusBriefGateway::FocusBriefGateway(SupabaseService &service)
    : m_service(service)
{
}

QCoro::Task<> FocusBriefGateway::generateFocusBrief(QString kind)
{
    const std::optional<QUuid> userId = m_service.currentUserId();
    if (!userId)
        co_return;
    // Any JSON reply is accepted; its content is not used.
    co_await m_service.invokeFunctionJson(QStringLiteral("generate-focus-brief"), focusBriefRequest(*userId, kind));
}

QCoro::Task<std::optional<FocusBrief>> FocusBriefGateway::fetchFocusBrief(QString kind)
{
    const std::optional<QUuid> userId = m_service.currentUserId();
    if (!userId)
        co_return std::nullopt;
    PostgrestQuery query = m_service.client().from(briefs);
    query
        .select(QStringLiteral("id, kind, brief_date, content, state"))
        .eq(QStringLiteral("user_id"), lowerText(*userId))
        .eq(QStringLiteral("kind"), kind)
        .order(QStringLiteral("brief_date"), OrderOptions{.ascending = false})
        .limit(1);
    const BackendResponse response = co_await query.execute();
    const QList<FocusBriefRow> rows = decodeJsonValue<QList<FocusBriefRow>>(response.json());
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first().toFocusBrief();
}

QCoro::Task<> FocusBriefGateway::updateFocusBriefState(QUuid briefId, FocusBriefState state)
{
    PostgrestQuery query = m_service.client().from(briefs);
    query.update(stateUpdate(state), WriteOptions{Returning::minimal}).eq(QStringLiteral("id"), lowerText(briefId));
    co_await query.execute();
}

QCoro::Task<std::optional<UserFocus>> FocusBriefGateway::fetchUserFocus()
{
    const std::optional<QUuid> userId = m_service.currentUserId();
    if (!userId)
        co_return std::nullopt;
    PostgrestQuery query = m_service.client().from(userFocusTable);
    query.select().eq(QStringLiteral("user_id"), lowerText(*userId)).limit(1);
    const BackendResponse response = co_await query.execute();
    const QList<UserFocus> rows = decodeJsonValue<QList<UserFocus>>(response.json());
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first();
}

QCoro::Task<> FocusBriefGateway::saveUserFocus(QList<Venture> ventures, QList<Goal> goals)
{
    const std::optional<QUuid> userId = m_service.currentUserId();
    if (!userId)
        co_return;
    const Json body = userFocusUpsert(*userId, ventures, goals, m_service.clock().now());
    PostgrestQuery query = m_service.client().from(userFocusTable);
    query.upsert(body, UpsertOptions{.onConflict = QStringLiteral("user_id"), .returning = Returning::minimal});
    co_await query.execute();
}

} // namespace quorvel
