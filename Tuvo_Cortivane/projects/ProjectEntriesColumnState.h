#pragma once

#include "notes/EntrySourceType.h"
#include "notes/JournalEntry.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace quorvel {

class ChatsViewModel;

// The notes column of a project's page: its notes without the project's task holders, narrowed by the
// source chips and the search, the state of the list area and the sentence of an empty one. The search
// text and the source are the page's; the derived lists are kept until the notes or a filter change.
class ProjectEntriesColumnState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A project page makes its notes column.")
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY filtersChanged)
    // A source's raw name, empty for all sources.
    Q_PROPERTY(QString sourceSelection READ sourceSelection WRITE setSourceSelection NOTIFY filtersChanged)
    Q_PROPERTY(QStringList availableSources READ availableSourceNames NOTIFY listChanged)
    Q_PROPERTY(QStringList visibleIds READ visibleIds NOTIFY listChanged)
    // "loading", "empty", "list" or "none" (nothing loaded yet, the failure line says why).
    Q_PROPERTY(QString listState READ listState NOTIFY listChanged)
    // The notes' failure sentence, empty for none; a failed load of them offers Retry.
    Q_PROPERTY(QString failureText READ failureText NOTIFY listChanged)
    Q_PROPERTY(bool offersRetry READ offersRetry NOTIFY listChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY listChanged)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY listChanged)
    Q_PROPERTY(bool showsClearButton READ showsClearButton NOTIFY filtersChanged)

public:
    explicit ProjectEntriesColumnState(ChatsViewModel *chats, QObject *parent = nullptr);

    // The notes that are a project's entries: without those tagged "_project_tasks", in list order.
    static QList<JournalEntry> projectEntries(const QList<JournalEntry> &entries);
    // Of `entries`, in order: the selected source only, then those whose display title, summary or text
    // holds the search (trimmed of spaces and tabs) ignoring letter case.
    static QList<JournalEntry> filteredEntries(const QList<JournalEntry> &entries,
                                               const std::optional<EntrySourceType> &source, QStringView searchText);
    // The sentence of an empty list; a search quotes the text as typed.
    static QString emptyMessage(QStringView searchText, const std::optional<EntrySourceType> &source);

    const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    const std::optional<EntrySourceType> &selectedSource() const { return m_selectedSource; }
    void setSelectedSource(std::optional<EntrySourceType> source);
    QString sourceSelection() const;
    void setSourceSelection(const QString &source);
    // Clears both filters at once.
    void clearFilters();

    const QList<JournalEntry> &entries() const;
    const QList<JournalEntry> &filtered() const;
    QList<EntrySourceType> availableSources() const;
    QStringList availableSourceNames() const;
    QStringList visibleIds() const;
    QString listState() const;
    QString emptyMessage() const { return emptyMessage(m_searchText, m_selectedSource); }
    bool showsClearButton() const { return !m_searchText.isEmpty(); }
    QString failureText() const;
    bool offersRetry() const;
    bool isLoading() const;

    Q_INVOKABLE void clearSearch() { setSearchText(QString()); }
    // Loads the project's notes again.
    Q_INVOKABLE void retry();

Q_SIGNALS:
    void filtersChanged();
    void listChanged();

private:
    void invalidate();
    void announceFilters();

    QPointer<ChatsViewModel> m_chats;
    QString m_searchText;
    std::optional<EntrySourceType> m_selectedSource;
    mutable std::optional<QList<JournalEntry>> m_entries;
    mutable std::optional<QList<JournalEntry>> m_filtered;
    mutable std::optional<QStringList> m_visibleIds;
};

} // namespace quorvel
