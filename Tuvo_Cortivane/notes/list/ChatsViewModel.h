#pragma once

#include "EntryDeleteConfirmation.h"

#include "notes/EntriesPageKey.h"
#include "notes/EntrySourceType.h"
#include "notes/FilterState.h"
#include "notes/JournalEntry.h"
#include "notes/ListedEntries.h"
#include "support/Clock.h"
#include "support/LastGoodLoads.h"
#include "support/LatestLoad.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quorvel {

class CollaborationService;
class EntryManualEditService;
class EntrySearchService;
class NoteRowGateway;
class NotificationCenter;
class SupabaseService;
class UuidSource;

// The model of a list of notes: the main notes list, or one project's notes (optionally one folder of
// it). Loads newest first in pages of 50, re-reads the notes still processing every 3 s (one "in" query a
// tick; once a minute while all of them are stalled), takes in single notes reloaded or changed on a note page, makes blank typed notes and derives
// the rows to show from the search, the source filter, the own/shared switch and the project filter.
// While older pages are still unread, a search also asks the backend (the search the palette uses) and
// lists the matching notes it finds beside the loaded ones. Refreshes itself on "JournalEntriesRefreshed".
// A load that fails keeps the list as it was and says so in a sentence (`loadFailed` offers Retry); given
// a kept-lists store, a list built anew starts from the last one its account loaded for the same scope.
// Lives on the user-interface thread, as long as its view; a reply that comes back after the signed-in
// account changed, or after a newer refresh started, is dropped.
class ChatsViewModel : public ListedEntries
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A notes list makes its own model.")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isCreatingEntry READ isCreatingEntry NOTIFY isCreatingEntryChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
    // Whether errorMessage tells of a failed load of the list, which a Retry loads again.
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY errorMessageChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool hideSharedWithMe READ hideSharedWithMe WRITE setHideSharedWithMe NOTIFY hideSharedWithMeChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY isLoadingMoreChanged)
    Q_PROPERTY(bool hasSharedEntries READ hasSharedEntries NOTIFY entriesChanged)
    Q_PROPERTY(quorvel::EntryDeleteConfirmation *deleteConfirmation READ deleteConfirmation CONSTANT)

