/*
 * Keeps the notes of one account, optionally narrowed to a project and theme, and adds search,
 * filters, local edits and re-reads of notes still in progress. Both refresh and loadMore go
 * through fetch, where a ticket from m_loads lets the newest refresh win and m_nextPage carries
 * the reading on. Once constructed, the model changes its rows through setEntries, which drops the
 * search index, saves the list and emits the signal. After a wait the coroutines check that the
 * object still exists before touching it, and those that read notes also check that the account is
 * the same.
 */
#include "ChatsViewModel.h"

#include "notes/ProcessingStall.h"

#include "editing/EntryManualEditService.h"
#include "gateway/LoadFailure.h"
#include "gateway/SupabaseService.h"
#include "notes/InProgressRereads.h"
#include "notes/NoteDisplay.h"
#include "notes/NoteRowGateway.h"
#include "semantic/EntrySearchService.h"
#include "sharing/CollaborationService.h"
#include "support/ErrorDescription.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"
#include "support/NotificationCenter.h"
#include "support/TextRules.h"
#include "support/UuidText.h"
#include "tasks/TaskContext.h"

#include <QtCore/QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString chatsTag = u"ChatsVM"_s;

} // namespace

// A theme counts only within a project: without a project id the theme id is dropped. That test
// reads the member m_projectId, because the parameter has been moved from by then, so m_projectId
// has to be declared before m_themeId.
ChatsViewModel::ChatsViewModel(Collaborators collaborators, std::optional<QUuid> projectId,
                               std::optional<QUuid> themeId, QObject *parent)
    : ListedEntries(parent)
    , m_service(collaborators.service)
    , m_collaboration(collaborators.collaboration ? *collaborators.collaboration : CollaborationService::shared())
    , m_manualEdits(collaborators.manualEdits ? *collaborators.manualEdits : EntryManualEditService::shared())
    , m_clock(collaborators.clock ? *collaborators.clock : collaborators.service.clock())
    , m_rows(std::make_shared<NoteRowGateway>(collaborators.service, collaborators.uuids))
    , m_deleteConfirmation(new EntryDeleteConfirmation(std::move(collaborators.deleteEntry), this))
    , m_keptLists(collaborators.keptLists)
    , m_projectId(std::move(projectId))
    , m_themeId(m_projectId ? std::move(themeId) : std::nullopt)
    , m_noteSearch(collaborators.noteSearch)
{
    // A list kept from earlier fills the model before the first read. The members are set
    // directly, since setEntries would only write the same list back. Setting m_listAccount as
    // well lets fetch clear these rows if another account has signed in by then.
    if (const std::optional<QUuid> user = currentUserId(); user && m_keptLists) {
        if (std::optional<KeptList> kept = m_keptLists->find(*user, keptScope())) {
            m_entries = std::move(kept->entries);
            m_hasMore = kept->hasMore;
            m_nextPage = std::move(kept->next);
            m_listAccount = user;
        }
    }
    NotificationCenter &notifications =
        collaborators.notifications ? *collaborators.notifications : NotificationCenter::shared();
    notifications.addObserver(u"JournalEntriesRefreshed"_s, this, [this](const Notification &) { requestRefresh(); });
    connect(m_deleteConfirmation, &EntryDeleteConfirmation::deleteFailed, this, &ChatsViewModel::reportDeleteFailure);
}

ChatsViewModel::~ChatsViewModel() = default;

std::optional<QUuid> ChatsViewModel::currentUserId() const
{
    return m_service.currentUserId();
}

// Both slashes are written even when an id is absent, so scopes stay distinct: "notes//" for all
// notes, "notes/<project>/" for a project and "notes/<project>/<theme>" for a theme.
QString ChatsViewModel::keptScope() const
{
    return u"notes/"_s + (m_projectId ? lowerText(*m_projectId) : QString()) + u'/'
           + (m_themeId ? lowerText(*m_themeId) : QString());
}

// Saves only while the rows belong to the account now signed in; otherwise one account's notes
// would be filed under another.
void ChatsViewModel::keepList()
{
    const std::optional<QUuid> user = currentUserId();
    if (m_keptLists && user && m_listAccount == user)
        m_keptLists->keep(*user, keptScope(), KeptList{m_entries, m_hasMore, m_nextPage});
}

