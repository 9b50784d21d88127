/*
 * Binds the sharing sheet to the project open in a detail page: it follows that page's changes,
 * holds the project shown, and answers the base class's read, add and remove steps with the
 * collaboration service's project calls.
 */
#include "ShareProjectSheetState.h"

#include "sharing/CollaborationService.h"

namespace quorvel {

void ShareProjectSheetState::setPage(ProjectDetailViewState *page)
{
    // Without this, edits on the page left behind would still reach the lambda below.
    if (m_page)
        disconnect(m_page, nullptr, this, nullptr);
    m_page = page;
    // A null page leaves the last project in place and emits nothing.
    if (!page)
        return;
    // An edited name or emoji shows in the open sheet too.
    connect(page, &ProjectDetailViewState::projectChanged, this, [this] {
        if (m_page && m_page->project())
            setProject(*m_page->project());
    });
    if (page->project())
        setProject(*page->project());
}

void ShareProjectSheetState::setProject(Project project)
{
    m_project = std::move(project);
    // The base gets the id before the signal, so listeners find both in step.
    setEntryId(m_project.id);
    Q_EMIT projectChanged();
}

QString ShareProjectSheetState::projectLine() const
{
    return m_project.emoji + QStringLiteral("  ") + m_project.name;
}

QCoro::Task<QList<EntryCollaborator>> ShareProjectSheetState::readCurrent(QUuid projectId)
{
    return service().getProjectCollaborators(projectId);
}

QCoro::Task<> ShareProjectSheetState::shareWith(QUuid projectId, QUuid userId, SharePermission permission)
{
    return service().shareProject(projectId, userId, permission);
}

QCoro::Task<> ShareProjectSheetState::unshareFrom(QUuid projectId, QUuid userId)
{
    return service().unshareProject(projectId, userId);
}

} // namespace quorvel
