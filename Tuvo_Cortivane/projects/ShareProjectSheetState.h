#pragma once

#include "ProjectDetailViewState.h"

#include "ShareWithCollaboratorSheetState.h"
#include "planning/Project.h"

#include <QtCore/QPointer>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// The sheet that shares one project with the user's connections: the note sheet's lists, busy rows and
// permission, over the project's shares. Everyone added sees every note of the project.
class ShareProjectSheetState : public ShareWithCollaboratorSheetState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvel::ProjectDetailViewState *page READ page WRITE setPage NOTIFY projectChanged)
    // The project's emoji, two spaces and its name.
    Q_PROPERTY(QString projectLine READ projectLine NOTIFY projectChanged)

public:
    using ShareWithCollaboratorSheetState::ShareWithCollaboratorSheetState;

    ProjectDetailViewState *page() const { return m_page; }
    // The page's project.
    void setPage(ProjectDetailViewState *page);
    void setProject(Project project);
    QString projectLine() const;

Q_SIGNALS:
    void projectChanged();

protected:
    QCoro::Task<QList<EntryCollaborator>> readCurrent(QUuid projectId) override;
    QCoro::Task<> shareWith(QUuid projectId, QUuid userId, SharePermission permission) override;
    QCoro::Task<> unshareFrom(QUuid projectId, QUuid userId) override;

private:
    QPointer<ProjectDetailViewState> m_page;
    Project m_project;
};

} // namespace quorvel
