/*
 * Builds queries on the projects table, awaits them and turns the returned rows into Project
 * values through ProjectDB. The service supplies the client, the signed-in user and the clock that
 * initFromDB falls back on. Nothing is caught here, so an exception reaches whoever awaits the
 * task.
 */
#include "planning/ProjectGateway.h"

#include "gateway/SupabaseService.h"
#include "support/Clock.h"
#include "support/UuidText.h"

namespace quorvel {

namespace {

const QString projectsTable = QStringLiteral("projects");

QList<Project> projectsFrom(const Json &rows, const Clock &clock)
{
    QList<Project> projects;
    for (const ProjectDB &row : decodeJsonValue<QList<ProjectDB>>(rows))
        projects.append(Project::initFromDB(row, clock));
    return projects;
}

} // namespace

ProjectGateway::ProjectGateway(SupabaseService &service)
    : m_service(service)
{
}

QCoro::Task<QList<Project>> ProjectGateway::fetchProjects()
{
    const std::optional<QUuid> userId = m_service.currentUserId();
    if (!userId)
        co_return QList<Project>{};
    PostgrestQuery query = m_service.client().from(projectsTable);
    query
        .select()
        .eq(QStringLiteral("user_id"), upperText(*userId))
        .order(QStringLiteral("updated_at"), OrderOptions{.ascending = false});
    // Fetches all pages, because a user's list may be longer than one response holds.
    const BackendResponse response = co_await query.executeAllPages();
    co_return projectsFrom(response.json(), m_service.clock());
}

QCoro::Task<QList<Project>> ProjectGateway::fetchAllProjects()
{
    // The user id only decides whether to ask at all; it is no filter, so which rows come back is
    // up to the backend.
    if (!m_service.currentUserId())
        co_return QList<Project>{};
    PostgrestQuery query = m_service.client().from(projectsTable);
    query.select().order(QStringLiteral("updated_at"), OrderOptions{.ascending = false});
    const BackendResponse response = co_await query.executeAllPages();
    co_return projectsFrom(response.json(), m_service.clock());
}

QCoro::Task<std::optional<Project>> ProjectGateway::fetchProject(QUuid projectId)
{
    PostgrestQuery query = m_service.client().from(projectsTable);
    query.select().eq(QStringLiteral("id"), lowerText(projectId)).limit(1);
    const BackendResponse response = co_await query.execute();
    // Even a single project arrives as a list of rows, so the shared decoding serves here too, and
    // an unknown id shows as an empty list.
    const QList<Project> projects = projectsFrom(response.json(), m_service.clock());
    if (projects.isEmpty())
        co_return std::nullopt;
    co_return projects.first();
}

} // namespace quorvel
