#include "dictation/DictationService.h"

#include "dictation/DictationError.h"
#include "gateway/SupabaseService.h"

#include "backend/BackendClient.h"
#include "support/BackendDates.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"

#include <nlohmann/json.hpp>

namespace quorvel {

namespace {

QString tableName()
{
    return QString::fromUtf16(DictationService::table);
}

SupabaseService &gatewayOrThrow(const QPointer<SupabaseService> &gateway)
{
    if (!gateway)
        throw DictationError::notAuthenticated();
    return *gateway;
}

} // namespace

DictationService::DictationService(SupabaseService &gateway, UuidSource *uuids)
    : m_gateway(&gateway)
    , m_uuids(uuids ? uuids : &UuidSource::system())
{
}

QCoro::Task<QList<DictationRecord>> DictationService::fetchRecent(int limit)
{
    // GCC 12 mishandles temporaries inside co_await expressions: every awaited operand is a named local.
    auto query = gatewayOrThrow(m_gateway).client().from(tableName());
    query.select().order(QStringLiteral("created_at"), OrderOptions{false, std::nullopt});
    const PostgrestQuery::RowRange range = co_await query.executeRange(0, limit);
    const BackendResponse &response = range.rows;
    const JsonOptions rows = JsonOptions::withDates(BackendDates::strategy(), UuidCase::upper);
    const QList<DictationRecord> records = decodeJsonValue<QList<DictationRecord>>(response.json(), rows);
    QList<DictationRecord> cleaned;
    cleaned.reserve(records.size());
    for (const DictationRecord &record : records) {
        if (record.cleanedText)
            cleaned.append(record);
    }
    co_return cleaned;
}

QCoro::Task<> DictationService::deleteDictation(QUuid id)
{
    auto query = gatewayOrThrow(m_gateway).client().from(tableName());
    query.remove().eq(QStringLiteral("id"), upperText(id));
    QCoro::Task<BackendResponse> sent = query.execute();
    co_await std::move(sent);
}

QCoro::Task<> DictationService::deleteAll()
{
    SupabaseService &gateway = gatewayOrThrow(m_gateway);
    const std::optional<QUuid> userId = gateway.currentUserId();
    if (!userId)
        throw DictationError::notAuthenticated();
    auto query = gateway.client().from(tableName());
    query.remove().eq(QStringLiteral("user_id"), upperText(*userId));
    QCoro::Task<BackendResponse> sent = query.execute();
    co_await std::move(sent);
}

} // namespace quorvel
