#include "boards/BoardService.h"

#include "gateway/SupabaseService.h"
#include "support/UuidText.h"

#include <stdexcept>

namespace quorvel {

BoardService::BoardService(SupabaseService &gateway)
    : m_gateway(&gateway)
{
}

QString BoardService::projectCacheKey(const std::optional<QUuid> &projectId)
{
    return projectId ? upperText(*projectId) : QStringLiteral("unfiled");
}

void BoardService::invalidateProject(const std::optional<QUuid> &projectId)
{
    homeBoard.reset();
    projectBoards.remove(projectCacheKey(projectId));
    themeAreaBoard.reset();
    areaBoards.clear();
}

void BoardService::invalidateAll()
{
    homeBoard.reset();
    projectBoards.clear();
    themeAreaBoard.reset();
    areaBoards.clear();
}

SupabaseService &BoardService::gateway() const
{
    if (!m_gateway)
        throw std::logic_error("this board service has no backend gateway");
    return *m_gateway;
}

QCoro::Task<UnfiledSuggestionBatch> BoardService::suggestEntryProjects(int limit)
{
    SupabaseService &service = gateway();
    const Json reply =
        co_await service.invokeFunctionJson(QStringLiteral("suggest-entry-project"), JsonWriter().set("limit", limit).take());
    co_return UnfiledSuggestionBatch::fromJson(reply);
}

QCoro::Task<> BoardService::assignEntryProject(QString entryId, QString projectId)
{
    SupabaseService &service = gateway();
    JsonWriter patch;
    patch.set("project_id", projectId).set("project_assignment_source", QStringLiteral("user_confirmed"));
    PostgrestQuery query = service.client().from(QStringLiteral("journal_entries"));
    query.update(patch.take(), WriteOptions{Returning::minimal}).eq(QStringLiteral("id"), entryId);
    co_await query.execute();
    invalidateAll();
}

QCoro::Task<> BoardService::moveEntryToTheme(QString entryId, std::optional<QString> themeId)
{
    SupabaseService &service = gateway();
    JsonWriter params;
    params.set("p_entry_id", entryId);
    // No folder: the key is left out, which the procedure reads as "out of every folder".
    if (themeId)
        params.set("p_theme_id", *themeId);
    const PostgrestQuery call = service.client().rpc(QStringLiteral("move_entry_to_theme"), params.take());
    const BackendResponse response = co_await call.execute();
    // The answer is read only to be sure the call went through as a procedure call.
    (void)decodeJsonValue<bool>(parseJson(response.body));
    invalidateAll();
}

} // namespace quorvel