// The index holds positions in m_entries, so it must go whenever the rows change; visibleEntries
// builds it again when a query needs it.
void ChatsViewModel::setEntries(QList<JournalEntry> entries)
{
    m_entries = std::move(entries);
    m_searchIndex.reset();
    keepList();
    Q_EMIT entriesChanged();
}

void ChatsViewModel::setIsLoading(bool loading)
{
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void ChatsViewModel::setHasLoaded(bool loaded)
{
    if (m_hasLoaded == loaded)
        return;
    m_hasLoaded = loaded;
    // Read together with isLoading by the list's view.
    Q_EMIT isLoadingChanged();
}

// Marks the message as something other than a load failure. A later page that loads well then
// leaves it standing, for example after a failed delete, while a refresh clears either kind as it
// starts.
void ChatsViewModel::setErrorMessage(std::optional<QString> message)
{
    m_errorMessage = std::move(message);
    m_loadFailed = false;
    Q_EMIT errorMessageChanged();
}

void ChatsViewModel::setLoadFailure(const std::exception_ptr &failure)
{
    const QString list = m_projectId ? u"this project's notes."_s : u"your notes."_s;
    // With no rows and no project this reads "Couldn't load your notes."; with rows in a project,
    // "Couldn't refresh this project's notes."
    const QString headline = (m_entries.isEmpty() ? u"Couldn't load "_s : u"Couldn't refresh "_s) + list;
    m_errorMessage = reportLoadFailure(Logger(chatsTag), u"fetch"_s, headline, failure);
    m_loadFailed = true;
    Q_EMIT errorMessageChanged();
}

void ChatsViewModel::setSearchText(const QString &text)
{
    // Going from "plan" to "plan " is the same query, so hits and a running search are kept. The
    // text itself is stored untrimmed, as typed.
    const bool sameQuery = trimmedWhitespaceAndNewlines(text) == trimmedWhitespaceAndNewlines(m_searchText);
    m_searchText = text;
    if (!sameQuery)
        restartBackendSearch();
    Q_EMIT searchTextChanged();
}

// Raising the generation outdates any search already under way: one started under 4 finds 5 when
// it answers and drops its hits. The new query then waits for searchDelay before the backend is
// asked.
void ChatsViewModel::restartBackendSearch()
{
    ++m_searchGeneration;
    m_searchPending.reset();
    // A search that was still running counts too, so views hear that it ended even when no new one
    // starts.
    const bool hadHits = !m_searchHits.isEmpty() || m_isSearchingBackend;
    m_searchHits.clear();
    m_isSearchingBackend = false;
    const QString query = trimmedWhitespaceAndNewlines(m_searchText);
    // Only the pages not read yet can hold notes the loaded ones do not show.
    if (!query.isEmpty() && m_hasMore && m_noteSearch) {
        m_isSearchingBackend = true;
        const quint64 generation = m_searchGeneration;
        QPointer<ChatsViewModel> self(this);
        m_searchPending = m_clock.singleShot(searchDelay, [self, generation, query] {
            if (self)
                fireAndForget(self->searchBackend(generation, query), chatsTag);
        });
    }
    if (hadHits || m_isSearchingBackend)
        Q_EMIT searchHitsChanged();
}

QCoro::Task<> ChatsViewModel::searchBackend(quint64 generation, QString query)
{
    QPointer<ChatsViewModel> self(this);
    const std::optional<QUuid> user = currentUserId();
    QCoro::Task<QList<JournalEntry>> searching = m_noteSearch->search(query, pageSize);
    QList<JournalEntry> hits = co_await std::move(searching);
    // A newer search text, or another account, owns the answer now.
    if (!self || generation != m_searchGeneration || currentUserId() != user)
        co_return;
    // The search is asked without a project or theme, so hits from elsewhere are removed here and
    // fewer than pageSize may remain.
    hits.removeIf([this](const JournalEntry &hit) { return !isInScope(hit); });
    m_searchHits = std::move(hits);
    m_isSearchingBackend = false;
    Q_EMIT searchHitsChanged();
}

void ChatsViewModel::setSelectedSource(std::optional<EntrySourceType> source)
{
    m_selectedSource = source;
    Q_EMIT selectedSourceChanged();
}

void ChatsViewModel::setHideSharedWithMe(bool hide)
{
    m_hideSharedWithMe = hide;
    Q_EMIT hideSharedWithMeChanged();
}

void ChatsViewModel::setFilterProjectId(std::optional<QUuid> projectId)
{
    m_filterProjectId = std::move(projectId);
    Q_EMIT filterProjectIdChanged();
}

void ChatsViewModel::setHasMore(bool hasMore)
{
    const bool changed = hasMore != m_hasMore;
    m_hasMore = hasMore;
    // Saved again after setEntries, because fetch moves m_nextPage on between the two calls; this
    // save files the rows, the key and the flag that belong together.
    keepList();
    // With every note loaded the search needs no backend; pages that turned up again are searched there.
    if (changed && !trimmedWhitespaceAndNewlines(m_searchText).isEmpty())
        restartBackendSearch();
    Q_EMIT hasMoreChanged();
}

void ChatsViewModel::requestRefresh()
{
    fireAndForget(refresh(), chatsTag);
}

void ChatsViewModel::requestLoadMore()
{
    fireAndForget(loadMore(), chatsTag);
}

// With replace, the list is read again from the given key under a new ticket, and the loading
// state belongs to this call. Without it, the page is added to the list under the current ticket:
// a refresh that starts meanwhile outdates the page, but the page can't outdate a refresh.
QCoro::Task<> ChatsViewModel::fetch(std::optional<EntriesPageKey> after, int limit, bool replace)
{
    const std::optional<QUuid> user = currentUserId();
    // Leaving before a ticket is drawn keeps a load already running valid.
    if (!user || limit <= 0)
        co_return;
    QPointer<ChatsViewModel> self(this);
    const LatestLoad::Ticket ticket = replace ? m_loads.begin() : m_loads.current();
    // Another account's notes are never shown, not even while this one's load runs or when it fails.
    if (m_listAccount && m_listAccount != user) {
        // The list has no account until a refresh answers for the new one, so the setters below
        // save no empty list over that account's kept one.
        m_listAccount.reset();
        m_nextPage.reset();
        setEntries({});
        setHasMore(false);
        // Called in any case, since setHasMore restarts the search only when its flag changed, and
        // the other account's hits must go too. With m_hasMore false no new search begins.
        restartBackendSearch();
    }
    if (replace) {
        setIsLoading(true);
        setErrorMessage(std::nullopt);
    }
    // This copy keeps the gateway alive through the wait even if the model is destroyed.
    const std::shared_ptr<NoteRowGateway> rows = m_rows;
    NoteRowGateway::EntriesPage page;
    std::exception_ptr failure;
    try {
        page = co_await rows->fetchEntriesPage(m_projectId, m_themeId, std::move(after), limit);
    } catch (...) {
        failure = std::current_exception();
    }
    // A refresh started meanwhile owns the list and its loading state: this older answer is dropped.
    if (!self || !m_loads.isLatest(ticket))
        co_return;
    // A page of the account that was signed in before never reaches this one's list.
    if (currentUserId() != user) {
        // Only a refresh raised isLoading, so only a refresh lowers it.
        if (replace)
            setIsLoading(false);
        co_return;
    }
    if (failure) {
        // The list stays as it was: a failed load says so above it and offers Retry.
        setLoadFailure(failure);
        if (replace) {
            setHasLoaded(false);
            setIsLoading(false);
        }
        co_return;
    }
    // A read that answered ends the sentence of one that did not (a page read on that failed, then succeeded).
    if (m_loadFailed)
        setErrorMessage(std::nullopt);
    QList<JournalEntry> &notes = page.entries;
    if (replace) {
        m_listAccount = user;
        // A note that moved down while the pages were read comes twice: it is listed once.
        QSet<QUuid> listed;
        // The first occurrence stays: ids A, B, A become A, B.
        notes.removeIf([&listed](const JournalEntry &entry) {
            const bool seen = listed.contains(entry.id);
            listed.insert(entry.id);
            return seen;
        });
        setEntries(std::move(notes));
    } else {
        // Rows move down a page when notes arrive meanwhile: a row seen on the page before is dropped.
        QSet<QUuid> listed;
        for (const JournalEntry &entry : std::as_const(m_entries))
            listed.insert(entry.id);
        // With A, B, C listed, a page of C, D adds only D. A page of just C leaves the size at 3,
        // and that ends the list.
        QList<JournalEntry> grown = m_entries;
        for (JournalEntry &note : notes) {
            if (!listed.contains(note.id))
                grown.append(std::move(note));
        }
        // A page read on that brings no new note ends the list: asking again would bring the same.
        if (grown.size() == m_entries.size())
            page.more = false;
        setEntries(std::move(grown));
    }
    // The next page goes on after the last row read, whatever was deleted or added elsewhere meanwhile.
    if (replace || page.next)
        m_nextPage = std::move(page.next);
    // Whether the list goes on is the server's word (its count, or a page that came back empty), never how
    // many rows one answer held: a server caps each answer at its own row limit.
    setHasMore(page.more);
    // The rows just read may hold the first note in progress, or no longer hold the last one, so
    // polling is started or stopped to match.
    updatePolling();
    if (replace) {
        // Set while isLoading is still true, so a view that reads both flags doesn't see loading
        // end with the old value here.
        setHasLoaded(true);
        setIsLoading(false);
    }
}

QCoro::Task<> ChatsViewModel::refresh()
{
    // Every row read so far is read again, in as many pages as the server needs.
    QCoro::Task<> sharedNotes = m_collaboration.loadSharedEntries();
    // The limit covers what is already listed, so a list scrolled far down doesn't shrink: if
    // pageSize were 50, 120 rows would ask for 120 and 10 rows for 50. The shared entries load
    // beside this and are awaited afterwards.
    co_await fetch(std::nullopt, int(std::max<qsizetype>(pageSize, m_entries.size())), true);
    co_await std::move(sharedNotes);
}

QCoro::Task<> ChatsViewModel::loadMore()
{
    // A refresh under way will replace both the rows and the key to read on from, and a second
    // request would bring the same page again.
    if (!m_hasMore || m_isLoading || m_isLoadingMore)
        co_return;
    QPointer<ChatsViewModel> self(this);
    m_isLoadingMore = true;
    Q_EMIT isLoadingMoreChanged();
    co_await fetch(m_nextPage, pageSize, false);
    if (!self)
        co_return;
    m_isLoadingMore = false;
    // The list's end may still be in view: the view asks again now that it can.
    Q_EMIT isLoadingMoreChanged();
}

QCoro::Task<> ChatsViewModel::reloadEntry(QUuid entryId)
{
    co_await reload(entryId, false);
}

// Unlike reloadEntry, leaves the list alone when the note read back lies outside this project or
// theme, and answers false.
QCoro::Task<bool> ChatsViewModel::reloadEntryInScope(QUuid entryId)
{
    co_return co_await reload(entryId, true);
}

bool ChatsViewModel::isInScope(const JournalEntry &entry) const
{
    if (!m_projectId)
        return true;
    return entry.projectId == m_projectId && (!m_themeId || entry.themeId == m_themeId);
}

// Reads one note again and puts it in its place. The result says whether the note belongs in this
// list: true once stored, false when out of scope, and when nothing could be read, whether it is
// listed already.
QCoro::Task<bool> ChatsViewModel::reload(QUuid entryId, bool onlyInScope)
{
    QPointer<ChatsViewModel> self(this);
    const std::optional<QUuid> user = currentUserId();
    const std::shared_ptr<NoteRowGateway> rows = m_rows;
    std::optional<JournalEntry> note;
    try {
        note = co_await rows->fetchEntry(entryId);
    } catch (...) {
        Logger(u"ChatsViewModel"_s)
            .warning(u"", u"reloadEntry("_s + upperText(entryId) + u") failed: "_s + describeError(std::current_exception()));
    }
    if (!self || currentUserId() != user)
        co_return false;
    const auto listedAt = [this](const QUuid &id) {
        return std::find_if(m_entries.cbegin(), m_entries.cend(), [&](const JournalEntry &entry) { return entry.id == id; });
    };
    // Unread: a listed note still belongs here.
    if (!note)
        co_return listedAt(entryId) != m_entries.cend();
    if (onlyInScope && !isInScope(*note))
        co_return false;
    QList<JournalEntry> entries = m_entries;
    const auto listed = std::find_if(entries.begin(), entries.end(),
                                     [&](const JournalEntry &entry) { return entry.id == note->id; });
    if (listed != entries.end()) {
        *listed = std::move(*note);
    } else {
        // Before the first older note; notes of the same moment stay ahead of it.
        const auto older = std::find_if(entries.begin(), entries.end(),
                                        [&](const JournalEntry &entry) { return entry.timestamp < note->timestamp; });
        // With rows of 10, 9 and 8 o'clock, a note of 9 goes in before the 8 o'clock row. With no
        // older row the search gives end() and the note goes last.
        entries.insert(older, std::move(*note));
    }
    setEntries(std::move(entries));
    updatePolling();
    co_return true;
}

// Takes over a newer copy of a listed note in its place. A note that isn't listed is ignored, and
// an equal updatedAt counts as unchanged, which spares the views a signal.
void ChatsViewModel::applyEntryUpdate(const JournalEntry &entry)
{
    const auto listed = std::find_if(m_entries.cbegin(), m_entries.cend(),
                                     [&](const JournalEntry &candidate) { return candidate.id == entry.id; });
    if (listed == m_entries.cend() || listed->updatedAt == entry.updatedAt)
        return;
    QList<JournalEntry> entries = m_entries;
    // Writing detaches the copy, so listed still points into m_entries, and its distance from the
    // start is the same in both lists.
    entries[listed - m_entries.cbegin()] = entry;
    setEntries(std::move(entries));
    updatePolling();
}

std::optional<JournalEntry> ChatsViewModel::shownEntry(const QUuid &entryId) const
{
    // Loaded rows come first, so they win over a search hit with the same id.
    for (const QList<JournalEntry> *notes : {&m_entries, &m_searchHits}) {
        for (const JournalEntry &entry : *notes) {
            if (entry.id == entryId)
                return entry;
        }
    }
    return std::nullopt;
}

// The note may be among the loaded rows, the search hits or both. Each list signals only if it
// lost something.
void ChatsViewModel::removeEntry(const QUuid &entryId)
{
    if (m_searchHits.removeIf([&](const JournalEntry &entry) { return entry.id == entryId; }) > 0)
        Q_EMIT searchHitsChanged();
    QList<JournalEntry> entries = m_entries;
    if (entries.removeIf([&](const JournalEntry &entry) { return entry.id == entryId; }) == 0)
        return;
    setEntries(std::move(entries));
    updatePolling();
}

// Puts the note at the top whatever its timestamp; an earlier row with the same id goes first, so
// the id is listed once.
void ChatsViewModel::prependEntry(const JournalEntry &entry)
{
    QList<JournalEntry> entries = m_entries;
    entries.removeIf([&](const JournalEntry &listed) { return listed.id == entry.id; });
    entries.prepend(entry);
    setEntries(std::move(entries));
    updatePolling();
}

QCoro::Task<std::optional<JournalEntry>> ChatsViewModel::createBlankEntry()
{
    QPointer<ChatsViewModel> self(this);
    m_isCreatingEntry = true;
    Q_EMIT isCreatingEntryChanged();
    setErrorMessage(std::nullopt);
    std::optional<JournalEntry> created;
    std::exception_ptr failure;
    try {
        QCoro::Task<JournalEntry> creating =
            m_manualEdits.createEntry(u"Untitled"_s, QString(), std::nullopt, m_projectId, m_themeId, {});
        created = co_await std::move(creating);
    } catch (...) {
        failure = std::current_exception();
    }
    // The note exists on the backend even if the model has gone, so the caller still gets it.
    if (!self)
        co_return created;
    if (failure) {
        setErrorMessage(u"Couldn't create entry: "_s + failureDescription(failure));
        Logger(chatsTag).warning(u"", u"create blank entry failed: "_s + describeError(failure));
    } else {
        // The source filter and the search text are cleared after the insert, since either could
        // hide the new "Untitled" note.
        prependEntry(*created);
        setSelectedSource(std::nullopt);
        setSearchText(QString());
    }
    m_isCreatingEntry = false;
    Q_EMIT isCreatingEntryChanged();
    co_return created;
}

void ChatsViewModel::reportDeleteFailure(const QString &description)
{
    setErrorMessage(u"Couldn't delete entry: "_s + description);
}

// Expects ownId already in lower case, so callers work it out once and not per note. Hiding shared
// notes has no effect while nobody is signed in, and entries tagged as project tasks are left out
// under any filter.
bool ChatsViewModel::passesFilters(const JournalEntry &entry, const std::optional<QUuid> &user,
                                   const QString &ownId) const
{
    if (entry.tags.contains(TaskContext::projectTasksTag))
        return false;
    if (m_hideSharedWithMe && user && lowerCased(entry.userId) != ownId)
        return false;
    if (m_selectedSource && entry.sourceType != *m_selectedSource)
        return false;
    return !m_filterProjectId || entry.projectId == m_filterProjectId;
}

QList<JournalEntry> ChatsViewModel::visibleEntries() const
{
    const std::optional<QUuid> user = currentUserId();
    const QString ownId = user ? lowerText(*user) : QString();
    const QString query = trimmedWhitespaceAndNewlines(m_searchText);
    QList<qsizetype> matching;
    if (!query.isEmpty()) {
        // Built on the first query after the rows changed and used again for later ones.
        if (!m_searchIndex)
            m_searchIndex.emplace(m_entries, NoteFilterIndex::Searched::joinedListText);
        matching = m_searchIndex->notesHolding(query);
    }
    QList<JournalEntry> shown;
    qsizetype nextMatch = 0;
    for (qsizetype at = 0; at < m_entries.size(); ++at) {
        if (!query.isEmpty()) {
            // The matches are positions in rising order, walked in step with the rows: for 1 and
            // 4, row 0 is skipped, row 1 taken, rows 2 and 3 skipped and row 4 taken.
            if (nextMatch >= matching.size() || matching.at(nextMatch) != at)
                continue;
            ++nextMatch;
        }
        const JournalEntry &entry = m_entries.at(at);
        if (passesFilters(entry, user, ownId))
            shown.append(entry);
    }
    if (query.isEmpty() || m_searchHits.isEmpty())
        return shown;

    // The backend's notes that are not loaded yet, under the same filters and the same text match, each at
    // its place by time.
    QSet<QUuid> listed;
    // All loaded rows count, including those a filter has just hidden, so a hit can't bring a
    // hidden note back.
    for (const JournalEntry &entry : std::as_const(m_entries))
        listed.insert(entry.id);
    const NoteFilterIndex hitIndex(m_searchHits, NoteFilterIndex::Searched::joinedListText);
    for (const qsizetype at : hitIndex.notesHolding(query)) {
        const JournalEntry &hit = m_searchHits.at(at);
        if (listed.contains(hit.id) || !passesFilters(hit, user, ownId))
            continue;
        listed.insert(hit.id);
        const auto older = std::find_if(shown.begin(), shown.end(),
                                        [&](const JournalEntry &entry) { return entry.timestamp < hit.timestamp; });
        shown.insert(older, hit);
    }
    return shown;
}

QList<EntrySourceType> ChatsViewModel::availableSources() const
{
    // Taken from the loaded rows before any filter, so choosing one source doesn't remove the
    // others from the choice.
    return sourcesAmong(m_entries);
}

QList<EntrySourceType> ChatsViewModel::sourcesAmong(const QList<JournalEntry> &entries)
{
    // The order is that of allEntrySourceTypes, not of the notes, so it stays the same as notes
    // come and go.
    QList<EntrySourceType> sources;
    for (EntrySourceType source : allEntrySourceTypes()) {
        if (std::any_of(entries.cbegin(), entries.cend(),
                        [source](const JournalEntry &entry) { return entry.sourceType == source; }))
            sources.append(source);
    }
    return sources;
}

bool ChatsViewModel::hasSharedEntries() const
{
    const std::optional<QUuid> user = currentUserId();
    if (!user)
        return false;
    const QString ownId = lowerText(*user);
    // A note counts as shared when its owner is not the signed-in user; both ids are compared in
    // lower case.
    return std::any_of(m_entries.cbegin(), m_entries.cend(),
                       [&](const JournalEntry &entry) { return lowerCased(entry.userId) != ownId; });
}

bool ChatsViewModel::hasInProgressEntries() const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(),
                       [](const JournalEntry &entry) { return isInProgress(entry.processingStatus); });
}

