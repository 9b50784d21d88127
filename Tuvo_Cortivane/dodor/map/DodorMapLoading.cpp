/*
 * Loads the map's data in stages and builds the graph that the map shows. The home board comes
 * first and is drawn at once; theme areas, project links, note links and the project boards then
 * load side by side, and what arrives is worked in by another rebuild. Two counters keep late
 * results out: m_loadGeneration names the newest load, and m_networkInputs goes up with each
 * change to what the network layout is made of. A layout is current when m_networkLaidOutFor
 * equals m_networkInputs. The model can be destroyed during an await, so coroutines check a
 * QPointer before they touch a member again.
 */
#include "DodorMapViewModel.h"

#include "dodormap/DodorMapDisposal.h"
#include "support/CanvasTuning.h"
#include "support/FireAndForget.h"
#include "support/UuidText.h"

#include <QtCore/QPointer>

#include <memory>
#include <utility>
#include <vector>

namespace quorvel {

namespace {

// Each batch is awaited, stored and laid out before the next one starts, so seven keys are fetched
// as 3, 3 and 1.
constexpr qsizetype kNetworkBatchSize = 3;

// Touches no model, so it may finish after the model is gone. A failure, or a key that is neither
// "unfiled" nor a UUID, yields no board.
QCoro::Task<> fetchNetworkBoardInto(
    std::function<QCoro::Task<ProjectBoard>(std::optional<QUuid>, QUuid, bool)> fetch, QString key, QUuid userId,
    bool force, std::shared_ptr<QList<std::pair<QString, std::optional<ProjectBoard>>>> finished)
{
    std::optional<QUuid> projectId;
    if (key != unfiledProjectKey()) {
        projectId = parseUuidText(key);
        if (!projectId) {
            // The key is still reported, without a board, so that loadNetwork() counts it as
            // failed.
            finished->append({key, std::nullopt});
            co_return;
        }
    }
    std::optional<ProjectBoard> board;
    // A throw leaves `board` empty; the append below runs either way, so the key gets its entry.
    try {
        board = co_await fetch(projectId, userId, force);
    } catch (...) {
    }
    finished->append({key, std::move(board)});
}

} // namespace

// May be called while a load is running: load() raises the generation, which makes the earlier one
// drop its results.
void DodorMapViewModel::startLoad(bool force)
{
    fireAndForget(load(force), QStringLiteral("DodorMap"));
}

QCoro::Task<> DodorMapViewModel::load(bool force)
{
    const std::optional<QUuid> userId = m_services.currentUserId ? m_services.currentUserId() : std::nullopt;
    // Without a user nothing changes: neither the generation nor the flags nor the data on show.
    if (!userId)
        co_return;
    // The map of another account never shows, not even until this load's home board arrives.
    if (m_dataUser != userId) {
        m_dataUser = userId;
        resetToEmpty();
    }
    // Outdates the loads still under way. If a load with generation 4 is waiting and this makes it
    // 5, the older one finds 4 != 5 when it resumes and stops.
    const quint64 generation = ++m_loadGeneration;
    m_isLoading = true;
    // An outdated loadNetwork() returns without clearing this flag, so the new load resets it
    // here.
    m_isLoadingNetwork = false;
    m_homeError.reset();
    Q_EMIT loadStateChanged();

    // Turns null if the model is destroyed during the await; until it has been checked, no member
    // may be read.
    QPointer<DodorMapViewModel> self(this);
    std::optional<HomeBoard> board;
    try {
        board = co_await m_services.homeBoard(*userId, force);
    } catch (...) {
    }
    if (!self)
        co_return;
    if (!board) {
        // Only the newest load may report its failure; for an outdated one the flags already
        // belong to its successor.
        if (generation == m_loadGeneration) {
            // A map made anew shows the home board its account loaded last, under the failure's line.
            if (!m_hasLoadedHome && m_services.keptHome) {
                if (std::optional<HomeBoard> kept = m_services.keptHome(*userId)) {
                    m_home = std::move(kept);
                    // The network is laid out from the home board too, so a new board makes the
                    // present layout stale; without this, rebuildGraph() would keep the old one.
                    ++m_networkInputs;
                    m_hasLoadedHome = true;
                    rebuildGraph();
                }
            }
            m_isLoading = false;
            m_homeError = homeFailedText;
            Q_EMIT loadStateChanged();
        }
        co_return;
    }
    if (generation != m_loadGeneration)
        co_return;
    // Must come before the move below, which takes the content out of `board`.
    if (m_services.keepHome)
        m_services.keepHome(*userId, *board);
    m_home = std::move(board);
    ++m_networkInputs;
    m_hasLoadedHome = true;
    Q_EMIT loadStateChanged();
    rebuildGraph();
    // The map counts as loaded once the home board is drawn; the remaining data follows behind it.
    // m_linksFailed is cleared before the two link loads start, because either of them may set it.
    m_isLoading = false;
    m_linksFailed = false;
    Q_EMIT loadStateChanged();

    // Tasks start at once; awaiting them in turn waits for all four.
    QCoro::Task<> areas = loadThemeAreas(*userId, force, generation);
    QCoro::Task<> projectLinks = loadProjectLinks(force, generation);
    QCoro::Task<> noteLinks = loadDodorLinks(force, generation);
    QCoro::Task<> network = loadNetwork(*userId, force, generation);
    co_await std::move(areas);
    co_await std::move(projectLinks);
    co_await std::move(noteLinks);
    co_await std::move(network);
}

// A failure is not reported: the areas already held stay, and the graph is not rebuilt.
QCoro::Task<> DodorMapViewModel::loadThemeAreas(QUuid userId, bool force, quint64 generation)
{
    QPointer<DodorMapViewModel> self(this);
    std::optional<ThemeAreaBoard> areas;
    try {
        areas = co_await m_services.themeAreas(userId, force);
    } catch (...) {
    }
    if (!self || generation != m_loadGeneration || !areas)
        co_return;
    m_areas = std::move(areas);
    rebuildGraph();
}

// On failure the former links stay in use. m_linksFailed is shared with loadDodorLinks(), and
// neither clears it on success, so one success cannot hide the other's failure.
QCoro::Task<> DodorMapViewModel::loadProjectLinks(bool force, quint64 generation)
{
    QPointer<DodorMapViewModel> self(this);
    std::optional<QList<ProjectLink>> links;
    try {
        links = co_await m_services.projectLinks(force);
    } catch (...) {
    }
    if (!self || generation != m_loadGeneration)
        co_return;
    // An empty list is a valid answer meaning no links; only a missing list counts as a failure.
    if (!links) {
        m_linksFailed = true;
        Q_EMIT loadStateChanged();
        co_return;
    }
    m_links = std::move(links);
    rebuildGraph();
}

// Fetches the links between notes, indexes them, swaps them in and has the network laid out again.
// Until the swap the former links stay in use, and a failure leaves them there.
QCoro::Task<> DodorMapViewModel::loadDodorLinks(bool force, quint64 generation)
{
    QPointer<DodorMapViewModel> self(this);
    std::optional<QList<DodorEntryLink>> links;
    try {
        links = co_await m_services.dodorLinks(force);
    } catch (...) {
    }
    if (!self || generation != m_loadGeneration)
        co_return;
    if (!links) {
        m_linksFailed = true;
        Q_EMIT loadStateChanged();
        co_return;
    }
    // Ten thousand links take frames to index: a worker does it where the app gives one.
    std::pair<EntryLinkIndex, QList<ProjectBridge>> indexed;
    if (m_services.indexLinks) {
        indexed = co_await m_services.indexLinks(*links);
        // Indexing was a second wait, so the model may be gone or a newer load begun since the
        // check above.
        if (!self || generation != m_loadGeneration)
            co_return;
    } else {
        indexed.first = EntryLinkIndex::build(*links);
        indexed.second = indexed.first.projectBridges();
    }
    applyDodorLinks(std::move(*links), std::move(indexed.first), std::move(indexed.second));
    co_await layOutNetworkAndRebuild();
}

// Replaces the links, their index and the bridges in one step without a wait between, so that no
// reader meets an index made from other links.
void DodorMapViewModel::applyDodorLinks(QList<DodorEntryLink> links, EntryLinkIndex index, QList<ProjectBridge> bridges)
{
    // The former lists die on a worker.
    disposeOnWorker(std::exchange(m_allDodorLinks, std::move(links)), std::exchange(m_linkIndex, std::move(index)),
                    std::exchange(m_bridges, std::move(bridges)));
    ++m_networkInputs;
    // From now on rebuildGraph() passes the bridges even when the list is empty; before, it passes
    // none, which keeps "not loaded yet" apart from "there are none".
    m_dodorLinksLoaded = true;
}

// Brings the network up to date on a worker, then rebuilds the graph. It may run more than once at
// the same time; the checks after each wait let only a result for the current inputs in, and only
// the first of those.
QCoro::Task<> DodorMapViewModel::layOutNetworkAndRebuild()
{
    if (!m_home)
        co_return;
    // With no worker to ask, or a layout that is already current, rebuildGraph() does whatever is
    // left.
    if (!m_services.layOutNetwork || m_networkLaidOutFor == m_networkInputs) {
        rebuildGraph();
        co_return;
    }
    // The layout of thousands of notes takes longer than a frame: a worker makes it from copies of the
    // data, and the UI thread swaps it in unless newer data has arrived since (whose own layout follows).
    const quint64 inputs = m_networkInputs;
    // Tells rebuildGraph() that a layout for these inputs is on its way, so that it does not start
    // another.
    m_networkLayoutAskedFor = inputs;
    QPointer<DodorMapViewModel> self(this);
    DodorMapNetwork network =
        co_await m_services.layOutNetwork(*m_home, m_networkBoards, m_allDodorLinks, m_filter, now());
    // If the inputs were 7 at the start and a filter change made them 8, this layout is dropped.
    // The last condition covers another run for the same inputs that finished first.
    if (!self || inputs != m_networkInputs || m_networkLaidOutFor == inputs)
        co_return;
    std::optional<PreparedRecords> prepared;
    if (m_services.makeRecords) {
        // What the canvas draws of the new network is made beside it too; cards or search hits that
        // change meanwhile leave those records to be made when read.
        prepared = PreparedRecords{0, m_cardsRevision, m_centerId, searchHitNodes(m_graph), {}};
        DodorMapRecordsRequest request = recordsRequest(network);
        request.boards = m_networkBoards;
        DodorMapRecords made = co_await m_services.makeRecords(std::move(request));
        if (!self || inputs != m_networkInputs || m_networkLaidOutFor == inputs)
            co_return;
        // Records made from older cards are dropped, but the network itself is still swapped in.
        if (prepared->cardsRevision == m_cardsRevision)
            prepared->records = std::move(made);
        else
            prepared.reset();
    }
    // The former network dies on a worker: freeing thousands of nodes takes frames.
    disposeOnWorker(std::exchange(m_network, std::move(network)));
    // Must be set before rebuildGraph() below, which would otherwise take the layout for stale and
    // ask for it again.
    m_networkLaidOutFor = inputs;
    ++m_networkRevision;
    // Tells the next rebuildGraph() that the network is new although it did not lay it out itself,
    // so that it announces networkChanged.
    m_networkSwappedIn = true;
    if (prepared) {
        prepared->networkRevision = m_networkRevision;
        if (prepared->records.exclusiveBoards) {
            disposeOnWorker(std::exchange(m_exclusiveBoards, *prepared->records.exclusiveBoards));
            m_exclusiveBoardsFor = inputs;
        }
        m_networkIndex.revision = m_networkRevision;
        disposeOnWorker(std::exchange(m_networkIndex.first, prepared->records.networkIndex));
        // Comes last because it moves `prepared` away, and the lines above still read its records.
        disposeOnWorker(std::exchange(m_preparedRecords, std::move(prepared)));
    }
    rebuildGraph();
}

// Takes the network as an argument because the records are made for one that is not yet in
// m_network. The project boards are left for the caller to fill in.
DodorMapRecordsRequest DodorMapViewModel::recordsRequest(const DodorMapNetwork &network) const
{
    return DodorMapRecordsRequest{network, m_graph, m_entryCards, m_filter, m_allDodorLinks, now(), m_home, m_centerId};
}

// Fetches the boards of the home board's projects, batch by batch. A board that fails to load
// raises m_networkFailed, while a former copy of it stays in m_networkBoards.
QCoro::Task<> DodorMapViewModel::loadNetwork(QUuid userId, bool force, quint64 generation)
{
    if (!m_home)
        co_return;
    QStringList keys;
    for (const HomeBoardProject &row : m_home->projectsWithUnfiled())
        keys.append(row.id());
    // Drops the boards of projects that the home board no longer lists. erase() returns the next
    // position, so only the other branch steps forward.
    for (auto it = m_networkBoards.begin(); it != m_networkBoards.end();) {
        if (keys.contains(it.key())) {
            ++it;
        } else {
            it = m_networkBoards.erase(it);
            ++m_networkInputs;
        }
    }
    m_isLoadingNetwork = true;
    m_networkFailed = false;
    Q_EMIT loadStateChanged();
    if (keys.isEmpty()) {
        m_isLoadingNetwork = false;
        Q_EMIT loadStateChanged();
        co_return;
    }

    QPointer<DodorMapViewModel> self(this);
    // Copied out of the model, so that the fetching tasks need nothing from it.
    const auto fetch = m_services.projectBoard;
    for (qsizetype start = 0; start < keys.size(); start += kNetworkBatchSize) {
        if (generation != m_loadGeneration)
            co_return; // the newer load owns the flag
        // Shared with the tasks, which append as they finish. The order is therefore that of
        // arrival, and each entry carries its own key.
        auto finished = std::make_shared<FinishedBoards>();
        std::vector<QCoro::Task<>> batch;
        for (const QString &key : keys.mid(start, kNetworkBatchSize))
            batch.push_back(fetchNetworkBoardInto(fetch, key, userId, force, finished));
        // The batch was already started by the loop above, so awaiting its tasks in turn takes
        // about as long as the slowest one.
        for (QCoro::Task<> &task : batch)
            co_await std::move(task);
        if (!self || generation != m_loadGeneration)
            co_return;
        for (auto &[key, board] : *finished) {
            if (board) {
                m_networkBoards.insert(key, std::move(*board));
                ++m_networkInputs;
            } else
                m_networkFailed = true;
        }
        Q_EMIT loadStateChanged();
        // Laying out after each batch lets the map fill in as boards arrive.
        co_await layOutNetworkAndRebuild();
        if (!self || generation != m_loadGeneration)
            co_return;
    }
    m_isLoadingNetwork = false;
    Q_EMIT loadStateChanged();
}

// Keeps the graph's order. rebuildGraph() compares two such lists, so a changed order counts as a
// change as well as a changed node.
QList<DodorMapNode> DodorMapViewModel::searchHitNodes(const DodorMapGraph &graph)
{
    QList<DodorMapNode> hits;
    for (const DodorMapNode &node : graph.nodes) {
        if (node.isSearchHit())
            hits.append(node);
    }
    return hits;
}

// Builds the graph from whatever has arrived so far, then brings the state that refers to its
// nodes into line: selection, exploration and page. Signals go out only after the new graph and
// m_graphOnlyNodes are in place, so a listener reads matching data.
void DodorMapViewModel::rebuildGraph()
{
    if (!m_home)
        return;
    const Operation operation(*this);
    const QDateTime at = now();
    // Laid out again only when what it is made of changed: a new centre or focus leaves it as it is.
    bool relaid = std::exchange(m_networkSwappedIn, false);
    // With a worker, only the home board's own network (no boards, no links: quick) is laid out here; the
    // graph keeps the last layout until the worker's is swapped in.
    const bool onWorker = m_services.layOutNetwork && !(m_networkBoards.isEmpty() && m_allDodorLinks.isEmpty());
    if (m_networkLaidOutFor != m_networkInputs && onWorker) {
        // Several rebuilds can happen while the worker is busy; a layout is asked for once for
        // each value of m_networkInputs.
        if (m_networkLayoutAskedFor != m_networkInputs)
            fireAndForget(layOutNetworkAndRebuild(), QStringLiteral("DodorMap"));
    } else if (m_networkLaidOutFor != m_networkInputs) {
        relaid = true;
        m_network = DodorMapNetwork::layout(*m_home, m_networkBoards, m_allDodorLinks, m_filter, at);
        m_networkLaidOutFor = m_networkInputs;
        ++m_networkRevision;
    }
    // Taken before m_graph is replaced, to find out below whether the search hits changed.
    const QList<DodorMapNode> hitsBefore = searchHitNodes(m_graph);
    std::optional<FocusedBoard> focused;
    if (m_focusedProjectId && m_focusedBoard)
        focused = FocusedBoard{*m_focusedProjectId, *m_focusedBoard};
    const std::optional<QList<ProjectBridge>> bridges =
        m_dodorLinksLoaded ? std::optional(m_bridges) : std::nullopt;
    disposeOnWorker(std::exchange(
        m_graph, DodorMapGraph::build(*m_home, m_areas, m_links.value_or(QList<ProjectLink>()), bridges, focused,
                                      m_searchHits, m_filter, at, DodorMapTuning::defaultTuning(),
                                      &m_relatedEdges)));
    ++m_graphRevision;
    // Collects the nodes that the graph shows but the network does not hold, each id once even if
    // the graph has it twice.
    m_graphOnlyNodes.clear();
    QSet<QString> gathered;
    for (const DodorMapNode &each : std::as_const(m_graph.nodes)) {
        if (!networkHolds(each.id) && !gathered.contains(each.id)) {
            gathered.insert(each.id);
            m_graphOnlyNodes.append(each);
        }
    }
    // The record graph takes the network and the graph's search hits; a new focus changes neither.
    if (relaid || searchHitNodes(m_graph) != hitsBefore)
        recordsChanged();
    if (relaid)
        Q_EMIT networkChanged();
    Q_EMIT graphChanged();

    // A rebuild can remove the selected node, so a selection that points nowhere is cleared.
    if (m_selectedNodeId && !node(*m_selectedNodeId)) {
        m_selectedNodeId.reset();
        Q_EMIT selectionChanged();
    }
    rebuildExploration();
    if (!m_centerId) {
        qsizetype lastPage = 0;
        if (isSearchActive()) {
            const qsizetype results = searchResults().size();
            // Rounds up to whole pages, counted from 0: 25 results at 12 a page give (25 + 11) /
            // 12 - 1 = 2. No results give -1, which the max turns into page 0.
            lastPage = std::max<qsizetype>(0, (results + m_mapPageCapacity - 1) / m_mapPageCapacity - 1);
        }
        if (m_mapPage > lastPage) {
            m_mapPage = lastPage;
            Q_EMIT centreChanged();
        }
    }
    pruneSelection();
}

// Drops selected ids that are no longer documents on the map. It signals only when something was
// dropped.
void DodorMapViewModel::pruneSelection()
{
    if (m_selectedDocumentIds.isEmpty())
        return;
    QSet<QString> kept;
    for (const QString &id : std::as_const(m_selectedDocumentIds)) {
        if (documentNode(id))
            kept.insert(id);
    }
    // `kept` holds nothing but ids from the selection, so equal sizes mean equal sets.
    if (kept.size() == m_selectedDocumentIds.size())
        return;
    m_selectedDocumentIds = std::move(kept);
    Q_EMIT selectionChanged();
    syncSelectedNode();
}

void DodorMapViewModel::setFilter(const DocumentFilter &filter)
{
    const Operation operation(*this);
    // Compared before the assignment, which would make both sides equal. An equal filter still
    // emits filterChanged but costs no new layout.
    const bool changed = !(filter == m_filter);
    m_filter = filter;
    Q_EMIT filterChanged();
    if (changed) {
        ++m_networkInputs;
        rebuildGraph();
    }
}

} // namespace quorvel
