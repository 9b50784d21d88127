/*
 * Stores focus timer sessions in one table and reads them back by start time or by year of
 * completion. A session is inserted with its result already known, or inserted open and closed
 * later by completeFocusSession under the id the insert returned. Reading while signed out gives
 * an empty list, whereas creating a session throws, because there is no user to own the row.
 */
#include "planning/FocusGateway.h"

#include "gateway/GatewayCodeError.h"
#include "gateway/SupabaseService.h"
#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/UuidText.h"

namespace quorvel {

namespace {

const QString sessionsTable = QStringLiteral("focus_sessions");

// Rows are decoded with the record options, whose date reader takes the date forms of stored rows.
QList<FocusSession> sessionsFrom(const Json &rows)
{
    return decodeJsonValue<QList<FocusSession>>(rows, focusRecordOptions());
}

} // namespace

FocusGateway::FocusGateway(SupabaseService &service)
    : m_service(service)
{
}

QCoro::Task<FocusSession> FocusGateway::createFocusSession(FocusSessionType sessionType, int durationMinutes,
                                                           int plannedDuration, bool completed, std::optional<QString> notes,
                                                           std::optional<QDateTime> startedAt)
{
    const std::optional<QUuid> userId = m_service.currentUserId();
    if (!userId)
        throw GatewayCodeError::notSignedIn();
    // The clock is read once for both times: a completed session without a given start gets the
    // same started_at and completed_at. A session not completed has no completion time.
    const QDateTime now = m_service.clock().now();
    CreateFocusSession session{*userId, sessionType, durationMinutes, plannedDuration, completed, startedAt.value_or(now),
                               completed ? std::optional<QDateTime>(now) : std::nullopt, notes};
    PostgrestQuery query = m_service.client().from(sessionsTable);
    // The insert asks for the stored row back as one object instead of a list, so the reply
    // decodes directly into a session with the id and timestamps it has in the table.
    query.insert(session.toJson()).select().single();
    const BackendResponse response = co_await query.execute();
    co_return FocusSession::fromJson(response.json());
}

// Both ends are inclusive, so a session started exactly at `from` or `to` is returned. A `from`
// later than `to` matches nothing.
QCoro::Task<QList<FocusSession>> FocusGateway::fetchFocusSessions(QDateTime from, QDateTime to)
{
    const std::optional<QUuid> userId = m_service.currentUserId();
    if (!userId)
        co_return QList<FocusSession>{};
    PostgrestQuery query = m_service.client().from(sessionsTable);
    query
        .select()
        .eq(QStringLiteral("user_id"), upperText(*userId))
        .gte(QStringLiteral("started_at"), DateCoding::formatInternetDateTime(from))
        .lte(QStringLiteral("started_at"), DateCoding::formatInternetDateTime(to))
        .order(QStringLiteral("started_at"), OrderOptions{.ascending = false, .nullsFirst = false});
    const BackendResponse response = co_await query.execute();
    co_return sessionsFrom(response.json());
}

// The year is judged by completion, not start: a session begun late on 31 December and finished
// after midnight counts for the new year. Breaks are left out, and no order is requested, so
// callers must not rely on one.
QCoro::Task<QList<FocusSession>> FocusGateway::fetchCompletedFocusSessions(int year)
{
    const std::optional<QUuid> userId = m_service.currentUserId();
    // For 2024 the range runs from 1 January 00:00:00 to 31 December 23:59:59 in the device's time
    // zone. Qt has no year 0, so that year gives invalid dates and an empty list without a
    // request.
    const QDateTime start(QDate(year, 1, 1), QTime(0, 0), Qt::LocalTime);
    const QDateTime end(QDate(year, 12, 31), QTime(23, 59, 59), Qt::LocalTime);
    if (!userId || !start.isValid() || !end.isValid())
        co_return QList<FocusSession>{};
    PostgrestQuery query = m_service.client().from(sessionsTable);
    query
        .select()
        .eq(QStringLiteral("user_id"), upperText(*userId))
        .eq(QStringLiteral("completed"), true)
        .eq(QStringLiteral("session_type"), QStringLiteral("focus"))
        .gte(QStringLiteral("completed_at"), DateCoding::formatInternetDateTime(start))
        .lte(QStringLiteral("completed_at"), DateCoding::formatInternetDateTime(end));
    const BackendResponse response = co_await query.execute();
    co_return sessionsFrom(response.json());
}

// Completes the session as of this call and replaces its duration. The start and the planned
// duration stay as they were inserted.
QCoro::Task<> FocusGateway::completeFocusSession(QUuid sessionId, int durationMinutes)
{
    const SessionUpdate update{true, m_service.clock().now(), durationMinutes};
    PostgrestQuery query = m_service.client().from(sessionsTable);
    query.update(update.toJson(), WriteOptions{Returning::minimal}).eq(QStringLiteral("id"), upperText(sessionId));
    co_await query.execute();
}

} // namespace quorvel
