/*
 * Derives what a project's notes column shows from the entries of a chats model. The work runs in
 * three lazy steps, entries() to filtered() to visibleIds(), and each result is kept in an
 * optional until it is reset. A change of the notes resets all three, a change of a filter only
 * the last two. Either way the reset comes before the signals, so a binding that reads back at
 * once gets fresh values. Without a chats model the column behaves as an empty list.
 */
#include "ProjectEntriesColumnState.h"

#include "ChatsViewModel.h"

#include "notes/NoteDisplay.h"
#include "support/TextRules.h"
#include "support/UuidText.h"
#include "tasks/TaskContext.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Expects `query` already lower-cased, as filteredEntries() passes it; a capital letter in it
// would never match the lower-cased fields.
bool holds(const JournalEntry &entry, const QString &query)
{
    if (lowerCased(displayTitle(entry)).contains(query))
        return true;
    if (entry.aiSummary && lowerCased(*entry.aiSummary).contains(query))
        return true;
    return lowerCased(entry.rawContent).contains(query);
}

} // namespace

ProjectEntriesColumnState::ProjectEntriesColumnState(ChatsViewModel *chats, QObject *parent)
    : QObject(parent)
    , m_chats(chats)
{
    if (chats) {
        connect(chats, &ListedEntries::entriesChanged, this, &ProjectEntriesColumnState::invalidate);
        // Loading and error changes leave the entries as they are, so the signal is passed on and
        // the kept lists survive.
        connect(chats, &ChatsViewModel::isLoadingChanged, this, &ProjectEntriesColumnState::listChanged);
        connect(chats, &ChatsViewModel::errorMessageChanged, this, &ProjectEntriesColumnState::listChanged);
    }
}

void ProjectEntriesColumnState::announceFilters()
{
    // Dropped before the signals go out: QML's bindings hear a signal before any slot connected to it.
    m_filtered.reset();
    m_visibleIds.reset();
    Q_EMIT filtersChanged();
    // The ids, the list state and the empty sentence all depend on the filters but notify through
    // listChanged, so filtersChanged alone would leave them stale.
    Q_EMIT listChanged();
}

QList<JournalEntry> ProjectEntriesColumnState::projectEntries(const QList<JournalEntry> &entries)
{
    QList<JournalEntry> kept;
    for (const JournalEntry &entry : entries) {
        if (!entry.tags.contains(TaskContext::projectTasksTag))
            kept.append(entry);
    }
    return kept;
}

QList<JournalEntry> ProjectEntriesColumnState::filteredEntries(const QList<JournalEntry> &entries,
                                                               const std::optional<EntrySourceType> &source,
                                                               QStringView searchText)
{
    // Trimming happens here and not in the setter, so the search field keeps what was typed: "
    // Plan " stays in the field and searches for "plan".
    const QString query = lowerCased(trimmedWhitespace(searchText));
    QList<JournalEntry> shown;
    for (const JournalEntry &entry : entries) {
        if (source && entry.sourceType != *source)
            continue;
        if (!query.isEmpty() && !holds(entry, query))
            continue;
        shown.append(entry);
    }
    return shown;
}

QString ProjectEntriesColumnState::emptyMessage(QStringView searchText, const std::optional<EntrySourceType> &source)
{
    // A search outranks a source: with both set, the sentence quotes the search. Text of blanks
    // alone filters nothing, so it falls through to the source sentences.
    if (!trimmedWhitespace(searchText).isEmpty())
        return u"No entries match \u201C"_s + searchText.toString() + u"\u201D."_s;
    if (!source)
        return u"No entries yet. Record or type one below."_s;
    return u"No "_s + lowerCased(label(*source)) + u" entries."_s;
}

void ProjectEntriesColumnState::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    announceFilters();
}

void ProjectEntriesColumnState::setSelectedSource(std::optional<EntrySourceType> source)
{
    if (m_selectedSource == source)
        return;
    m_selectedSource = source;
    announceFilters();
}

QString ProjectEntriesColumnState::sourceSelection() const
{
    return m_selectedSource ? toString(*m_selectedSource) : QString();
}

void ProjectEntriesColumnState::setSourceSelection(const QString &source)
{
    setSelectedSource(parseEntrySourceType(source));
}

void ProjectEntriesColumnState::clearFilters()
{
    if (m_searchText.isEmpty() && !m_selectedSource)
        return;
    m_searchText.clear();
    m_selectedSource.reset();
    // Announced once after both are cleared, so no listener sees one filter gone and the other
    // still set.
    announceFilters();
}

void ProjectEntriesColumnState::invalidate()
{
    m_entries.reset();
    m_filtered.reset();
    m_visibleIds.reset();
    Q_EMIT listChanged();
}

// The reference points into the kept list and is good only until the next invalidate(); copy it to
// hold it across a notes change.
const QList<JournalEntry> &ProjectEntriesColumnState::entries() const
{
    if (!m_entries)
        m_entries = projectEntries(m_chats ? m_chats->entries() : QList<JournalEntry>());
    return *m_entries;
}

const QList<JournalEntry> &ProjectEntriesColumnState::filtered() const
{
    if (!m_filtered)
        m_filtered = filteredEntries(entries(), m_selectedSource, m_searchText);
    return *m_filtered;
}

QList<EntrySourceType> ProjectEntriesColumnState::availableSources() const
{
    // Taken from entries(), not filtered(), so choosing one source does not make the other sources
    // disappear from the choice.
    return ChatsViewModel::sourcesAmong(entries());
}

QStringList ProjectEntriesColumnState::availableSourceNames() const
{
    QStringList names;
    for (EntrySourceType source : availableSources())
        names.append(toString(source));
    return names;
}

QStringList ProjectEntriesColumnState::visibleIds() const
{
    // Each row's read of the list (and the selection's search of it) finds the ids made once.
    if (!m_visibleIds) {
        QStringList ids;
        for (const JournalEntry &entry : filtered())
            ids.append(upperText(entry.id));
        m_visibleIds = std::move(ids);
    }
    return *m_visibleIds;
}

QString ProjectEntriesColumnState::listState() const
{
    // Both early answers ask entries(), not filtered(). A reload over existing notes keeps showing
    // the list, and a search without matches gives "empty" even while loading.
    if (m_chats && m_chats->isLoading() && entries().isEmpty())
        return u"loading"_s;
    // A project whose notes could not be read is no empty project.
    if (m_chats && m_chats->loadFailed() && entries().isEmpty())
        return u"none"_s;
    return filtered().isEmpty() ? u"empty"_s : u"list"_s;
}

QString ProjectEntriesColumnState::failureText() const
{
    return m_chats ? m_chats->errorMessageText() : QString();
}

bool ProjectEntriesColumnState::offersRetry() const
{
    return m_chats && m_chats->loadFailed();
}

bool ProjectEntriesColumnState::isLoading() const
{
    return m_chats && m_chats->isLoading();
}

void ProjectEntriesColumnState::retry()
{
    if (m_chats)
        m_chats->requestRefresh();
}

} // namespace quorvel
