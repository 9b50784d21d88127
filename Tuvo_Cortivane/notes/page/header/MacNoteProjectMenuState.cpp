/*
 * Derives the chip's icon, texts and folder menu from the page's entry, its project list and the
 * shared folder store. Page signals lead to refresh(), which hands the entry's project and folder
 * ids to the picker and then emits contentChanged. The display getters cache nothing and work out
 * their answer on each read. A choice in the picker comes back through moveToFolder(), which
 * passes the move on to the page.
 */
#include "MacNoteProjectMenuState.h"

#include "ChatDetailViewModel.h"
#include "PageModelWatch.h"

#include "folders/FolderPickerMenu.h"
#include "folders/ThemeStore.h"
#include "support/FireAndForget.h"

using namespace Qt::StringLiterals;

namespace quorvel {

MacNoteProjectMenuState::MacNoteProjectMenuState(QObject *parent)
    : MacNoteProjectMenuState(ThemeStore::shared(), parent)
{
}

// The picker is a child of this object and is deleted with it. The store is held by reference, so
// it must outlive this state.
MacNoteProjectMenuState::MacNoteProjectMenuState(ThemeStore &themes, QObject *parent)
    : QObject(parent)
    , m_themes(themes)
    , m_folders(new FolderPickerMenu(themes, this))
{
    m_folders->setIncludeUnsorted(true);
    m_folders->setAllowCreate(false);
    connect(m_folders, &FolderPickerMenu::selected, this, &MacNoteProjectMenuState::moveToFolder);
    // The folder name and showsFolderMenu() read the store directly, so a change there must
    // refresh the view even when the entry stays the same.
    connect(&themes, &ThemeStore::themesChanged, this, &MacNoteProjectMenuState::contentChanged);
}

MacNoteProjectMenuState::~MacNoteProjectMenuState() = default;

QObject *MacNoteProjectMenuState::pageObject() const
{
    return m_page.data();
}

void MacNoteProjectMenuState::setPageObject(QObject *page)
{
    if (!watchPage(m_page, page, this,
                   {&ChatDetailViewModel::entryChanged, &ChatDetailViewModel::projectsChanged,
                    &ChatDetailViewModel::isLoadingProjectsChanged},
                   &MacNoteProjectMenuState::refresh))
        return;
    refresh();
    Q_EMIT pageChanged();
}

void MacNoteProjectMenuState::setCanModify(bool canModify)
{
    if (m_canModify == canModify)
        return;
    m_canModify = canModify;
    Q_EMIT contentChanged();
}

void MacNoteProjectMenuState::refresh()
{
    // A missing page clears both ids, so the picker does not keep the previous note's project or
    // folder.
    m_folders->setProjectId(m_page ? m_page->entry().projectId : std::nullopt);
    m_folders->setSelectedThemeId(m_page ? m_page->entry().themeId : std::nullopt);
    Q_EMIT contentChanged();
}

bool MacNoteProjectMenuState::isResolvingProject() const
{
    // True while the entry has a project id but the project itself is not found yet and the list
    // is still loading. Once loading ends without a match it turns false, and the chip goes from
    // "Project" back to "Add to project".
    return m_page && m_page->projects().isLoadingProjects() && m_page->entry().projectId && !m_page->projects().currentProject();
}

bool MacNoteProjectMenuState::filed() const
{
    // Counting a project that is still resolving as filed keeps the chip from offering "Add to
    // project" for a moment on a note that has one.
    return (m_page && m_page->projects().currentProject()) || isResolvingProject();
}

QString MacNoteProjectMenuState::iconEmoji() const
{
    if (!m_page)
        return {};
    const std::optional<Project> project = m_page->projects().currentProject();
    return project ? project->displayEmoji().value_or(QString()) : QString();
}

QString MacNoteProjectMenuState::iconSymbol() const
{
    return filed() ? u"folder"_s : u"folder.badge.plus"_s;
}

QString MacNoteProjectMenuState::projectName() const
{
    if (!m_page)
        return {};
    const std::optional<Project> project = m_page->projects().currentProject();
    return project ? project->name : QString();
}

QString MacNoteProjectMenuState::folderName() const
{
    // The folder is named only once its project is known, so a folder name never stands without a
    // project name.
    if (!m_page || !m_page->projects().currentProject() || !m_page->entry().themeId)
        return {};
    const std::optional<ThemeSummary> folder = m_themes.themeWithId(*m_page->entry().themeId);
    return folder ? folder->name : QString();
}

QString MacNoteProjectMenuState::placeholderTitle() const
{
    return isResolvingProject() ? u"Project"_s : u"Add to project"_s;
}

QString MacNoteProjectMenuState::helpText() const
{
    return filed() ? u"Change project or folder"_s : u"Add this note to a project"_s;
}

QString MacNoteProjectMenuState::changeProjectTitle() const
{
    return filed() ? u"Change Project…"_s : u"Add to Project…"_s;
}

bool MacNoteProjectMenuState::showsFolderMenu() const
{
    return m_page && m_page->entry().projectId && !m_themes.themesForProject(m_page->entry().projectId).isEmpty();
}

QObject *MacNoteProjectMenuState::folderPickerObject() const
{
    return m_folders;
}

void MacNoteProjectMenuState::changeProject()
{
    if (m_canModify)
        Q_EMIT changeProjectRequested();
}

void MacNoteProjectMenuState::moveToFolder(const QString &folderId)
{
    // Checked here as well as in changeProject(), because QML and the picker's signal can both
    // call this directly.
    if (!m_page || !m_canModify)
        return;
    std::optional<QUuid> folder;
    if (!folderId.isEmpty()) {
        const QUuid id = QUuid::fromString(folderId);
        // Text that is not a valid id parses to a null QUuid. Returning here keeps it from being
        // taken as "", which leaves the folder unset and so asks for no folder.
        if (id.isNull())
            return;
        folder = id;
    }
    fireAndForget(m_page->projects().moveToFolder(folder), u"NoteProjectMenu"_s);
}

} // namespace quorvel