// Called after the rows change. It may be called any number of times: a loop already running goes
// on, and isPolling keeps a second one from starting beside it.
void ChatsViewModel::updatePolling()
{
    if (!hasInProgressEntries()) {
        stopPolling();
        return;
    }
    if (!isPolling())
        schedulePollTick();
}

void ChatsViewModel::stopPolling()
{
    m_pollTimer.reset();
    m_pollRunning = false;
    // A tick still waiting for its answer can't be called back, but it compares generations
    // afterwards: started under 3, it finds 4 and sets no further timer.
    ++m_pollGeneration;
}

// Sets a single shot, not a repeating timer. The next one is set only after the re-read has ended,
// so slow answers don't pile up.
void ChatsViewModel::schedulePollTick()
{
    const quint64 generation = m_pollGeneration;
    QPointer<ChatsViewModel> self(this);
    // Notes long past "usually under a minute" are read again now and then, not every few seconds for as long as
    // the list is open: their rows already say so and offer Retry.
    const bool onlyStalled = ProcessingStall::onlyStalledInProgress(m_entries, m_clock.now());
    m_pollTimer = m_clock.singleShot(onlyStalled ? stalledPollInterval : pollInterval, [self, generation] {
        if (self)
            fireAndForget(self->pollTick(generation), chatsTag);
    });
}

