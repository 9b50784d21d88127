/*
 * Translates the shared filter into the parameters of the listing procedure and decodes the
 * replies of the two backend calls. A listing runs from fromFilter through pageParams and
 * fetchPage to MediaLibraryPage::fromJson, which builds the items row by row. A preview is fetched
 * separately, for one entry at a time. The service keeps no paging state: the caller supplies the
 * offset, and the SupabaseService it refers to must outlive the calls in flight.
 */
#include "media/MediaLibraryService.h"

#include "gateway/SupabaseService.h"
#include "notes/FilterState.h"
#include "support/DateCoding.h"
#include "support/TextRules.h"
#include "support/UuidText.h"

#include <algorithm>

namespace quorvel {

namespace {

// A QSet has no fixed iteration order, while MediaLibraryQuery compares its lists element by
// element. Without sorting, two queries from the same filter could differ and be taken for a
// change of filter.
QList<QUuid> sortedIds(const QSet<QUuid> &ids)
{
    QList<QUuid> list(ids.cbegin(), ids.cend());
    std::sort(list.begin(), list.end(), [](const QUuid &a, const QUuid &b) { return upperText(a) < upperText(b); });
    return list;
}

QStringList upperTexts(const QList<QUuid> &ids)
{
    QStringList texts;
    for (const QUuid &id : ids)
        texts.append(upperText(id));
    return texts;
}

std::optional<QString> dateText(const std::optional<QDateTime> &date)
{
    if (!date)
        return std::nullopt;
    return DateCoding::formatInternetDateTime(*date);
}

} // namespace

MediaLibraryQuery MediaLibraryQuery::fromFilter(const FilterState &filter)
{
    MediaLibraryQuery query;
    query.projectIDs = sortedIds(filter.selectedProjectIds());
    query.themeIDs = sortedIds(filter.selectedThemeIds());
    query.hiddenProjectIDs = sortedIds(filter.hiddenProjectIds());
    const QSet<QString> tags = filter.selectedTags();
    query.tags = QStringList(tags.cbegin(), tags.cend());
    // Tags come from a set too and need a fixed order for the same reason as the ids.
    std::sort(query.tags.begin(), query.tags.end(),
              [](const QString &a, const QString &b) { return compareCodePoints(a, b) < 0; });
    query.search = trimmedWhitespaceAndNewlines(filter.searchText());
    query.start = dateText(filter.startDate());
    query.end = dateText(filter.endDate());
    return query;
}

void MediaLibraryQuery::write(JsonWriter &writer) const
{
    writer.set("p_project_ids", upperTexts(projectIDs))
        .set("p_theme_ids", upperTexts(themeIDs))
        .set("p_hidden_project_ids", upperTexts(hiddenProjectIDs))
        .set("p_tags", tags)
        .set("p_search", search)
        .setOptional("p_start", start)
        .setOptional("p_end", end);
}

MediaLibraryPage MediaLibraryPage::fromJson(const Json &json, const Clock &clock, UuidSource &uuids)
{
    const JsonReader reader(json);
    MediaLibraryPage page;
    page.entries = reader.decodeWith("entries", [&](const Json &entries) {
        if (!entries.is_array())
            throw JsonDecodingError::typeMismatch(QStringLiteral("an array"));
        QList<MediaLibraryItem> items;
        qsizetype index = 0;
        for (const Json &row : entries) {
            try {
                items.append(MediaLibraryItem::fromRow(row, clock, uuids));
            } catch (const JsonDecodingError &error) {
                // One undecodable row fails the whole page. The counter is zero-based, so an error
                // in the third row is reported under index 2.
                throw error.prefixed(JsonDecodingError::indexComponent(index));
            }
            ++index;
        }
        return items;
    });
    page.hasMore = reader.required<bool>("has_more");
    return page;
}

MediaLibraryService::MediaLibraryService(SupabaseService &service)
    : m_service(service)
{
}

Json MediaLibraryService::pageParams(const MediaLibraryQuery &query, qint64 offset)
{
    JsonWriter writer;
    query.write(writer);
    // The paging keys are added after the query's own, so the query can be compared and reused
    // without regard to the position in the listing.
    writer.set("p_limit", MediaLibraryPage::pageSize).set("p_offset", offset);
    return writer.take();
}

// The query is taken by value because a coroutine can outlast the caller's variables; a reference
// parameter would not extend their life.
QCoro::Task<MediaLibraryPage> MediaLibraryService::fetchPage(MediaLibraryQuery query, qint64 offset)
{
    Json params = pageParams(query, offset);
    const PostgrestQuery call = m_service.client().rpc(QStringLiteral("media_library_page"), std::move(params));
    const BackendResponse response = co_await call.execute();
    const Json body = parseJson(response.body);
    // Rows are decoded with the service's clock rather than the default system clock; the id
    // source stays the default one.
    co_return MediaLibraryPage::fromJson(body, m_service.clock());
}

QCoro::Task<MediaPreview> MediaLibraryService::fetchPreview(QUuid entryId, bool refresh)
{
    FunctionInvocation invocation;
    invocation.body = JsonWriter().set("entry_id", entryId).set("refresh", refresh).take();
    // The client and the name are locals of the coroutine, so they stay alive while the call is
    // suspended.
    const FunctionsClient functions = m_service.client().functions();
    const QString name = QStringLiteral("media-preview");
    const BackendResponse response = co_await functions.invoke(name, std::move(invocation));
    const Json reply = response.json();
    const JsonReader reader(reply);
    co_return reader.required<MediaPreview>("preview");
}

} // namespace quorvel
