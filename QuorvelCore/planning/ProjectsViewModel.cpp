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
    // The list is the signed-in account's: another account never sees it, and replies for the old one are
    // dropped (see load).
    connect(&service, &SupabaseService::currentUserIdChanged, this, [this] {
        ++m_accountGeneration;
        if (m_projects.isEmpty())
            return;
        m_projects.clear();
        Q_EMIT projectsChanged();
    });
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
    const int generation = m_accountGeneration;
    const qsizetype deletionsBefore = m_deletedDuringLoads.size();
    ++m_loadsInFlight;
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
    if (generation != m_accountGeneration) {
        // Asked for another account: neither its list nor its failure is this account's.
    } else if (failure) {
        const QString description = failureDescription(failure);
        setErrorMessage(description);
        m_log.warning(QString(), QStringLiteral("fetch failed: ") + description);
    } else {
        // A delete confirmed while this reply was on its way must not bring the project back.
        for (qsizetype i = deletionsBefore; i < m_deletedDuringLoads.size(); ++i) {
            const QUuid &deleted = m_deletedDuringLoads.at(i);
            loaded.removeIf([&deleted](const Project &project) { return project.id == deleted; });
        }
        m_projects = std::move(loaded);
        Q_EMIT projectsChanged();
    }
    if (--m_loadsInFlight == 0)
        m_deletedDuringLoads.clear();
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
    if (m_loadsInFlight > 0)
        m_deletedDuringLoads.append(projectId);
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