QCoro::Task<> ChatsViewModel::pollTick(quint64 generation)
{
    QPointer<ChatsViewModel> self(this);
    // After the last note has finished, one more tick still comes; it ends the loop here without a
    // request.
    if (!hasInProgressEntries()) {
        m_pollRunning = false;
        co_return;
    }
    m_pollRunning = true;
    co_await pollRefresh();
    if (!self || self->m_pollGeneration != generation)
        co_return;
    m_pollRunning = false;
    schedulePollTick();
}

// Re-reads only the notes in progress, quietly: no loading flag is raised, and a failure is logged
// without touching the error message. The loop goes on after a failure, as pollTick sets the next
// timer either way.
QCoro::Task<> ChatsViewModel::pollRefresh()
{
    const std::optional<QUuid> user = currentUserId();
    if (!user)
        co_return;
    QList<QUuid> ids;
    for (const JournalEntry &entry : std::as_const(m_entries)) {
        if (isInProgress(entry.processingStatus))
            ids.append(entry.id);
    }
    if (ids.isEmpty())
        co_return;
    QPointer<ChatsViewModel> self(this);
    // The current ticket is borrowed and no new one drawn, so this background read gives way to a
    // refresh and never outdates one.
    const LatestLoad::Ticket ticket = m_loads.current();
    const std::shared_ptr<NoteRowGateway> rows = m_rows;
    QList<JournalEntry> notes;
    try {
        QCoro::Task<QList<JournalEntry>> reading = rows->fetchEntriesWithIds(ids);
        notes = co_await std::move(reading);
    } catch (...) {
        if (self)
            Logger(chatsTag).warning(u"", u"poll refresh failed: "_s + describeError(std::current_exception()));
        co_return;
    }
    // A refresh started meanwhile read these rows again, newer than this re-read.
    if (!self || currentUserId() != user || notes.isEmpty() || !m_loads.isLatest(ticket))
        co_return;
    QList<JournalEntry> entries = m_entries;
    // The notes are merged into a copy, and the list is stored and signalled only when the merge
    // returns true.
    if (takeRereadNotes(entries, std::move(notes)))
        setEntries(std::move(entries));
}

} // namespace quorvel
