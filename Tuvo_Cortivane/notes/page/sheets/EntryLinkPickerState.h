#pragma once

#include "notes/EntryReference.h"
#include "notes/JournalEntry.h"
#include "support/Logger.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

class ChatDetailViewModel;
class ListedEntries;

// The sheet that links another of the user's notes to the open one: the notes the list already has and
// the user's 300 newest from the backend, without the open note, notes already linked either way, other
// people's notes and hidden notes, newest first and narrowed by the search text. One link runs at a time;
// the host links and closes the sheet.
class EntryLinkPickerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *page READ pageObject WRITE setPageObject NOTIFY pageChanged)
    Q_PROPERTY(QObject *chats READ chatsObject WRITE setChatsObject NOTIFY inputsChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY inputsChanged)
    Q_PROPERTY(QVariantList rows READ rowList NOTIFY inputsChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY inputsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY inputsChanged)
    Q_PROPERTY(bool isLinking READ isLinking NOTIFY inputsChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY inputsChanged)

public:
    static constexpr int recentLimit = 300;

    using OnLink = std::function<QCoro::Task<>(JournalEntry)>;
    using LoadRecent = std::function<QCoro::Task<QList<JournalEntry>>(QUuid userId)>;

    explicit EntryLinkPickerState(QObject *parent = nullptr);

    // ---- The rules ----
    static QSet<QUuid> linkedIds(const QList<EntryReference> &references);
    // Tags compared exactly: "quick-task" alone, "internal_only" or the project task-holder tag.
    static bool isHiddenNote(const JournalEntry &entry);
    // `userId`: the signed-in user's, in lower-case text; none skips the owner test.
    static QList<JournalEntry> candidates(const QList<JournalEntry> &entries, const QList<JournalEntry> &loaded,
                                          const JournalEntry &current, const QList<EntryReference> &references,
                                          const std::optional<QString> &userId);
    static QList<JournalEntry> filtered(const QList<JournalEntry> &candidates, const QString &searchText);
    static QString sourceSymbol(EntrySourceType source);

    // ---- Inputs (the page's, or set one by one) ----
    QObject *pageObject() const;
    // Takes the open note, its links and link error, and links through the page (closing on success).
    void setPageObject(QObject *page);
    QObject *chatsObject() const;
    void setChatsObject(QObject *chats);
    void setCurrentEntry(JournalEntry entry);
    void setEntries(QList<JournalEntry> entries);
    void setReferences(QList<EntryReference> references);
    void setErrorMessage(std::optional<QString> error);
    void setOnLink(OnLink onLink) { m_onLink = std::move(onLink); }
    // None: the shared gateway's user and its note rows.
    void setCurrentUserId(std::function<std::optional<QUuid>()> currentUserId) { m_currentUserId = std::move(currentUserId); }
    void setLoadRecent(LoadRecent load) { m_loadRecent = std::move(load); }

    // ---- State ----
    const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    const QList<JournalEntry> &loadedEntries() const { return m_loadedEntries; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QUuid> &linkingId() const { return m_linkingId; }
    bool isLinking() const { return m_linkingId.has_value(); }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    QList<JournalEntry> candidates() const;
    QList<JournalEntry> filteredEntries() const;
    QVariantList rowList() const;
    // Empty while rows show; otherwise the line of the empty block (none while loading).
    QString emptyText() const;

    // A new presentation: no search, no loaded notes, no link running, no old error; then the read of
    // recent notes, whose answer is dropped when the sheet closed first.
    Q_INVOKABLE void begin();
    Q_INVOKABLE void end() { ++m_presentation; }
    QCoro::Task<> loadRecentEntries();
    // Ignored while another link runs.
    Q_INVOKABLE void link(const QString &entryId);
    void link(const JournalEntry &entry);

Q_SIGNALS:
    void pageChanged();
    void inputsChanged();
    void dismissed();

private:
    std::optional<QUuid> userId() const;
    void takeFromPage();

    QPointer<ChatDetailViewModel> m_page;
    QPointer<ListedEntries> m_chats;
    QList<QMetaObject::Connection> m_watches;
    JournalEntry m_currentEntry;
    QList<JournalEntry> m_entries;
    QList<EntryReference> m_references;
    std::optional<QString> m_errorMessage;
    OnLink m_onLink;
    std::function<std::optional<QUuid>()> m_currentUserId;
    LoadRecent m_loadRecent;

    QString m_searchText;
    QList<JournalEntry> m_loadedEntries;
    bool m_isLoading = false;
    std::optional<QUuid> m_linkingId;
    int m_presentation = 0;
    Logger m_log{QStringLiteral("EntryLinkPicker")};
};

} // namespace quorvel
