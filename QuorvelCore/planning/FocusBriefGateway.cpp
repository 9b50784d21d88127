/*
 * Reads and writes focus briefs and the user's focus through the backend's tables, and asks a
 * server function to compose new briefs. Neither table has a version column, so a write carries
 * the value read earlier as a filter and changes nothing once the row has moved on. Dismissing a
 * priority does its own reading and tries again after a conflict. Saving the user's focus relies
 * on the row the caller fetched before and makes one attempt, leaving a conflict to the caller.
 */
#include "planning/FocusBriefGateway.h"

#include "backend/BackendError.h"
#include "gateway/ConditionalWrite.h"
#include "gateway/SupabaseService.h"
#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/UuidText.h"

namespace quorvel {

namespace {

const QString briefs = QStringLiteral("focus_briefs");
const QString userFocusTable = QStringLiteral("user_focus");
constexpr int maxDismissAttempts = 5;


Json focusBriefRequest(const QUuid &userId, const QString &kind)
{
    return JsonWriter().set("user_id", lowerText(userId)).set("kind", kind).take();
}

// Serves both the insert and the update in saveUserFocus. Each save stamps a new confirmation
// time, which is what makes an older read recognisable as outdated.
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

// Sorting by date downwards with a limit of one leaves the newest brief. No matching row is a
// normal answer, but a row that lacks a required field throws.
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

QCoro::Task<FocusBriefState> FocusBriefGateway::dismissFocusPriority(QUuid briefId, QString priorityId)
{
    std::optional<Json> refused;
    // Each round reads, merges and writes. If state A was read and the write refused, reading B
    // next adds the priority to B and tries again, while reading A again ends the call.
    for (int attempt = 1;; ++attempt) {
        PostgrestQuery read = m_service.client().from(briefs);
        read.select(QStringLiteral("state")).eq(QStringLiteral("id"), lowerText(briefId)).limit(1);
        QCoro::Task<BackendResponse> reading = read.execute();
        const BackendResponse answer = co_await std::move(reading);
        const Json rows = answer.json();
        if (!rows.is_array() || rows.empty())
            throw BackendError(BackendErrorKind::noRowChanged, QStringLiteral("The focus brief is gone."));
        // A missing state and a null one both become JSON null, so the choice of filter below has
        // a single case to test.
        const Json stored = rows.at(0).is_object() && rows.at(0).contains("state") ? rows.at(0)["state"] : Json();
        // Refused over the state that is still there: not a change elsewhere, so the refusal stands.
        if (refused && *refused == stored)
            throw BackendError(BackendErrorKind::noRowChanged, QStringLiteral("The focus brief was not changed."));
        FocusBriefState state = stored.is_object() ? FocusBriefState::fromJson(stored) : FocusBriefState{};
        // A priority already dismissed is not added twice, though the state is still written and
        // confirmed.
        if (!state.dismissedPriorityIds.contains(priorityId))
            state.dismissedPriorityIds.append(priorityId);
        PostgrestQuery write = m_service.client().from(briefs);
        write.update(stateUpdate(state)).eq(QStringLiteral("id"), lowerText(briefId));
        // In SQL a comparison with null is never true, so a row without a state would refuse each
        // write if it were matched by equality.
        if (stored.is_null())
            write.is(QStringLiteral("state"), IsValue::null);
        else
            write.eq(QStringLiteral("state"), QString::fromStdString(stored.dump()));
        write.select(QStringLiteral("id"));
        QCoro::Task<bool> sending = conditionalWriteLanded(write);
        if (co_await std::move(sending))
            co_return state;
        // The fifth refusal ends the call, so it sends at most five reads and five writes.
        if (attempt == maxDismissAttempts)
            throw BackendError(BackendErrorKind::noRowChanged, QStringLiteral("The focus brief kept changing elsewhere."));
        refused = stored;
    }
}

// The result is what saveUserFocus expects as `read`. None stands for both signed out and no row
// yet.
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

QCoro::Task<> FocusBriefGateway::saveUserFocus(QList<Venture> ventures, QList<Goal> goals, std::optional<UserFocus> read)
{
    const std::optional<QUuid> userId = m_service.currentUserId();
    if (!userId)
        co_return;
    Json body = userFocusUpsert(*userId, ventures, goals, m_service.clock().now());
    PostgrestQuery query = m_service.client().from(userFocusTable);
    // A plain insert rather than an upsert, so a row made elsewhere since the read is not
    // overwritten.
    if (!read) {
        query.insert(std::move(body), WriteOptions{.returning = Returning::minimal});
        co_await query.execute();
        co_return;
    }
    // The owner selects the row through the filter and is not among the values changed.
    body.erase("user_id");
    query.update(std::move(body)).eq(QStringLiteral("user_id"), lowerText(*userId));
    // The time goes back exactly as it was read; parsing and formatting it again could drop
    // fractional digits and make an unchanged row look changed.
    if (read->confirmedAt)
        query.eq(QStringLiteral("confirmed_at"), *read->confirmedAt);
    else
        query.is(QStringLiteral("confirmed_at"), IsValue::null);
    // An update that matches no row is still a success for PostgREST. Asking for the changed rows
    // back is what lets the next call notice that there were none.
    query.select(QStringLiteral("user_id"));
    co_await query.executeChangingRows();
}

} // namespace quorvel
