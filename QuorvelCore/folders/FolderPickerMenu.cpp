/*
 * Turns the folder store's list into menu rows for one project and runs the new-folder prompt.
 * Rows are rebuilt from the store on each read of entries(), so a change of project, selection,
 * flags or store content only has to emit entriesChanged. Creation runs from create() through
 * createFolder() to ThemeStore::createTheme and ends in selected() with the new id or in an error
 * message; a blank name ends it silently.
 */
#include "folders/FolderPickerMenu.h"

#include "folders/ThemeStore.h"
#include "support/FireAndForget.h"
#include "support/TextRules.h"
#include "support/UuidText.h"

#include <QtCore/QVariantMap>

namespace quorvel {

namespace {

QString idText(const std::optional<QUuid> &id)
{
    return id ? upperText(*id) : QString();
}

// Reverse of idText: empty text and nullopt stand for each other, so empty text never reaches the
// parser.
std::optional<QUuid> idFromText(const QString &text)
{
    return text.isEmpty() ? std::nullopt : parseUuidText(text);
}

} // namespace

FolderPickerMenu::FolderPickerMenu(ThemeStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    // The store is held by reference and has to outlive this menu; its changes are passed on as
    // changes of entries().
    connect(&m_store, &ThemeStore::themesChanged, this, &FolderPickerMenu::entriesChanged);
}

void FolderPickerMenu::setProjectId(std::optional<QUuid> projectId)
{
    m_projectId = projectId;
    Q_EMIT entriesChanged();
}

void FolderPickerMenu::setSelectedThemeId(std::optional<QUuid> themeId)
{
    m_selectedThemeId = themeId;
    Q_EMIT entriesChanged();
}

QString FolderPickerMenu::projectIdText() const
{
    return idText(m_projectId);
}

void FolderPickerMenu::setProjectIdText(const QString &text)
{
    setProjectId(idFromText(text));
}

QString FolderPickerMenu::selectedThemeIdText() const
{
    return idText(m_selectedThemeId);
}

void FolderPickerMenu::setSelectedThemeIdText(const QString &text)
{
    setSelectedThemeId(idFromText(text));
}

void FolderPickerMenu::setIncludeUnsorted(bool include)
{
    m_includeUnsorted = include;
    Q_EMIT entriesChanged();
}

void FolderPickerMenu::setAllowCreate(bool allow)
{
    m_allowCreate = allow;
    Q_EMIT entriesChanged();
}

QVariantList FolderPickerMenu::entries() const
{
    QVariantList list;
    if (m_includeUnsorted) {
        // The empty id is what comes back through choose() for this row, and it is ticked while no
        // folder is selected.
        list.append(QVariantMap{{QStringLiteral("id"), QString()},
                                {QStringLiteral("title"), unsortedTitle},
                                {QStringLiteral("ticked"), !m_selectedThemeId.has_value()},
                                {QStringLiteral("unsorted"), true}});
    }
    // With no project set, this lists the folders that belong to no project.
    for (const ThemeSummary &theme : m_store.themesForProject(m_projectId)) {
        list.append(QVariantMap{{QStringLiteral("id"), upperText(theme.id)},
                                {QStringLiteral("title"), theme.displayName()},
                                {QStringLiteral("ticked"), m_selectedThemeId == theme.id},
                                {QStringLiteral("unsorted"), false}});
    }
    return list;
}

void FolderPickerMenu::setShowingNewFolder(bool showing)
{
    m_showingNewFolder = showing;
    Q_EMIT showingNewFolderChanged();
}

void FolderPickerMenu::setNewFolderName(const QString &name)
{
    m_newFolderName = name;
    Q_EMIT newFolderNameChanged();
}

void FolderPickerMenu::setCreateErrorMessage(std::optional<QString> message)
{
    m_createErrorMessage = std::move(message);
    Q_EMIT createErrorMessageChanged();
}

void FolderPickerMenu::appear()
{
    fireAndForget(m_store.loadIfNeeded(), QStringLiteral("FolderPickerMenu"));
}

void FolderPickerMenu::choose(const QString &themeId)
{
    Q_EMIT selected(themeId);
}

void FolderPickerMenu::openNewFolder()
{
    setNewFolderName(QString());
    setShowingNewFolder(true);
}

void FolderPickerMenu::cancelNewFolder()
{
    setNewFolderName(QString());
    setShowingNewFolder(false);
}

void FolderPickerMenu::create()
{
    // Only the prompt is closed here. cancelNewFolder() would also clear the typed name, which
    // createFolder() has yet to read.
    setShowingNewFolder(false);
    fireAndForget(createFolder(), QStringLiteral("FolderPickerMenu"));
}

void FolderPickerMenu::dismissError()
{
    setCreateErrorMessage(std::nullopt);
}

QCoro::Task<> FolderPickerMenu::createFolder()
{
    // The menu may be destroyed while the request runs, so this guard is checked after the await
    // before members are touched.
    QPointer<FolderPickerMenu> self(this);
    const QString name = trimmedWhitespaceAndNewlines(m_newFolderName);
    setNewFolderName(QString());
    if (name.isEmpty())
        co_return;
    // Copied before the await, so the folder goes to the project shown when creation began, even
    // if setProjectId() is called meanwhile.
    const std::optional<QUuid> projectId = m_projectId;
    const std::optional<QString> noEmoji;
    std::optional<ThemeSummary> created;
    std::optional<QString> failure;
    try {
        created = co_await m_store.createTheme(name, noEmoji, projectId);
    } catch (const ThemeStoreError &error) {
        failure = error.message();
    } catch (...) {
        failure = fallbackErrorMessage;
    }
    if (!self)
        co_return;
    if (failure) {
        setCreateErrorMessage(failure);
        co_return;
    }
    // Without a failure, created is set. The store has already tried its refresh, so the new row
    // is normally in entries() before the owner hears of the choice.
    Q_EMIT selected(upperText(created->id));
}

} // namespace quorvel
