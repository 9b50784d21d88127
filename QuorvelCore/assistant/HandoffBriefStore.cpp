/*
 * Each call builds one query on the journal_entries table from the gateway's client, awaits it,
 * and keeps nothing between calls. Saving checks the length and then updates the row. Loading asks
 * for a single column of at most one row.
 */
#include "assistant/HandoffBriefStore.h"

#include "assistant/HandoffBriefLimit.h"
#include "backend/BackendClient.h"
#include "backend/PostgrestQuery.h"
#include "gateway/SupabaseService.h"
#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/Json.h"
#include "support/UuidText.h"

using namespace Qt::StringLiterals;

namespace quorvel {

SupabaseHandoffBriefStore::SupabaseHandoffBriefStore(SupabaseService &service, const Clock &clock)
    : m_service(service)
    , m_clock(clock)
{
}

QCoro::Task<> SupabaseHandoffBriefStore::saveHandoffBrief(QString text, QUuid entryId)
{
    // Thrown inside the coroutine, so the caller meets the refusal when it awaits the task, not at
    // the call itself.
    HandoffBriefLimit::validate(text);
    Json change = Json::object();
    change["handoff_brief"] = text.toStdString();
    // Goes out in the same update as the text, so the row never holds a new brief with an old
    // time.
    change["updated_at"] = DateCoding::formatInternetDateTimeWithFraction(m_clock.now()).toStdString();
    PostgrestQuery query = m_service.client().from(u"journal_entries"_s);
    // Saved only when the row says so: a note gone, or no longer the user's to change, is a failure.
    query.update(std::move(change)).eq(u"id"_s, lowerText(entryId)).select(u"id"_s);
    co_await query.executeChangingRows();
}

QCoro::Task<std::optional<QString>> SupabaseHandoffBriefStore::loadHandoffBrief(QUuid entryId)
{
    PostgrestQuery query = m_service.client().from(u"journal_entries"_s);
    query.select(u"handoff_brief"_s).eq(u"id"_s, lowerText(entryId)).limit(1);
    const BackendResponse response = co_await query.execute();
    const Json rows = response.json();
    // The front row is read below, so the array must hold one. A note that is gone gives an empty
    // array rather than an error.
    if (!rows.is_array() || rows.empty())
        co_return std::nullopt;
    // Absent and null both read as no brief.
    const JsonReader reader(rows.front());
    co_return reader.optional<QString>("handoff_brief");
}

} // namespace quorvel
