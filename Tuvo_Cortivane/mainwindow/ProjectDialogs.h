/*
 * Declares the state behind the sidebar's dialogs, shared by QML and the C++ code that raises
 * them. A request fills one optional field, and the matching open property is derived from that
 * field, so the two cannot disagree. The open setters can only close; opening needs a project, a
 * mode or a message. Confirmed work runs in tasks that outlast the dialog, and its outcome shows
 * in the root's selection or in the folder error.
 */
#pragma once

#include "ProjectEditorSheetState.h"
#include "ProjectEditorMode.h"

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class RootViewState;

// The sidebar's four dialogs: new folder, folder error, project editor, delete confirmation. Each is up
// while its field holds a value; dismissing it in any way empties the field.
class ProjectDialogs : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the main window's state")
    Q_PROPERTY(bool newFolderOpen READ newFolderOpen WRITE setNewFolderOpen NOTIFY newFolderChanged)
    Q_PROPERTY(QString newFolderMessage READ newFolderMessage NOTIFY newFolderChanged)
    Q_PROPERTY(QString newFolderName READ newFolderName WRITE setNewFolderName NOTIFY newFolderNameChanged)
    Q_PROPERTY(bool folderErrorOpen READ folderErrorOpen WRITE setFolderErrorOpen NOTIFY folderErrorChanged)
    Q_PROPERTY(QString folderErrorMessage READ folderErrorMessage NOTIFY folderErrorChanged)
    Q_PROPERTY(bool projectEditorOpen READ projectEditorOpen WRITE setProjectEditorOpen NOTIFY projectEditorChanged)
    Q_PROPERTY(bool projectEditorCreates READ projectEditorCreates NOTIFY projectEditorChanged)
    Q_PROPERTY(QString projectEditorProjectName READ projectEditorProjectName NOTIFY projectEditorChanged)
    Q_PROPERTY(bool deleteConfirmationOpen READ deleteConfirmationOpen WRITE setDeleteConfirmationOpen NOTIFY pendingDeleteChanged)
    Q_PROPERTY(QString deleteMessage READ deleteMessage NOTIFY pendingDeleteChanged)

public:
    // The root is kept by reference and must outlive this object.
    ProjectDialogs(RootViewState &root, QObject *parent = nullptr);

    const std::optional<Project> &newFolderProject() const { return m_newFolderProject; }
    bool newFolderOpen() const { return m_newFolderProject.has_value(); }
    // Writing true changes nothing: only a project opens the dialog.
    void setNewFolderOpen(bool open);
    QString newFolderMessage() const;
    const QString &newFolderName() const { return m_newFolderName; }
    void setNewFolderName(const QString &name);

    const std::optional<QString> &folderError() const { return m_folderErrorMessage; }
    bool folderErrorOpen() const { return m_folderErrorMessage.has_value(); }
    void setFolderErrorOpen(bool open);
    // Empty when no error is up; folderErrorOpen is the property that tells whether one is.
    QString folderErrorMessage() const { return m_folderErrorMessage.value_or(QString()); }

    const std::optional<ProjectEditorMode> &projectEditor() const { return m_projectEditor; }
    bool projectEditorOpen() const { return m_projectEditor.has_value(); }
    void setProjectEditorOpen(bool open);
    // False for an edit and also for a closed editor, so projectEditorOpen is needed to tell them
    // apart.
    bool projectEditorCreates() const { return m_projectEditor && m_projectEditor->creates(); }
    QString projectEditorProjectName() const;

    const std::optional<Project> &projectPendingDelete() const { return m_projectPendingDelete; }
    bool deleteConfirmationOpen() const { return m_projectPendingDelete.has_value(); }
    void setDeleteConfirmationOpen(bool open);
    QString deleteMessage() const;

    // What the sidebar, the requests and the launch switches raise.
    void openNewFolder(const Project &project);
    // Replaces the mode of an editor that is already open.
    void openProjectEditor(ProjectEditorMode mode);
    void askToDelete(const Project &project);
    // The id is looked up in the current project list; text that is malformed or matches no
    // project does nothing.
    Q_INVOKABLE void openNewFolderForProject(const QString &projectId);
    Q_INVOKABLE void editProject(const QString &projectId);
    Q_INVOKABLE void createProject() { openProjectEditor(ProjectEditorMode::create()); }
    Q_INVOKABLE void askToDeleteProject(const QString &projectId);

    // The dialogs' buttons.
    Q_INVOKABLE void createFolder();
    // Clears the typed name as well, while setNewFolderOpen(false) leaves it until the next
    // opening.
    Q_INVOKABLE void cancelNewFolder();
    Q_INVOKABLE void dismissFolderError() { setFolderErrorOpen(false); }
    Q_INVOKABLE void projectEditorSaved(const QString &projectId);
    // Starts the editor sheet's presentation over the window's project list.
    Q_INVOKABLE void prepareEditor(quorvel::ProjectEditorSheetState *sheet) const;
    // Closes the confirmation before the deletion starts, so a second press finds no pending
    // project and does nothing.
    Q_INVOKABLE void deleteProject();
    Q_INVOKABLE void cancelDelete() { setDeleteConfirmationOpen(false); }

    // The work the buttons start; each holds its own copy of what it needs.
    QCoro::Task<> createFolderTask(QString name, Project project);
    QCoro::Task<> deleteProjectTask(Project project);

Q_SIGNALS:
    void newFolderChanged();
    // Separate from newFolderChanged, so typing a name does not make the dialog's message be read
    // again.
    void newFolderNameChanged();
    // Also sent when one message replaces another while the dialog stays up.
    void folderErrorChanged();
    void projectEditorChanged();
    void pendingDeleteChanged();

private:
    std::optional<Project> projectFromText(const QString &projectId) const;
    void setFolderErrorMessage(std::optional<QString> message);

    RootViewState &m_root;
    // A copy, so a reload of the list does not change which project the open dialog names.
    std::optional<Project> m_newFolderProject;
    // Kept as typed; createFolder trims it.
    QString m_newFolderName;
    std::optional<QString> m_folderErrorMessage;
    // Holds a value for creating as well as for editing; the mode itself tells which.
    std::optional<ProjectEditorMode> m_projectEditor;
    // Set means that the user was asked, not that a deletion has begun.
    std::optional<Project> m_projectPendingDelete;
};

} // namespace quorvel
