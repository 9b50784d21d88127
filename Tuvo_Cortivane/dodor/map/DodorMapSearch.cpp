/*
 * Runs the map's text search. Each change of the query cancels the search before it and starts a
 * new one, which waits a moment, asks the service and puts the hits into the graph through
 * rebuildGraph(). The results are then read back from the graph's nodes, or matched against the
 * notes of the network when the graph holds no hits.
 */
#include "DodorMapViewModel.h"

#include "notes/EntrySourceType.h"
#include "notes/JournalEntry.h"
#include "notes/NoteDisplay.h"
#include "notes/PlainPreviewText.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/TextRules.h"
#include "support/UuidText.h"

#include <QtCore/QPointer>

#include <algorithm>

namespace quorvel {

void DodorMapViewModel::searchQueryChanged()
{
    // The running search shares this flag and checks it after each wait. The new search gets a
    // flag of its own, so the old one stays cancelled.
    if (m_searchCancelled)
        *m_searchCancelled = true;
    m_searchCancelled.reset();
    const QString query = trimmedWhitespaceAndNewlines(m_searchQuery);
    m_mapPage = 0;
    Q_EMIT centreChanged();
    if (!query.isEmpty()) {
        if (m_centerId)
            clearCenter();
        m_isSearching = true;
        Q_EMIT searchStateChanged();
        m_searchCancelled = std::make_shared<bool>(false);
        fireAndForget(runSearch(query, m_searchCancelled), QStringLiteral("DodorMap"));
        return;
    }
    m_searchHits.clear();
    m_isSearching = false;
    Q_EMIT searchStateChanged();
    rebuildGraph();
    // Checked after the rebuild because the hits are gone only then: a centre that was on the map
    // just as a hit has no node any more.
    if (m_centerId && !node(*m_centerId) && !m_entryCards.contains(*m_centerId))
        clearCenter();
}

QCoro::Task<> DodorMapViewModel::runSearch(QString query, std::shared_ptr<bool> cancelled)
{
    QPointer<DodorMapViewModel> self(this);
    Clock *clock = m_services.clock ? m_services.clock : &Clock::system();
    co_await clock->sleep(searchDebounce);
    // Typing on during the pause sets the flag, so only a query that has rested for searchDebounce
    // reaches the service.
    if (!self || *cancelled)
        co_return;
    QList<JournalEntry> found;
    try {
        found = co_await m_services.searchNotes(query, searchLimit);
    } catch (...) {
        // The search answers an empty list for what it could not find; a throw counts as that too.
    }
    if (!self || *cancelled)
        co_return;
    // The former hits stay on the map until the answer is here, so it does not go blank during a
    // search.
    m_searchHits.clear();
    for (const JournalEntry &entry : std::as_const(found))
        m_searchHits.append(searchHit(entry));
    m_isSearching = false;
    Q_EMIT searchStateChanged();
    rebuildGraph();
}

bool DodorMapViewModel::isSearchActive() const
{
    return !trimmedSpacesAndTabs(m_searchQuery).isEmpty();
}

QList<DodorMapNode> DodorMapViewModel::searchResults() const
{
    QList<DodorMapNode> ranked;
    for (const DodorMapNode &each : m_graph.nodes) {
        if (each.isSearchHit())
            ranked.append(each);
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const DodorMapNode &a, const DodorMapNode &b) { return *a.searchRank < *b.searchRank; });
    // Falls through to the local match only when there is a query but no hit in the graph, as
    // while the answer is still awaited.
    if (!ranked.isEmpty() || !isSearchActive())
        return ranked;

    const QString needle = trimmedWhitespaceAndNewlines(m_searchQuery);
    QList<DodorMapNode> local;
    for (const DodorMapNode &each : m_network.graph.nodes) {
        if (each.isDocument() &&
            containsIgnoringCase(QString(each.label + QLatin1Char(' ') + each.snippet.value_or(QString())), needle))
            local.append(each);
    }
    // Local matches have no rank, so ordering by id gives them a fixed sequence.
    std::sort(local.begin(), local.end(),
              [](const DodorMapNode &a, const DodorMapNode &b) { return compareCanonical(a.id, b.id) < 0; });
    return local;
}

bool DodorMapViewModel::isDodorEmpty() const
{
    // Before the first home board the graph is empty too, and that must not pass for an empty map.
    return m_hasLoadedHome && m_graph.nodes.isEmpty();
}

SearchHitDocument DodorMapViewModel::searchHit(const JournalEntry &entry)
{
    // Prefers the live summary, then the AI summary, then the raw text.
    const QString summary = entry.liveSummary ? *entry.liveSummary : entry.aiSummary.value_or(entry.rawContent);
    return SearchHitDocument(upperText(entry.id), displayTitle(entry), plainPreviewText(summary),
                             toString(entry.sourceType), entry.timestamp,
                             entry.projectId ? upperText(*entry.projectId) : unfiledProjectKey(),
                             entry.themeId ? std::optional(upperText(*entry.themeId)) : std::nullopt);
}

} // namespace quorvel
