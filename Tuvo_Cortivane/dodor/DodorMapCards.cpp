/*
 * Fetches the entry cards the explored map still lacks, and derives the record graph, canvas
 * positions and summary from the network, the home graph and those cards. An id is marked as
 * attempted before its request starts, so it is asked for once until retryHydration clears the
 * marks. The fetch is a coroutine that checks on resuming that the view model still exists and the
 * user epoch is unchanged before it stores cards and rebuilds the exploration.
 */
#include "DodorMapViewModel.h"

#include "dodormap/DodorMapRecordGraph.h"
#include "support/FireAndForget.h"

#include <QtCore/QPointer>

namespace quorvel {

void DodorMapViewModel::hydrateMissingCards()
{
    if (!m_exploration)
        return;
    QStringList missing;
    for (const DodorMapNode &item : std::as_const(m_exploration->items)) {
        if (!item.isDocument() || m_entryCards.contains(item.id) || m_hydrationAttempted.contains(item.id) ||
            missing.contains(item.id))
            continue;
        // A document already present as a node in either graph needs no card.
        if (firstDodorMapNodeWithId(m_network.graph.nodes, item.id) || firstDodorMapNodeWithId(m_graph.nodes, item.id))
            continue;
        missing.append(item.id);
    }
    if (missing.isEmpty())
        return;
    // Marked before the fetch starts, so a call made while it is still running does not request
    // the same ids again.
    for (const QString &id : std::as_const(missing))
        m_hydrationAttempted.insert(id);
    m_hydrationFailed = false;
    Q_EMIT hydrationChanged();
    fireAndForget(fetchCards(missing, m_userEpoch), QStringLiteral("DodorMap"));
}

QCoro::Task<> DodorMapViewModel::fetchCards(QStringList ids, quint64 userEpoch)
{
    QPointer<DodorMapViewModel> self(this);
    // Read now because ids is moved into the request below.
    const qsizetype asked = ids.size();
    std::optional<QList<EntryCard>> cards;
    try {
        // An exception leaves cards empty, which is handled as a failed fetch further down;
        // nothing escapes into the detached task.
        cards = co_await m_services.entryCards(std::move(ids));
    } catch (...) {
    }
    // Cards of the previous account never join this one's map.
    if (!self || userEpoch != m_userEpoch)
        co_return;
    if (!cards) {
        m_hydrationFailed = true;
        Q_EMIT hydrationChanged();
        co_return;
    }
    for (const EntryCard &card : std::as_const(*cards))
        m_entryCards.insert(card.id, card);
    // A short answer counts as a failure although its cards are kept: 4 cards for 5 ids sets the
    // flag.
    m_hydrationFailed = cards->size() < asked;
    Q_EMIT hydrationChanged();
    rebuildExploration();
}

void DodorMapViewModel::retryHydration()
{
    // Cards that did arrive stay in m_entryCards, so only ids still without one are asked for
    // again.
    m_hydrationAttempted.clear();
    hydrateMissingCards();
}

DodorMapGraph DodorMapViewModel::recordGraph() const
{
    return DodorMapRecordGraph::build(m_network, m_graph, m_entryCards, m_filter, m_allDodorLinks, now());
}

DodorMapNode DodorMapViewModel::recordNode(const EntryCard &card, const DodorMapGraph &network)
{
    return DodorMapRecordGraph::recordNode(card, network);
}

QHash<QString, QPointF> DodorMapViewModel::canvasPositions() const
{
    // recordGraph() builds the whole graph anew on each call, here and in summary().
    return DodorMapRecordGraph::positions(m_network, recordGraph());
}

DodorMapSummary DodorMapViewModel::summary() const
{
    // A centre outside the network graph gets a summary of its own, provided it is a document: one
    // record, with its semantic edges as connections. In other cases the general summary below is
    // used.
    if (m_centerId && !firstDodorMapNodeWithId(m_network.graph.nodes, *m_centerId)) {
        const std::optional<DodorMapNode> centre = node(*m_centerId);
        if (centre && centre->isDocument()) {
            DodorMapSummary single;
            single.recordCount = 1;
            single.loadedRecordCount = 1;
            for (const DodorMapEdge &edge : recordGraph().edges) {
                if (edge.kind.kind == DodorMapEdge::Kind::Case::semantic && edge.involves(centre->id))
                    ++single.connectionCount;
            }
            single.openActionCount = centre->openTaskCount;
            single.sourceCounts.insert(DodorMapSummary::sourceKey(centre->sourceType), 1);
            single.hasKnownTotals = true;
            return single;
        }
    }
    return DodorMapSummary::make(m_network, m_home, m_centerId, m_filter);
}

void DodorMapViewModel::clearSelection()
{
    m_selectedDocumentIds.clear();
    syncSelectedNode();
    setSelectedNodeId(std::nullopt);
    clearCenter();
    setFilter(DocumentFilter());
    // The callback is optional and runs last, after selection, centre and filter have been reset.
    if (onFocusRequest)
        onFocusRequest(std::nullopt);
}

} // namespace quorvel