public:
    static constexpr int pageSize = 50;
    static constexpr Clock::Duration pollInterval{3000};
    // While every note in progress is past the stall bound.
    static constexpr Clock::Duration stalledPollInterval{60000};
    // Typing this long without a key asks the backend.
    static constexpr Clock::Duration searchDelay{300};

    // What a list keeps of its last good load beyond its own life.
    struct KeptList
    {
        QList<JournalEntry> entries;
        bool hasMore = false;
        std::optional<EntriesPageKey> next;
    };
    using KeptLists = LastGoodLoads<KeptList>;

    struct Collaborators
    {
        SupabaseService &service;
        // None: the app's shared instances; the service's clock.
        CollaborationService *collaboration = nullptr;
        EntryManualEditService *manualEdits = nullptr;
        NotificationCenter *notifications = nullptr;
        Clock *clock = nullptr;
        UuidSource *uuids = nullptr;
        // Deletes a note the user confirmed; none: the shared note editing service.
        EntryDeleteConfirmation::DeleteEntry deleteEntry = nullptr;
        // Where the list keeps its last good load for the next list of its scope; none: nowhere.
        KeptLists *keptLists = nullptr;
        // Searches the notes not loaded yet; none: the loaded notes alone (the notes page gives the shared one).
        EntrySearchService *noteSearch = nullptr;
    };

    // A folder counts only together with its project. Makes no request; starts from the kept list of the
    // signed-in account and this scope, if any.
    ChatsViewModel(Collaborators collaborators, std::optional<QUuid> projectId = std::nullopt,
                   std::optional<QUuid> themeId = std::nullopt, QObject *parent = nullptr);
    ~ChatsViewModel() override;

    // ListedEntries: the loaded notes in server order.
    QList<JournalEntry> entries() const override { return m_entries; }
    // A loaded note, or one the backend's search found for the search text (what a row shows and opens).
    std::optional<JournalEntry> shownEntry(const QUuid &entryId) const;
    bool isLoading() const { return m_isLoading; }
    // Whether the latest load of the list succeeded: only then does an empty list mean "no notes".
    bool hasLoaded() const { return m_hasLoaded; }
    bool isCreatingEntry() const { return m_isCreatingEntry; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    void setErrorMessage(std::optional<QString> message);
    bool loadFailed() const { return m_loadFailed; }
    const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    const std::optional<EntrySourceType> &selectedSource() const { return m_selectedSource; }
    void setSelectedSource(std::optional<EntrySourceType> source);
    bool hideSharedWithMe() const { return m_hideSharedWithMe; }
    void setHideSharedWithMe(bool hide);
    const std::optional<QUuid> &filterProjectId() const { return m_filterProjectId; }
    void setFilterProjectId(std::optional<QUuid> projectId);
    bool hasMore() const { return m_hasMore; }
    bool isLoadingMore() const { return m_isLoadingMore; }
    // Whether the backend is being asked for the notes that match the search.
    bool isSearchingBackend() const { return m_isSearchingBackend; }
    const std::optional<QUuid> &projectId() const { return m_projectId; }
    const std::optional<QUuid> &themeId() const { return m_themeId; }
    // Whether the re-read loop runs.
    bool isPolling() const { return (m_pollTimer && m_pollTimer->isActive()) || m_pollRunning; }

    // Reloads as many rows as are loaded (at least a page) in one request, with the shared notes beside it.
    QCoro::Task<> refresh();
    // The next page of older notes; nothing while any load runs or when the last page was short.
    QCoro::Task<> loadMore();
    // Re-reads one note and puts it in its place (by timestamp when it is new to the list).
    QCoro::Task<> reloadEntry(QUuid entryId);
    // The same for a note that must be of this list's project (and folder): one of another is never taken
    // in. Whether the note belongs here; when it cannot be read, whether it is listed.
    QCoro::Task<bool> reloadEntryInScope(QUuid entryId);
    // Of the list's project and folder; every note is of a list without a project.
    bool isInScope(const JournalEntry &entry) const;
    // A note page's copy of a listed note; an unlisted note or an unchanged `updatedAt` changes nothing.
    void applyEntryUpdate(const JournalEntry &entry);
    // Takes every row of this note out of the list at once (a note page deleted it).
    void removeEntry(const QUuid &entryId);
    // A note made elsewhere on the page, first in the list (an older row of it is replaced).
    void prependEntry(const JournalEntry &entry);
    // An empty typed note "Untitled" in the list's project and folder, first in the list; none on failure.
    QCoro::Task<std::optional<JournalEntry>> createBlankEntry();
    // The list's delete question; a deletion that fails is reported through errorMessage.
    EntryDeleteConfirmation *deleteConfirmation() const { return m_deleteConfirmation; }
    void reportDeleteFailure(const QString &description);

    Q_INVOKABLE void requestRefresh();
    Q_INVOKABLE void requestLoadMore();

    // The rows to show, in list order.
    QList<JournalEntry> visibleEntries() const;
    // The sources among the loaded notes (before any filter), each once, in the sources' own order.
    QList<EntrySourceType> availableSources() const;
    // The sources among `entries`, each once, in the sources' own order.
    static QList<EntrySourceType> sourcesAmong(const QList<JournalEntry> &entries);
    bool hasSharedEntries() const;

Q_SIGNALS:
    void isLoadingChanged();
    void isCreatingEntryChanged();
    void errorMessageChanged();
    void searchTextChanged();
    void selectedSourceChanged();
    void hideSharedWithMeChanged();
    void filterProjectIdChanged();
    void hasMoreChanged();
    void isLoadingMoreChanged();
    // The backend's answer to the search came in (or was dropped with the search).
    void searchHitsChanged();

private:
    // The first `limit` notes, or those after `after` in the list's order.
    QCoro::Task<> fetch(std::optional<EntriesPageKey> after, int limit, bool replace);
    QCoro::Task<bool> reload(QUuid entryId, bool onlyInScope);
    void setHasLoaded(bool loaded);
    void setEntries(QList<JournalEntry> entries);
    void setIsLoading(bool loading);
    void setHasMore(bool hasMore);
    void setLoadFailure(const std::exception_ptr &failure);
    std::optional<QUuid> currentUserId() const;
    QString keptScope() const;
    void keepList();

    void updatePolling();
    void schedulePollTick();
    void stopPolling();
    QCoro::Task<> pollTick(quint64 generation);
    QCoro::Task<> pollRefresh();
    bool hasInProgressEntries() const;

    bool passesFilters(const JournalEntry &entry, const std::optional<QUuid> &user, const QString &ownId) const;
    void restartBackendSearch();
    QCoro::Task<> searchBackend(quint64 generation, QString query);

    SupabaseService &m_service;
    CollaborationService &m_collaboration;
    EntryManualEditService &m_manualEdits;
    Clock &m_clock;
    // Shared with each read in flight, so an answer after the model is gone resumes in a live gateway.
    std::shared_ptr<NoteRowGateway> m_rows;
    EntryDeleteConfirmation *m_deleteConfirmation = nullptr;

    QList<JournalEntry> m_entries;
    // A refresh supersedes every load before it; a page or a re-read applies only while no refresh
    // started after it.
    LatestLoad m_loads;
    bool m_isLoading = false;
    bool m_hasLoaded = false;
    bool m_isCreatingEntry = false;
    std::optional<QString> m_errorMessage;
    bool m_loadFailed = false;
    KeptLists *m_keptLists = nullptr;
    // The account whose notes m_entries holds, once a load (or the kept list) filled it.
    std::optional<QUuid> m_listAccount;
    QString m_searchText;
    std::optional<EntrySourceType> m_selectedSource;
    bool m_hideSharedWithMe = false;
    std::optional<QUuid> m_filterProjectId;
    std::optional<QUuid> m_projectId;
    std::optional<QUuid> m_themeId;
    bool m_hasMore = false;
    // Where the next page goes on from: the last row read, as the server wrote its key.
    std::optional<EntriesPageKey> m_nextPage;
    bool m_isLoadingMore = false;

    // The search index of m_entries, built on the first search after the notes changed.
    mutable std::optional<NoteFilterIndex> m_searchIndex;

    // The backend's notes for the search text, kept apart from the loaded pages.
    EntrySearchService *m_noteSearch = nullptr;
    std::unique_ptr<ClockTimer> m_searchPending;
    quint64 m_searchGeneration = 0;
    bool m_isSearchingBackend = false;
    QList<JournalEntry> m_searchHits;

    // The re-read loop: a tick waiting on the clock, or a re-read in flight. Stopping moves the
    // generation on, so a re-read still in flight ends the loop it belonged to.
    std::unique_ptr<ClockTimer> m_pollTimer;
    bool m_pollRunning = false;
    quint64 m_pollGeneration = 0;
};

} // namespace quorvel
