/*
 * Fetches the entry cards that the current exploration lacks and derives the record graph, its
 * canvas positions and the summary from the network, search graph and cards. The derived values
 * are caches filled by const getters: each remembers the revision counters it was made from and is
 * remade when they differ, so code that changes an input must raise the matching counter. A landed
 * fetch stores its cards, raises those counters and rebuilds the exploration.
 */
#include "DodorMapViewModel.h"

#include "dodormap/DodorMapDisposal.h"
#include "dodormap/DodorMapRecordGraph.h"
#include "support/FireAndForget.h"

#include <QtCore/QPointer>

#include <utility>

namespace quorvel {

void DodorMapViewModel::hydrateMissingCards()
{
    // Inside an operation the request is only noted; the destructor of the outermost Operation
    // runs hydrateNow, after a pending exploration build has replaced the items it reads.
    if (m_operationDepth > 0) {
        m_hydrationPending = true;
        return;
    }
    hydrateNow();
}

void DodorMapViewModel::hydrateNow()
{
    // A worker's exploration asks for its own cards when it lands.
    if (!m_exploration || m_explorationInFlight)
        return;
    QStringList missing;
    for (const DodorMapNode &item : std::as_const(m_exploration->items)) {
        if (!item.isDocument() || m_entryCards.contains(item.id) || m_hydrationAttempted.contains(item.id) ||
            missing.contains(item.id))
            continue;
        // Notes already in the network or the search graph need no card.
        if (networkHolds(item.id) || graphHolds(item.id))
            continue;
        missing.append(item.id);
    }
    if (missing.isEmpty())
        return;
    // Marked before the fetch starts, so an id whose card never arrives isn't asked for again on
    // each later call. Only the ids still unmarked go out.
    for (const QString &id : std::as_const(missing))
        m_hydrationAttempted.insert(id);
    m_hydrationFailed = false;
    Q_EMIT hydrationChanged();
    fireAndForget(fetchCards(missing, m_userEpoch), QStringLiteral("DodorMap"));
}

QCoro::Task<> DodorMapViewModel::fetchCards(QStringList ids, quint64 userEpoch)
{
    // The model can be destroyed while the coroutine is suspended, so self has to be tested before
    // a member is read after the co_await.
    QPointer<DodorMapViewModel> self(this);
    // Taken now because ids is moved into the call below.
    const qsizetype asked = ids.size();
    // Stays empty when the call throws, which tells a failure apart from an answer with no cards.
    std::optional<QList<EntryCard>> cards;
    try {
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
    if (!cards->isEmpty()) {
        ++m_cardsRevision;
        recordsChanged();
    }
    // A partial answer counts as failed too: 5 asked and 3 returned sets the flag, though the 3
    // cards are kept.
    m_hydrationFailed = cards->size() < asked;
    Q_EMIT hydrationChanged();
    // The exploration request carries a copy of the cards, so the new ones show up only after
    // another build.
    rebuildExploration();
}

void DodorMapViewModel::retryHydration()
{
    // Forgets the attempted ids, as hydrateNow would otherwise skip those that failed.
    m_hydrationAttempted.clear();
    hydrateMissingCards();
}

void DodorMapViewModel::recordsChanged()
{
    ++m_recordRevision;
}

const DodorMapGraph &DodorMapViewModel::recordGraph() const
{
    // The whole cache is swapped out, so positions and engine never outlast the graph they were
    // made for.
    if (m_recordCache.revision != m_recordRevision) {
        // The former graph dies on a worker: freeing thousands of nodes takes frames.
        RecordCache former = std::exchange(m_recordCache, RecordCache{});
        // Prepared records are used only if they match the present network, cards and search hits
        // and still have nodes. Having been taken once, their graph is empty, so a later revision
        // builds its own below.
        if (m_preparedRecords && m_preparedRecords->networkRevision == m_networkRevision
            && m_preparedRecords->cardsRevision == m_cardsRevision && !m_preparedRecords->records.graph.nodes.isEmpty()
            && m_preparedRecords->searchHits == searchHitNodes(m_graph)) {
            // Taken once: the summary stays for its reads, the rest would only keep the engine's tables shared.
            DodorMapRecords &records = m_preparedRecords->records;
            m_recordCache.graph = std::exchange(records.graph, {});
            m_recordCache.positions = std::exchange(records.positions, {});
            m_recordCache.engine = std::exchange(records.engine, {});
        } else {
                    m_recordCache.graph =
                DodorMapRecordGraph::build(m_network, m_graph, m_entryCards, m_filter, m_allDodorLinks, now());
        }
        m_recordCache.revision = m_recordRevision;
        disposeOnWorker(std::move(former));
    }
    return m_recordCache.graph;
}

std::shared_ptr<const DodorMapEngineGraph> DodorMapViewModel::recordEngineGraph() const
{
    const DodorMapGraph &records = recordGraph();
    // The engine graph is handed out only when it belongs to the current record graph; callers
    // must cope with null.
    if (m_recordCache.engine && m_recordCache.engine->isOf(records))
        return m_recordCache.engine;
    return nullptr;
}

DodorMapNode DodorMapViewModel::recordNode(const EntryCard &card, const DodorMapGraph &network)
{
    return DodorMapRecordGraph::recordNode(card, network);
}

const QHash<QString, QPointF> &DodorMapViewModel::canvasPositions() const
{
    // This call comes first because it may replace the cache, and with it the positions tested
    // next.
    const DodorMapGraph &records = recordGraph();
    if (!m_recordCache.positions)
        m_recordCache.positions = DodorMapRecordGraph::positions(m_network, records);
    return *m_recordCache.positions;
}

const DodorMapSummary &DodorMapViewModel::summary() const
{
    // A record centre the network lacks is counted in the record graph; every other summary is the network's.
    const bool outsideNetwork = m_centerId && !networkHolds(*m_centerId);
    // Such a centre is found in the exploration's catalog.
    const quint64 records = outsideNetwork ? m_recordRevision : 0;
    // For a centre inside the network both counters are held at 0, so its cached summary survives
    // record changes and new explorations and depends only on the network revision and the centre.
    const quint64 exploration = outsideNetwork ? m_explorationBuilds : 0;
    if (m_summaryCache && m_summaryCache->networkRevision == m_networkRevision &&
        m_summaryCache->recordRevision == records && m_summaryCache->explorationBuild == exploration &&
        m_summaryCache->centerId == m_centerId)
        return m_summaryCache->summary;
    SummaryCache made{m_networkRevision, records, exploration, m_centerId, {}};
    bool madeForRecord = false;
    // A document centre gets a summary of one record: itself, its semantic edges in the record
    // graph and its open tasks. Other centres fall through to the network's summary.
    if (outsideNetwork) {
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
            made.summary = single;
            madeForRecord = true;
        }
    }
    // The worker's summary fits only the centre it was made for, hence the comparison of centre
    // ids as well as revisions.
    if (!madeForRecord && m_preparedRecords && m_preparedRecords->networkRevision == m_networkRevision
        && m_preparedRecords->centerId == m_centerId)
        made.summary = m_preparedRecords->records.summary;
    else if (!madeForRecord) {
            made.summary = DodorMapSummary::make(m_network, summaryIndex(), m_home, m_centerId, m_filter);
    }
    m_summaryCache = std::move(made);
    return m_summaryCache->summary;
}

const DodorMapSummaryIndex &DodorMapViewModel::summaryIndex() const
{
    // The returned reference points into the shared index and is good only until the network
    // revision changes and this is called again.
    if (!m_summaryIndex || m_summaryIndexRevision != m_networkRevision) {
        // The worker made one with the records of this network; otherwise made here, once a network. The
        // former one (thousands of ids) dies on a worker.
        std::shared_ptr<const DodorMapSummaryIndex> made;
        if (m_preparedRecords && m_preparedRecords->networkRevision == m_networkRevision
            && m_preparedRecords->records.summaryIndex)
            made = m_preparedRecords->records.summaryIndex;
        else
            made = std::make_shared<const DodorMapSummaryIndex>(DodorMapSummaryIndex::make(m_network));
        disposeOnWorker(std::exchange(m_summaryIndex, std::move(made)));
        m_summaryIndexRevision = m_networkRevision;
    }
    return *m_summaryIndex;
}

void DodorMapViewModel::clearSelection()
{
    // Held for the whole function, so rebuilds the steps below ask for through rebuildExploration
    // are collected into one, run after the focus request when this is the outermost operation.
    const Operation operation(*this);
    m_selectedDocumentIds.clear();
    syncSelectedNode();
    setSelectedNodeId(std::nullopt);
    clearCenter();
    setFilter(DocumentFilter());
    if (onFocusRequest)
        onFocusRequest(std::nullopt);
}

} // namespace quorvel
