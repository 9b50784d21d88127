/*
 * Runs the sidebar's project and folder dialogs from request to result. Opening one stores a copy
 * of its project or mode; confirming a new folder or a deletion copies that value again, closes
 * the dialog and starts a coroutine that talks to the backend. When the reply arrives, the
 * coroutine checks that this object still exists before it moves the root's selection or raises
 * the folder error.
 */
#include "ProjectDialogs.h"

#include "ProjectEditorSheetState.h"

#include "MainWindowProjects.h"
#include "RootViewState.h"

#include "folders/ThemeStore.h"
#include "support/FireAndForget.h"
#include "support/TextRules.h"
#include "support/UuidText.h"

#include <QtCore/QPointer>

namespace quorvel {

ProjectDialogs::ProjectDialogs(RootViewState &root, QObject *parent)
    : QObject(parent)
    , m_root(root)
{
}

void ProjectDialogs::setNewFolderOpen(bool open)
{
    // The second test keeps a repeated close from sending the signal again, for example when a
    // button closes the dialog and QML then writes false too.
    if (open || !m_newFolderProject)
        return;
    m_newFolderProject.reset();
    Q_EMIT newFolderChanged();
}

QString ProjectDialogs::newFolderMessage() const
{
    if (!m_newFolderProject)
        return {};
    return QStringLiteral("Create a folder in “") + m_newFolderProject->name + QStringLiteral("”.");
}

void ProjectDialogs::setNewFolderName(const QString &name)
{
    if (name == m_newFolderName)
        return;
    m_newFolderName = name;
    Q_EMIT newFolderNameChanged();
}

void ProjectDialogs::setFolderErrorOpen(bool open)
{
    if (!open)
        setFolderErrorMessage(std::nullopt);
}

void ProjectDialogs::setFolderErrorMessage(std::optional<QString> message)
{
    // Comparing the optionals covers both cases: closing an error that is not up, and setting the
    // same text twice, change nothing.
    if (message == m_folderErrorMessage)
        return;
    m_folderErrorMessage = std::move(message);
    Q_EMIT folderErrorChanged();
}

void ProjectDialogs::setProjectEditorOpen(bool open)
{
    if (open || !m_projectEditor)
        return;
    m_projectEditor.reset();
    Q_EMIT projectEditorChanged();
}

QString ProjectDialogs::projectEditorProjectName() const
{
    // Empty when the editor is closed and also when its mode carries no project.
    return m_projectEditor && m_projectEditor->project ? m_projectEditor->project->name : QString();
}

void ProjectDialogs::setDeleteConfirmationOpen(bool open)
{
    if (open || !m_projectPendingDelete)
        return;
    m_projectPendingDelete.reset();
    Q_EMIT pendingDeleteChanged();
}

QString ProjectDialogs::deleteMessage() const
{
    if (!m_projectPendingDelete)
        return {};
    return QStringLiteral("“") + m_projectPendingDelete->name
           + QStringLiteral("” will be deleted. Entries and tasks keep their content — they just lose the project link.");
}

void ProjectDialogs::openNewFolder(const Project &project)
{
    // The field always starts empty.
    setNewFolderName(QString());
    // Assigned after the name is cleared, so the field is already empty when the dialog is
    // announced as open.
    m_newFolderProject = project;
    Q_EMIT newFolderChanged();
}

void ProjectDialogs::openProjectEditor(ProjectEditorMode mode)
{
    m_projectEditor = std::move(mode);
    Q_EMIT projectEditorChanged();
}

void ProjectDialogs::askToDelete(const Project &project)
{
    m_projectPendingDelete = project;
    Q_EMIT pendingDeleteChanged();
}

std::optional<Project> ProjectDialogs::projectFromText(const QString &projectId) const
{
    const auto id = parseUuidText(projectId);
    // Gives nothing both for text that is no id and for an id absent from the current list, so the
    // callers below then open no dialog.
    return id ? m_root.services().projects.projectWithId(*id) : std::nullopt;
}

void ProjectDialogs::openNewFolderForProject(const QString &projectId)
{
    if (const auto project = projectFromText(projectId))
        openNewFolder(*project);
}

void ProjectDialogs::editProject(const QString &projectId)
{
    if (const auto project = projectFromText(projectId))
        openProjectEditor(ProjectEditorMode::edit(*project));
}

void ProjectDialogs::askToDeleteProject(const QString &projectId)
{
    if (const auto project = projectFromText(projectId))
        askToDelete(*project);
}

void ProjectDialogs::createFolder()
{
    if (!m_newFolderProject)
        return;
    // Project and name are copied first, because the two calls after them empty the fields they
    // come from.
    const Project project = *m_newFolderProject;
    const QString name = trimmedWhitespaceAndNewlines(m_newFolderName);
    setNewFolderName(QString());
    setNewFolderOpen(false);
    // A name made only of whitespace closes the dialog without creating anything.
    if (name.isEmpty())
        return;
    fireAndForget(createFolderTask(name, project), QStringLiteral("RootView.createFolder"));
}

void ProjectDialogs::cancelNewFolder()
{
    setNewFolderName(QString());
    setNewFolderOpen(false);
}

QCoro::Task<> ProjectDialogs::createFolderTask(QString name, Project project)
{
    // The dialogs' owner may be destroyed during the wait. The QPointer then turns null, and it
    // must be tested before any member, m_root included, is used again.
    QPointer<ProjectDialogs> self(this);
    // Taken before the wait, so it stands for the account that asked for the folder.
    const quint64 generation = m_root.accountGeneration();
    // A reply that comes after the account changed concerns the previous account: it routes nothing here.
    const auto sameAccount = [&self, generation] { return self && self->m_root.accountGeneration() == generation; };
    try {
        const ThemeSummary theme = co_await m_root.services().themes.createTheme(name, std::nullopt, project.id);
        if (sameAccount())
            m_root.setSelection(SidebarRoute::forTheme(project.id, theme.id));
    } catch (const ThemeStoreError &error) {
        // Errors pass the same check, so a failure from the previous account raises no dialog in
        // the new one.
        if (sameAccount())
            setFolderErrorMessage(error.message());
    } catch (...) {
        if (sameAccount())
            setFolderErrorMessage(QStringLiteral("Something went wrong. Please try again."));
    }
}

void ProjectDialogs::projectEditorSaved(const QString &projectId)
{
    const bool creates = projectEditorCreates();
    if (!m_projectEditor)
        return;
    if (creates) {
        // Only a created project is navigated to; after an edit the selection stays. The editor is
        // not closed here, that is left to setProjectEditorOpen(false).
        if (const auto id = parseUuidText(projectId))
            m_root.setSelection(SidebarRoute::forProject(*id));
    }
}

void ProjectDialogs::prepareEditor(ProjectEditorSheetState *sheet) const
{
    // Without an open editor the sheet begins in create mode. The model from editing() is null
    // where the list is only read.
    if (sheet)
        sheet->begin(m_root.services().projects.editing(), m_projectEditor.value_or(ProjectEditorMode::create()));
}

void ProjectDialogs::deleteProject()
{
    if (!m_projectPendingDelete)
        return;
    // Copied before the close below resets the field it comes from.
    const Project project = *m_projectPendingDelete;
    setDeleteConfirmationOpen(false);
    fireAndForget(deleteProjectTask(project), QStringLiteral("RootView.deleteProject"));
}

QCoro::Task<> ProjectDialogs::deleteProjectTask(Project project)
{
    QPointer<ProjectDialogs> self(this);
    const bool deleted = co_await m_root.services().projects.deleteProject(project.id);
    // A refused deletion leaves the selection as it is.
    if (!self || !deleted)
        co_return;
    const auto &selection = m_root.selection();
    // The user is moved away only when the deleted project, or a theme in it, is still selected
    // after the wait; a selection made meanwhile elsewhere is kept.
    if (selection && selection->isProjectOrTheme() && selection->project == project.id)
        m_root.setSelection(SidebarRoute::fixed(SidebarRoute::Kind::dashboard));
}

} // namespace quorvel
