/*
 * Merges the notes handed in with a fresh read from the backend into one list of linkable notes,
 * recomputed from the stored inputs whenever the rows are asked for. Inputs come from the page
 * model, the chat list or the setters, and inputsChanged tells the views to ask again. begin()
 * opens a presentation and starts its read; link() passes the picked note to m_onLink. Both the
 * read and the link note m_presentation before they suspend, so an answer that lands after end()
 * or a newer begin() leaves this state alone.
 */
#include "EntryLinkPickerState.h"

#include "ChatDetailViewModel.h"

#include "gateway/SupabaseService.h"
#include "notes/EntrySourceType.h"
#include "notes/ListedEntries.h"
#include "notes/NoteDisplay.h"
#include "notes/NoteRowGateway.h"
#include "support/ErrorDescription.h"
#include "support/FireAndForget.h"
#include "support/TextRules.h"
#include "support/UuidText.h"
#include "tasks/TaskContext.h"

#include <QtCore/QVariantMap>

#include <algorithm>

namespace quorvel {

namespace {

// Owns the gateway for as long as the read runs.
QCoro::Task<QList<JournalEntry>> readOwnRecent(QUuid userId)
{
    NoteRowGateway gateway(SupabaseService::shared());
    QCoro::Task<QList<JournalEntry>> reading = gateway.fetchOwnRecentEntries(userId, EntryLinkPickerState::recentLimit);
    co_return co_await std::move(reading);
}

// Joining with spaces lets a query run across two fields: title "Trip" and content "plan B" are
// found by "trip plan".
QString searchableText(const JournalEntry &entry)
{
    const QStringList parts{entry.title.value_or(QString()), entry.rawContent, entry.aiSummary.value_or(QString()),
                            entry.tags.join(QLatin1Char(' '))};
    return lowerCased(parts.join(QLatin1Char(' ')));
}

} // namespace

EntryLinkPickerState::EntryLinkPickerState(QObject *parent)
    : QObject(parent)
{
}

// Both ends of a reference go in, so links in either direction count. That includes the open
// note's own id, which candidates() drops anyway.
QSet<QUuid> EntryLinkPickerState::linkedIds(const QList<EntryReference> &references)
{
    QSet<QUuid> ids;
    for (const EntryReference &reference : references) {
        ids.insert(reference.sourceEntryId);
        ids.insert(reference.targetEntryId);
    }
    return ids;
}

bool EntryLinkPickerState::isHiddenNote(const JournalEntry &entry)
{
    const QStringList &tags = entry.tags;
    // Only a lone tag hides the note here: {"quick-task"} is hidden, {"quick-task", "home"} is
    // not. The two tags below hide it in whatever company.
    if (tags.size() == 1 && tags.first() == u"quick-task")
        return true;
    return tags.contains(QStringLiteral("internal_only")) || tags.contains(TaskContext::projectTasksTag);
}

QList<JournalEntry> EntryLinkPickerState::candidates(const QList<JournalEntry> &entries, const QList<JournalEntry> &loaded,
                                                     const JournalEntry &current, const QList<EntryReference> &references,
                                                     const std::optional<QString> &userId)
{
    const QSet<QUuid> linked = linkedIds(references);
    QSet<QUuid> seen;
    QList<JournalEntry> kept;
    // The listed notes go first, so where both lists hold a note, the listed copy is the one kept.
    for (const QList<JournalEntry> *list : {&entries, &loaded}) {
        for (const JournalEntry &entry : *list) {
            if (seen.contains(entry.id))
                continue;
            // Marked before the tests below, so a listed copy that is turned down also keeps out
            // the loaded copy of the same note.
            seen.insert(entry.id);
            if (entry.id == current.id || linked.contains(entry.id) || isHiddenNote(entry))
                continue;
            if (userId && lowerCased(entry.userId) != *userId)
                continue;
            kept.append(entry);
        }
    }
    // Stable, so notes with equal timestamps keep their order: listed ones before loaded ones.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const JournalEntry &a, const JournalEntry &b) { return a.timestamp > b.timestamp; });
    return kept;
}

QList<JournalEntry> EntryLinkPickerState::filtered(const QList<JournalEntry> &candidates, const QString &searchText)
{
    // The query is trimmed and lower-cased like the text it is matched against: " Trip " becomes
    // "trip", and a search of spaces alone keeps all candidates.
    const QString query = lowerCased(searchText.trimmed());
    if (query.isEmpty())
        return candidates;
    QList<JournalEntry> matches;
    for (const JournalEntry &entry : candidates) {
        if (searchableText(entry).contains(query))
            matches.append(entry);
    }
    return matches;
}

QString EntryLinkPickerState::sourceSymbol(EntrySourceType source)
{
    return symbolName(source);
}

QObject *EntryLinkPickerState::pageObject() const
{
    return m_page;
}

void EntryLinkPickerState::setPageObject(QObject *page)
{
    // A null or an object of another class casts to null, which detaches the picker from its page.
    auto *model = qobject_cast<ChatDetailViewModel *>(page);
    if (model == m_page)
        return;
    // Without this the previous page would go on overwriting the inputs with its own note.
    for (const QMetaObject::Connection &connection : std::as_const(m_watches))
        disconnect(connection);
    m_watches.clear();
    m_page = model;
    if (m_page) {
        m_watches << connect(m_page, &ChatDetailViewModel::entryChanged, this, &EntryLinkPickerState::takeFromPage)
                  << connect(m_page, &ChatDetailViewModel::entryReferencesChanged, this, &EntryLinkPickerState::takeFromPage)
                  << connect(m_page, &ChatDetailViewModel::entryReferenceErrorChanged, this,
                             &EntryLinkPickerState::takeFromPage);
        QPointer<ChatDetailViewModel> weakPage(m_page);
        QPointer<EntryLinkPickerState> self(this);
        // The callback sits in this object and may outlive the page, so both are held weakly. Its
        // captures live in the function object, not in the coroutine, so whoever awaits it has to
        // keep that object alive until it ends.
        m_onLink = [weakPage, self](JournalEntry target) -> QCoro::Task<> {
            if (!weakPage)
                co_return;
            // Keeps the page alive across the await even if its view goes away meanwhile; the page
            // has to be owned by a shared_ptr for this call.
            const std::shared_ptr<ChatDetailViewModel> page = weakPage->shared_from_this();
            const bool linked = co_await page->links().linkEntry(std::move(target));
            if (linked && self)
                Q_EMIT self->dismissed();
        };
        takeFromPage();
    }
    Q_EMIT pageChanged();
}

// One slot serves three signals: it takes the note, links and error together and announces them
// once.
void EntryLinkPickerState::takeFromPage()
{
    if (!m_page)
        return;
    m_currentEntry = m_page->entry();
    m_references = m_page->links().entryReferences();
    m_errorMessage = m_page->links().entryReferenceError();
    Q_EMIT inputsChanged();
}

QObject *EntryLinkPickerState::chatsObject() const
{
    return m_chats;
}

void EntryLinkPickerState::setChatsObject(QObject *chats)
{
    auto *listed = qobject_cast<ListedEntries *>(chats);
    if (listed == m_chats)
        return;
    if (m_chats)
        disconnect(m_chats, nullptr, this, nullptr);
    m_chats = listed;
    if (m_chats) {
        connect(m_chats, &ListedEntries::entriesChanged, this, [this] { setEntries(m_chats->entries()); });
        setEntries(m_chats->entries());
    }
}

void EntryLinkPickerState::setCurrentEntry(JournalEntry entry)
{
    m_currentEntry = std::move(entry);
    Q_EMIT inputsChanged();
}

void EntryLinkPickerState::setEntries(QList<JournalEntry> entries)
{
    m_entries = std::move(entries);
    Q_EMIT inputsChanged();
}

void EntryLinkPickerState::setReferences(QList<EntryReference> references)
{
    m_references = std::move(references);
    Q_EMIT inputsChanged();
}

void EntryLinkPickerState::setErrorMessage(std::optional<QString> error)
{
    m_errorMessage = std::move(error);
    Q_EMIT inputsChanged();
}

void EntryLinkPickerState::setSearchText(const QString &text)
{
    // Stops an unchanged text from echoing back and forth through a two-way binding.
    if (text == m_searchText)
        return;
    m_searchText = text;
    Q_EMIT inputsChanged();
}

std::optional<QUuid> EntryLinkPickerState::userId() const
{
    return m_currentUserId ? m_currentUserId() : SupabaseService::shared().currentUserId();
}

QList<JournalEntry> EntryLinkPickerState::candidates() const
{
    const std::optional<QUuid> user = userId();
    return candidates(m_entries, m_loadedEntries, m_currentEntry, m_references,
                      user ? std::optional<QString>(lowerText(*user)) : std::nullopt);
}

QList<JournalEntry> EntryLinkPickerState::filteredEntries() const
{
    return filtered(candidates(), m_searchText);
}

// Ids go out as lower-case text, and link() parses them back. At most one row has "linking" set,
// since candidates() lets each id through once.
QVariantList EntryLinkPickerState::rowList() const
{
    QVariantList rows;
    for (const JournalEntry &entry : filteredEntries()) {
        QVariantMap row;
        row.insert(QStringLiteral("id"), lowerText(entry.id));
        row.insert(QStringLiteral("title"), displayTitle(entry));
        row.insert(QStringLiteral("preview"), contentPreview(entry));
        row.insert(QStringLiteral("symbol"), sourceSymbol(entry.sourceType));
        row.insert(QStringLiteral("linking"), m_linkingId == entry.id);
        rows.append(row);
    }
    return rows;
}

QString EntryLinkPickerState::emptyText() const
{
    if (m_isLoading || !filteredEntries().isEmpty())
        return {};
    return m_searchText.isEmpty() ? QStringLiteral("No entries available to link.") : QStringLiteral("No matching entries.");
}

void EntryLinkPickerState::begin()
{
    // Counted up first, so a read or link still running from an earlier presentation no longer
    // matches and cannot touch the state reset below.
    ++m_presentation;
    m_searchText.clear();
    m_loadedEntries.clear();
    m_isLoading = false;
    m_linkingId.reset();
    // Cleared on the page, where it comes from: a reset of the local copy alone would be undone by
    // the next takeFromPage().
    if (m_page)
        m_page->links().setEntryReferenceError(std::nullopt);
    Q_EMIT inputsChanged();
    fireAndForget(loadRecentEntries(), QStringLiteral("EntryLinkPicker"));
}

// With nobody signed in it returns before the loading flag is raised, so the sheet shows just the
// listed notes.
QCoro::Task<> EntryLinkPickerState::loadRecentEntries()
{
    const std::optional<QUuid> user = userId();
    if (!user)
        co_return;
    // What is needed after the await is copied into locals, because the picker may be destroyed
    // while the read runs. No member may be touched past that point until `self` has been checked.
    QPointer<EntryLinkPickerState> self(this);
    const int presentation = m_presentation;
    const LoadRecent load = m_loadRecent ? m_loadRecent : LoadRecent(readOwnRecent);
    const Logger log = m_log;
    m_isLoading = true;
    Q_EMIT inputsChanged();
    QList<JournalEntry> loaded;
    // co_await is fine inside try but not inside a catch block, so the exception is stored and
    // handled after it.
    std::exception_ptr failure;
    try {
        loaded = co_await load(*user);
    } catch (...) {
        failure = std::current_exception();
    }
    // Logged through the copied logger before the check below, so a failed read is recorded even
    // when the picker is gone.
    if (failure)
        log.warning(QString(), QStringLiteral("recent entries load failed: ") + failureDescription(failure));
    // The sheet closed: nothing to show it in.
    if (!self || self->m_presentation != presentation)
        co_return;
    // After a failure the loaded notes stay as they were, and the listed ones can still be linked.
    if (!failure)
        m_loadedEntries = std::move(loaded);
    m_isLoading = false;
    Q_EMIT inputsChanged();
}

// Looks only among the rows that pass the current search, so an id that has dropped out of them
// does nothing.
void EntryLinkPickerState::link(const QString &entryId)
{
    const QUuid id = QUuid::fromString(entryId);
    for (const JournalEntry &entry : filteredEntries()) {
        if (entry.id == id) {
            link(entry);
            return;
        }
    }
}

void EntryLinkPickerState::link(const JournalEntry &entry)
{
    if (m_linkingId || !m_onLink)
        return;
    // Set before the task starts: a QCoro task runs at once up to its first suspension, so a link
    // that never suspends would otherwise reset the id before it was set, and the picker would
    // stay busy.
    m_linkingId = entry.id;
    Q_EMIT inputsChanged();
    QPointer<EntryLinkPickerState> self(this);
    const int presentation = m_presentation;
    // Captures nothing and takes all it needs as parameters, since those are copied into the
    // coroutine while captures would die with this lambda when link() returns. The copied onLink
    // also survives a setOnLink() made during the link.
    auto run = [](OnLink onLink, JournalEntry entry, QPointer<EntryLinkPickerState> self, int presentation) -> QCoro::Task<> {
        co_await onLink(std::move(entry));
        if (self && self->m_presentation == presentation) {
            self->m_linkingId.reset();
            Q_EMIT self->inputsChanged();
        }
    };
    fireAndForget(run(m_onLink, entry, self, presentation), QStringLiteral("EntryLinkPicker"));
}

} // namespace quorvel
