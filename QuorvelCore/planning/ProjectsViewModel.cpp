#include "planning/ProjectsViewModel.h"

#include "gateway/SupabaseService.h"
#include "planning/ProjectGateway.h"
#include "support/ErrorDescription.h"
#include "support/UuidText.h"

namespace quorvel {

ProjectsViewModel::ProjectsViewModel(SupabaseService &service, QObject *parent)
    : QObject(parent)
    , m_service(&service)
{
}

std::optional<Project> ProjectsViewModel::project(const std::optional<QUuid> &id) const
{
    if (!id)
        return std::nullopt;
    for (const Project &candidate : m_projects)
        if (candidate.id == *id)
            return candidate;
    return std::nullopt;
}

QCoro::Task<> ProjectsViewModel::load()
{
    QPointer<ProjectsViewModel> self = this;
    setLoading(true);
    setErrorMessage(std::nullopt);
    std::exception_ptr failure;
    QList<Project> loaded;
    try {
        if (!m_service)
            throw std::runtime_error("the backend gateway is gone");
        ProjectGateway gateway(*m_service);
        QCoro::Task<QList<Project>> fetch = gateway.fetchAllProjects();
        loaded = co_await std::move(fetch);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        const QString description = failureDescription(failure);
        setErrorMessage(description);
        m_log.warning(QString(), QStringLiteral("fetch failed: ") + description);
    } else {
        m_projects = std::move(loaded);
        Q_EMIT projectsChanged();
    }
    setLoading(false);
}

QCoro::Task<bool> ProjectsViewModel::deleteProject(QUuid projectId)
{
    QPointer<ProjectsViewModel> self = this;
    std::exception_ptr failure;
    try {
        if (!m_service)
            throw std::runtime_error("the backend gateway is gone");
        PostgrestQuery query = m_service->client().from(QStringLiteral("projects"));
        query.remove().eq(QStringLiteral("id"), upperText(projectId));
        QCoro::Task<BackendResponse> sent = query.execute();
        co_await std::move(sent);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return !failure;
    if (failure) {
        const QString description = failureDescription(failure);
        m_log.warning(QString(), QStringLiteral("delete failed: ") + description);
        setErrorMessage(QStringLiteral("Couldn't delete the project: ") + description);
        co_return false;
    }
    const qsizetype removed = m_projects.removeIf([&](const Project &project) { return project.id == projectId; });
    if (removed > 0)
        Q_EMIT projectsChanged();
    co_return true;
}

void ProjectsViewModel::setLoading(bool loading)
{
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void ProjectsViewModel::setErrorMessage(std::optional<QString> message)
{
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}

} // namespace quorvel
