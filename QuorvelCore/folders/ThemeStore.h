#pragma once

#include "folders/ThemeSummary.h"
#include "support/Logger.h"
#include "support/QuorvelError.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class BoardService;
class ThemeDataStore;

enum class ThemeStoreErrorKind { duplicateName, notAuthenticated, emptyName, network };

// Folder errors; the sentence is what the screen that created the folder shows.
class ThemeStoreError : public KindedError<ThemeStoreErrorKind>
{
public:
    static ThemeStoreError duplicateName(const QString &name);
    static ThemeStoreError notAuthenticated();
    static ThemeStoreError emptyName();
    static ThemeStoreError network();

    // The folder name of duplicateName.
    const QString &name() const noexcept { return m_name; }
    const QString &message() const noexcept { return sentence(); }

    friend bool operator==(const ThemeStoreError &a, const ThemeStoreError &b)
    {
        return a.kind() == b.kind() && a.m_name == b.m_name;
    }

private:
    ThemeStoreError(ThemeStoreErrorKind kind, QString sentence, QString name = {})
        : KindedError(kind, std::move(sentence))
        , m_name(std::move(name))
    {
    }

    QString m_name;
};

// The signed-in user's folders of every project, loaded per account; creates folders with empty and
// duplicate names refused.
class ThemeStore : public QObject
{
    Q_OBJECT

public:
    ThemeStore(ThemeDataStore &dataStore, BoardService &boards, QObject *parent = nullptr);

    // The folders every picker shows: built on first use over the shared gateway, dropping the boards
    // of BoardService::shared(); never released.
    static ThemeStore &shared();

    BoardService &boards() const { return m_boards; }

    const QList<ThemeSummary> &themes() const { return m_themes; }
    bool hasLoaded() const { return m_hasLoaded; }
    const std::optional<QUuid> &loadedAccountId() const { return m_loadedAccountId; }

    QCoro::Task<> loadIfNeeded();
    QCoro::Task<> refresh();
    QList<ThemeSummary> themesForProject(const std::optional<QUuid> &projectId) const;
    std::optional<ThemeSummary> themeWithId(const QUuid &id) const;
    // Throws ThemeStoreError only.
    QCoro::Task<ThemeSummary> createTheme(QString name, std::optional<QString> emoji, std::optional<QUuid> projectId);

Q_SIGNALS:
    void themesChanged();

private:
    void setThemes(QList<ThemeSummary> themes);

    ThemeDataStore &m_dataStore;
    BoardService &m_boards;
    QList<ThemeSummary> m_themes;
    bool m_hasLoaded = false;
    std::optional<QUuid> m_loadedAccountId;
    Logger m_log{QStringLiteral("ThemeStore")};
};

} // namespace quorvel
