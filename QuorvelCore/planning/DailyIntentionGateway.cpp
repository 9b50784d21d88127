/*
 * Reads and writes the signed-in user's plan for the current day. Rows are found by comparing user
 * id and date as text, so a filter must spell both as initFromIntention writes them: an upper-case
 * id and the UTC text of a local midnight. Each public operation looks up the user first and then
 * sends its requests. Chat appends need a read and a write, so they form a chain through
 * m_lastAppend in which each waits for the one before it; the other operations do not join that
 * chain.
 */
#include "planning/DailyIntentionGateway.h"

#include "gateway/SupabaseError.h"
#include "gateway/SupabaseService.h"
#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/Logger.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"

namespace quorvel {

namespace {

const QString intentionsTable = QStringLiteral("daily_intentions");

const Logger &log()
{
    static const Logger logger(QStringLiteral("SupabaseService"));
    return logger;
}

// Called before the first request of an operation, so that a missing sign-in ends it with nothing
// sent.
QUuid signedInUser(const SupabaseService &service)
{
    const std::optional<QUuid> userId = service.currentUserId();
    if (!userId)
        throw SupabaseError(SupabaseErrorKind::notAuthenticated);
    return *userId;
}

} // namespace

DailyIntentionGateway::DailyIntentionGateway(SupabaseService &service, UuidSource *uuids)
    : m_service(service)
    , m_uuids(uuids ? *uuids : UuidSource::system())
{
}

// The clock's time is moved to local time before the date is taken, as the UTC date can differ. In
// a zone two hours ahead of UTC, the result is 22:00 UTC of the previous day. startOfDay also
// copes with days whose midnight is skipped by a clock change.
QDateTime DailyIntentionGateway::today() const
{
    return m_service.clock().now().toLocalTime().date().startOfDay(Qt::LocalTime);
}

// The user id is passed in, so callers must have checked the sign-in already. No row for today
// gives an empty list, not an error.
QCoro::Task<QList<DailyIntentionDB>> DailyIntentionGateway::todayRows(QUuid userId)
{
    const QString day = DateCoding::formatInternetDateTime(today());
    log().info(QStringLiteral("🔍"), QStringLiteral("Querying for intention with date: ") + day);
    PostgrestQuery query = m_service.client().from(intentionsTable);
    query.select().eq(QStringLiteral("user_id"), upperText(userId)).eq(QStringLiteral("date"), day);
    const BackendResponse response = co_await query.execute();
    QList<DailyIntentionDB> rows = decodeJsonValue<QList<DailyIntentionDB>>(response.json());
    log().info(QStringLiteral("🔍"), QStringLiteral("Query returned %1 records").arg(rows.size()));
    co_return rows;
}

QCoro::Task<std::optional<DailyIntention>> DailyIntentionGateway::fetchTodayIntention()
{
    const QUuid userId = signedInUser(m_service);
    const QList<DailyIntentionDB> rows = co_await todayRows(userId);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first().toIntention(m_service.clock(), m_uuids);
}

QCoro::Task<> DailyIntentionGateway::saveDailyIntention(DailyIntention intention)
{
    const QUuid userId = signedInUser(m_service);
    const DailyIntentionDB row = DailyIntentionDB::initFromIntention(intention, userId);
    log().info(QStringLiteral("💾"), QStringLiteral("Saving intention with date: ") + row.date);
    // Only the presence of a row matters here; its content is not merged into the new one.
    const std::optional<DailyIntention> existing = co_await fetchTodayIntention();
    if (!existing) {
        PostgrestQuery query = m_service.client().from(intentionsTable);
        query.insert(row.toJson(), WriteOptions{Returning::minimal});
        co_await query.execute();
        co_return;
    }
    PostgrestQuery query2 = m_service.client().from(intentionsTable);
    query2
        .update(row.toJson(), WriteOptions{Returning::minimal})
        .eq(QStringLiteral("user_id"), upperText(userId))
        .eq(QStringLiteral("date"), row.date);
    co_await query2.execute();
}

// Replaces the whole list and does not check that a row exists: when the filters match nothing,
// the update changes nothing and no row is created.
QCoro::Task<> DailyIntentionGateway::updateTodayIntentionSteps(QList<IntentionStep> steps)
{
    const QUuid userId = signedInUser(m_service);
    const DailyIntentionDB::UpdateData update{IntentionListCoding::encodeSteps(steps)};
    PostgrestQuery query = m_service.client().from(intentionsTable);
    query
        .update(update.toJson(), WriteOptions{Returning::minimal})
        .eq(QStringLiteral("user_id"), upperText(userId))
        .eq(QStringLiteral("date"), DateCoding::formatInternetDateTime(today()));
    co_await query.execute();
}

QCoro::Task<> DailyIntentionGateway::appendTodayIntentionChatMessage(ChatMessage message)
{
    // The local pointer keeps the earlier settlement alive once m_lastAppend is replaced below.
    const std::shared_ptr<Settlement<bool>> previous = m_lastAppend;
    const auto mine = std::make_shared<Settlement<bool>>();
    // Must happen before the first co_await. A second append that starts while this one is
    // suspended then finds this settlement and queues behind it; set later, both would wait for
    // the same predecessor and read the same chat.
    m_lastAppend = mine;
    if (previous) {
        try {
            co_await Settlement<bool>::result(previous);
        } catch (...) {
            // Its caller has the error; this append reads whatever that one left.
        }
    }
    try {
        QCoro::Task<> appending = appendChatMessage(std::move(message));
        co_await std::move(appending);
    } catch (...) {
        // The settlement has to be completed on failure too, or the next append would wait
        // forever. The rethrow gives the error to this call's own caller.
        mine->fail(std::current_exception());
        throw;
    }
    mine->succeed(true);
}

// Read, append, write back: the whole chat column is rewritten.
QCoro::Task<> DailyIntentionGateway::appendChatMessage(ChatMessage message)
{
    const QUuid userId = signedInUser(m_service);
    const QList<DailyIntentionDB> rows = co_await todayRows(userId);
    if (rows.isEmpty())
        throw SupabaseError(SupabaseErrorKind::notFound);
    // A chat that does not decode counts as empty.
    QList<ChatMessage> chat = IntentionListCoding::decodeChat(rows.first().chat_history).value_or(QList<ChatMessage>{});
    chat.append(message);
    const DailyIntentionDB::UpdateChatData update{IntentionListCoding::encodeChat(chat)};
    PostgrestQuery query = m_service.client().from(intentionsTable);
    query
        .update(update.toJson(), WriteOptions{Returning::minimal})
        .eq(QStringLiteral("user_id"), upperText(userId))
        .eq(QStringLiteral("date"), DateCoding::formatInternetDateTime(today()));
    // The wrapper settles only after this write has finished, so the next append in the chain
    // reads the new chat.
    co_await query.execute();
}

} // namespace quorvel
