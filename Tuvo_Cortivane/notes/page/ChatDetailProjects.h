#pragma once

#include "planning/Project.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class ChatDetailViewModel;

// The project and folder of one note page's note: the user's projects as read for the page, whether they
// are being read or the note's project is being changed, and the last failure's sentence. Called by the
// page's state when it opens, the project menu and the project picker; every change is the page's
// `projectsChanged`, `isLoadingProjectsChanged`, `isUpdatingProjectChanged` or `projectErrorChanged`.
// The projects are read once per page (again after a failed read); a note leaves its folder with its
// project; a failed move puts the note back in its folder.
class ChatDetailProjects
{
public:
    explicit ChatDetailProjects(ChatDetailViewModel &page);

    const QList<Project> &projects() const { return m_projects; }
    void setProjects(QList<Project> projects);
    bool isLoadingProjects() const { return m_isLoadingProjects; }
    void setIsLoadingProjects(bool loading);
    bool isUpdatingProject() const { return m_isUpdatingProject; }
    void setIsUpdatingProject(bool updating);
    const std::optional<QString> &projectError() const { return m_projectError; }
    void setProjectError(std::optional<QString> error);

    QCoro::Task<> loadProjects();
    std::optional<Project> currentProject() const;
    QCoro::Task<> assignProject(std::optional<Project> project);
    QCoro::Task<> moveToFolder(std::optional<QUuid> folderId);

private:
    ChatDetailViewModel &m_page;
    QList<Project> m_projects;
    bool m_isLoadingProjects = false;
    bool m_isUpdatingProject = false;
    std::optional<QString> m_projectError;
};

} // namespace quorvel
