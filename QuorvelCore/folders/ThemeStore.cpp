/*
 * Caches one account's folders and creates new ones. refresh() fills the cache, loadIfNeeded()
 * calls it only when nothing is loaded for the current account, and the lookups read the cache
 * without a request. createTheme() checks the name against the cache, inserts the row, then
 * refreshes and invalidates the project's boards.
 */
#include "folders/ThemeStore.h"

#include "backend/BackendError.h"
#include "boards/BoardService.h"
#include "folders/ThemeDataStore.h"
#include "support/ErrorDescription.h"
#include "support/TextRules.h"

#include <QtCore/QPointer>

namespace quorvel {

ThemeStoreError ThemeStoreError::duplicateName(const QString &name)
{
    return ThemeStoreError(ThemeStoreErrorKind::duplicateName,
                           QStringLiteral("A folder named \u201C") + name + QStringLiteral("\u201D already exists in this project."),
                           name);
}

ThemeStoreError ThemeStoreError::notAuthenticated()
{
    return ThemeStoreError(ThemeStoreErrorKind::notAuthenticated, QStringLiteral("You need to be signed in to create folders."));
}

ThemeStoreError ThemeStoreError::emptyName()
{
    return ThemeStoreError(ThemeStoreErrorKind::emptyName, QStringLiteral("Folder name can't be empty."));
}

ThemeStoreError ThemeStoreError::network()
{
    return ThemeStoreError(ThemeStoreErrorKind::network,
                           QStringLiteral("Couldn't save the folder. Check your connection and try again."));
}

ThemeStore::ThemeStore(ThemeDataStore &dataStore, BoardService &boards, QObject *parent)
    : QObject(parent)
    , m_dataStore(dataStore)
    , m_boards(boards)
{
}

void ThemeStore::setThemes(QList<ThemeSummary> themes)
{
    m_themes = std::move(themes);
    Q_EMIT themesChanged();
}

QCoro::Task<> ThemeStore::loadIfNeeded()
{
    // Folders loaded for another account are dropped before the new request, so they are not shown
    // while it runs. Signing out counts as a change too, since nullopt differs from the stored id.
    if (m_hasLoaded && m_dataStore.currentUserId() != m_loadedAccountId) {
        setThemes({});
        m_hasLoaded = false;
    }
    if (m_hasLoaded)
        co_return;
    co_await refresh();
}

QCoro::Task<> ThemeStore::refresh()
{
    QPointer<ThemeStore> self(this);
    const std::optional<QUuid> userId = m_dataStore.currentUserId();
    if (!userId) {
        setThemes({});
        m_hasLoaded = false;
        m_loadedAccountId.reset();
        co_return;
    }
    QList<ThemeSummary> fetched;
    try {
        fetched = co_await m_dataStore.fetchThemes(*userId);
    } catch (...) {
        // A failed fetch is only logged: the earlier list and flags stay, and after a failed first
        // load the next loadIfNeeded() tries again.
        if (self)
            m_log.warning(u"⚠️", QStringLiteral("refresh failed: ") + failureDescription(std::current_exception()));
        co_return;
    }
    // The user may have signed out or switched accounts during the request; the result then
    // belongs to someone else and is discarded.
    if (!self || m_dataStore.currentUserId() != userId)
        co_return;
    // themesChanged fires here, before the next two fields are set, so a directly connected slot
    // still sees their old values.
    setThemes(std::move(fetched));
    m_loadedAccountId = userId;
    m_hasLoaded = true;
}

QList<ThemeSummary> ThemeStore::themesForProject(const std::optional<QUuid> &projectId) const
{
    QList<ThemeSummary> result;
    for (const ThemeSummary &theme : m_themes) {
        // Two empty optionals compare equal, so nullopt selects the folders without a project.
        if (theme.projectId == projectId)
            result.append(theme);
    }
    return result;
}

std::optional<ThemeSummary> ThemeStore::themeWithId(const QUuid &id) const
{
    for (const ThemeSummary &theme : m_themes) {
        if (theme.id == id)
            return theme;
    }
    return std::nullopt;
}

QCoro::Task<ThemeSummary> ThemeStore::createTheme(QString name, std::optional<QString> emoji,
                                                  std::optional<QUuid> projectId)
{
    QPointer<ThemeStore> self(this);
    const std::optional<QUuid> userId = m_dataStore.currentUserId();
    if (!userId)
        throw ThemeStoreError::notAuthenticated();
    const QString trimmed = trimmedWhitespaceAndNewlines(name);
    if (trimmed.isEmpty())
        throw ThemeStoreError::emptyName();
    // Names have to differ within one project only, ignoring case: "work" clashes with "Work".
    // This sees just the cached folders; the backend's unique constraint catches the rest below.
    const QList<ThemeSummary> siblings = themesForProject(projectId);
    const QString lowered = lowerCased(trimmed);
    std::optional<qint64> highest;
    for (const ThemeSummary &sibling : siblings) {
        if (lowerCased(sibling.name) == lowered)
            throw ThemeStoreError::duplicateName(trimmed);
        // Starting from the first sibling keeps negative sort orders right. Siblings at 0, 4 and 2
        // give 4, so the new folder gets 5; a project's first folder gets 0.
        highest = std::max(highest.value_or(sibling.sortOrder), sibling.sortOrder);
    }
    std::optional<QString> sentEmoji;
    // A blank emoji is sent as none; any other goes out untrimmed.
    if (emoji && !trimmedWhitespaceAndNewlines(*emoji).isEmpty())
        sentEmoji = emoji;
    const qint64 sortOrder = highest ? *highest + 1 : 0;

    ThemeSummary created;
    try {
        created = co_await m_dataStore.createTheme(*userId, projectId, trimmed, sentEmoji, sortOrder);
    } catch (const BackendError &error) {
        // PostgreSQL's code for a unique violation, reported like a duplicate found locally.
        if (error.code() == u"23505")
            throw ThemeStoreError::duplicateName(trimmed);
        if (self)
            m_log.warning(u"⚠️", QStringLiteral("createTheme failed: ") + error.sentence());
        throw ThemeStoreError::network();
    } catch (...) {
        if (self)
            m_log.warning(u"⚠️",
                          QStringLiteral("createTheme failed: ") + failureDescription(std::current_exception()));
        throw ThemeStoreError::network();
    }
    // The row is already stored, so the caller gets it even if the store is gone.
    if (!self)
        co_return created;
    // A failed fetch does not throw out of refresh(), so a saved folder is not reported as failed.
    co_await refresh();
    if (!self)
        co_return created;
    m_boards.invalidateProject(projectId);
    co_return created;
}

} // namespace quorvel
