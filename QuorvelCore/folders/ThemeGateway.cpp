/*
 * Reads and inserts project_themes rows for the folder store through the Supabase client. Both
 * requests await onServiceThread before they touch the client, then build a query and decode the
 * reply into ThemeSummary. Errors are not caught here, so they reach the awaiting caller, which
 * tells them apart.
 */
#include "folders/ThemeDataStore.h"

#include "gateway/ServiceThread.h"
#include "gateway/SupabaseService.h"
#include "support/UuidText.h"

namespace quorvel {

namespace {

const QString themesTable = QStringLiteral("project_themes");
// Has to name the columns ThemeSummary::fromJson reads; id, name and sort_order are required
// there.
const QString themeColumns = QStringLiteral("id, project_id, name, emoji, sort_order");

} // namespace

Json ThemeInsertRow::toJson() const
{
    JsonWriter writer(JsonOptions{&DateStrategy::referenceSeconds(), UuidCase::lower});
    return writer.set("user_id", userId)
        .setOptional("project_id", projectId)
        .set("name", name)
        .setOptional("emoji", emoji)
        .set("is_user_edited", true)
        .set("sort_order", sortOrder)
        .take();
}

ThemeGateway::ThemeGateway(SupabaseService &service)
    : m_service(service)
{
}

std::optional<QUuid> ThemeGateway::currentUserId() const
{
    return m_service.currentUserId();
}

QCoro::Task<QList<ThemeSummary>> ThemeGateway::fetchThemes(QUuid userId)
{
    co_await onServiceThread(m_service);
    PostgrestQuery query = m_service.client().from(themesTable);
    // The name breaks ties: two folders that share sort order 3 come back in name order.
    query.select(themeColumns)
        .eq(QStringLiteral("user_id"), upperText(userId))
        .order(QStringLiteral("sort_order"), OrderOptions{.ascending = true, .nullsFirst = false})
        .order(QStringLiteral("name"), OrderOptions{.ascending = true, .nullsFirst = false});
    const BackendResponse response = co_await query.executeAllPages();
    co_return decodeJsonValue<QList<ThemeSummary>>(response.json());
}

QCoro::Task<ThemeSummary> ThemeGateway::createTheme(QUuid userId, std::optional<QUuid> projectId, QString name,
                                                    std::optional<QString> emoji, qint64 sortOrder)
{
    co_await onServiceThread(m_service);
    const ThemeInsertRow row{userId, projectId, name, emoji, sortOrder};
    PostgrestQuery query = m_service.client().from(themesTable);
    // Asks for the inserted row back as a single object rather than an array, as fromJson expects.
    // It brings the id, which the insert body does not send.
    query.insert(row.toJson()).select(themeColumns).single();
    const BackendResponse response = co_await query.execute();
    co_return ThemeSummary::fromJson(response.json());
}

} // namespace quorvel
