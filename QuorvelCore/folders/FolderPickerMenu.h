#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVariantList>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class ThemeStore;

// State of the folder picker menu (its body is FolderPickerMenu.qml in the app): the entries for one
// project's folders, the new-folder prompt and the creation error. It keeps no selection: each choice
// is reported through selected() and the owner passes its choice back as selectedThemeId.
// Ids reach QML as upper-case UUID text; an empty text means "no folder" / "no project".
class FolderPickerMenu : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString projectId READ projectIdText WRITE setProjectIdText NOTIFY entriesChanged)
    Q_PROPERTY(QString selectedThemeId READ selectedThemeIdText WRITE setSelectedThemeIdText NOTIFY entriesChanged)
    Q_PROPERTY(bool includeUnsorted READ includeUnsorted WRITE setIncludeUnsorted NOTIFY entriesChanged)
    Q_PROPERTY(bool allowCreate READ allowCreate WRITE setAllowCreate NOTIFY entriesChanged)
    // Each entry: {"id": text, "title": text, "ticked": bool, "unsorted": bool}.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)
    Q_PROPERTY(bool showingNewFolder READ showingNewFolder WRITE setShowingNewFolder NOTIFY showingNewFolderChanged)
    Q_PROPERTY(QString newFolderName READ newFolderName WRITE setNewFolderName NOTIFY newFolderNameChanged)
    Q_PROPERTY(bool hasCreateError READ hasCreateError NOTIFY createErrorMessageChanged)
    Q_PROPERTY(QString createErrorMessage READ createErrorMessageOrEmpty NOTIFY createErrorMessageChanged)

public:
    static inline const QString unsortedTitle = QStringLiteral("Unsorted");
    static inline const QString newFolderTitle = QStringLiteral("New Folder\u2026");
    static inline const QString fallbackErrorMessage = QStringLiteral("Something went wrong. Please try again.");

    // Over ThemeStore::shared(), as the app's menus are.
    explicit FolderPickerMenu(QObject *parent = nullptr);
    explicit FolderPickerMenu(ThemeStore &store, QObject *parent = nullptr);

    ThemeStore &store() const { return m_store; }

    std::optional<QUuid> projectId() const { return m_projectId; }
    void setProjectId(std::optional<QUuid> projectId);
    std::optional<QUuid> selectedThemeId() const { return m_selectedThemeId; }
    void setSelectedThemeId(std::optional<QUuid> themeId);
    QString projectIdText() const;
    void setProjectIdText(const QString &text);
    QString selectedThemeIdText() const;
    void setSelectedThemeIdText(const QString &text);
    bool includeUnsorted() const { return m_includeUnsorted; }
    void setIncludeUnsorted(bool include);
    bool allowCreate() const { return m_allowCreate; }
    void setAllowCreate(bool allow);

    QVariantList entries() const;
    bool showingNewFolder() const { return m_showingNewFolder; }
    void setShowingNewFolder(bool showing);
    const QString &newFolderName() const { return m_newFolderName; }
    void setNewFolderName(const QString &name);
    const std::optional<QString> &createErrorMessage() const { return m_createErrorMessage; }
    bool hasCreateError() const { return m_createErrorMessage.has_value(); }
    QString createErrorMessageOrEmpty() const { return m_createErrorMessage.value_or(QString()); }

    // The control was put on screen: load the store's folders when nothing is loaded for this account.
    Q_INVOKABLE void appear();
    // Picks the entry by its id text (empty: "Unsorted").
    Q_INVOKABLE void choose(const QString &themeId);
    // "New Folder…": clears the typed name and shows the prompt.
    Q_INVOKABLE void openNewFolder();
    Q_INVOKABLE void cancelNewFolder();
    Q_INVOKABLE void create();
    Q_INVOKABLE void dismissError();

    QCoro::Task<> createFolder();

Q_SIGNALS:
    // The owner's callback: the chosen folder's id text, empty for "Unsorted".
    void selected(const QString &themeId);
    void entriesChanged();
    void showingNewFolderChanged();
    void newFolderNameChanged();
    void createErrorMessageChanged();

private:
    void setCreateErrorMessage(std::optional<QString> message);

    ThemeStore &m_store;
    std::optional<QUuid> m_projectId;
    std::optional<QUuid> m_selectedThemeId;
    bool m_includeUnsorted = false;
    bool m_allowCreate = false;
    bool m_showingNewFolder = false;
    QString m_newFolderName;
    std::optional<QString> m_createErrorMessage;
};

} // namespace quorvel
