/*
 * Reads the projects for one note page and changes the note's project or folder. The two changes
 * run in opposite order: `assignProject` waits for the backend and then alters the entry, while
 * `moveToFolder` alters the entry first and takes that back on failure. Both report failures
 * through the shared `projectError` and announce the change to the rest of the app only after the
 * backend accepted it.
 */
#include "ChatDetailProjects.h"

#include "ChatDetailViewModel.h"

#include "support/ErrorDescription.h"
#include "support/OwnChangeUndo.h"
#include "support/UuidText.h"

using namespace Qt::StringLiterals;

namespace quorvel {

ChatDetailProjects::ChatDetailProjects(ChatDetailViewModel &page)
    : m_page(page)
{
}

void ChatDetailProjects::setProjects(QList<Project> projects)
{
    m_projects = std::move(projects);
    Q_EMIT m_page.projectsChanged();
}

void ChatDetailProjects::setIsLoadingProjects(bool loading)
{
    m_isLoadingProjects = loading;
    Q_EMIT m_page.isLoadingProjectsChanged();
}

void ChatDetailProjects::setIsUpdatingProject(bool updating)
{
    m_isUpdatingProject = updating;
    Q_EMIT m_page.isUpdatingProjectChanged();
}

void ChatDetailProjects::setProjectError(std::optional<QString> error)
{
    m_projectError = std::move(error);
    Q_EMIT m_page.projectErrorChanged();
}

QCoro::Task<> ChatDetailProjects::loadProjects()
{
    const std::shared_ptr<ChatDetailViewModel> keep = m_page.shared_from_this();
    // A filled list ends the call before any flag or signal changes. An empty one is read again,
    // even if the last read succeeded and found no projects.
    if (!m_projects.isEmpty())
        co_return;
    setIsLoadingProjects(true);
    setProjectError(std::nullopt);
    try {
        QCoro::Task<QList<Project>> loading = m_page.m_backend.fetchProjects();
        QList<Project> projects = co_await std::move(loading);
        setProjects(std::move(projects));
    } catch (...) {
        // The list stays empty, so the next call asks again.
        setProjectError(u"Couldn't load projects: "_s + failureDescription(std::current_exception()));
    }
    // Reached after success and failure alike, so the loading state cannot stay on after a failed
    // read.
    setIsLoadingProjects(false);
}

std::optional<Project> ChatDetailProjects::currentProject() const
{
    // Gives nothing both for a note without a project and for one whose project is not in the
    // loaded list, as before `loadProjects` has finished.
    const JournalEntry &entry = m_page.entry();
    if (!entry.projectId)
        return std::nullopt;
    for (const Project &project : m_projects) {
        if (project.id == *entry.projectId)
            return project;
    }
    return std::nullopt;
}

QCoro::Task<> ChatDetailProjects::assignProject(std::optional<Project> project)
{
    const std::shared_ptr<ChatDetailViewModel> keep = m_page.shared_from_this();
    setIsUpdatingProject(true);
    setProjectError(std::nullopt);
    const std::optional<QUuid> projectId = project ? std::optional<QUuid>(project->id) : std::nullopt;
    try {
        QCoro::Task<> assigning = m_page.m_backend.assignProject(m_page.entry().id, projectId);
        co_await std::move(assigning);
    } catch (...) {
        setProjectError(u"Couldn't update project: "_s + failureDescription(std::current_exception()));
        setIsUpdatingProject(false);
        // The entry has not been touched yet, so nothing needs to be put back; only the updating
        // flag must be cleared on this way out too.
        co_return;
    }
    // Copied after the wait, so edits made to the entry while the backend worked are not
    // overwritten.
    JournalEntry changed = m_page.entry();
    changed.projectId = projectId;
    // The note leaves its folder with its project.
    changed.themeId.reset();
    changed.updatedAt = m_page.m_clock.now();
    m_page.setEntry(std::move(changed));
    m_page.announceEntriesChanged();
    setIsUpdatingProject(false);
}

QCoro::Task<> ChatDetailProjects::moveToFolder(std::optional<QUuid> folderId)
{
    const std::shared_ptr<ChatDetailViewModel> keep = m_page.shared_from_this();
    // Must be read before the new folder is set, as it is the only record of where to return. If a
    // move from F1 to F2 fails, the note goes back to F1 while it is still in F2; if it was moved
    // on to F3 meanwhile, it stays in F3.
    const std::optional<QUuid> previous = m_page.entry().themeId;
    JournalEntry moved = m_page.entry();
    moved.themeId = folderId;
    m_page.setEntry(std::move(moved));
    const std::optional<QString> folderText = folderId ? std::optional<QString>(lowerText(*folderId)) : std::nullopt;
    try {
        QCoro::Task<> moving = m_page.m_backend.moveEntryToTheme(lowerText(m_page.entry().id), folderText);
        co_await std::move(moving);
    } catch (...) {
        // A later move of the note decides its folder now; only this one's own change goes back.
        JournalEntry back = m_page.entry();
        if (revertIfUnchanged(back.themeId, folderId, previous))
            m_page.setEntry(std::move(back));
        setProjectError(u"Couldn't move to folder: "_s + failureDescription(std::current_exception()));
        co_return;
    }
    m_page.announceEntriesChanged();
}

} // namespace quorvel
