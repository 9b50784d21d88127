/*
 * Moves the map's centre and keeps what hangs on it in step: the trail of visited stops, the
 * focused project and the exploration built around the centre. Public changes open an Operation, a
 * nesting counter that holds back exploration builds and card requests until the outermost one
 * ends. A build runs directly or through an awaited service; a ticket number, raised by each new
 * build and each drop, decides whether an awaited answer may still be applied.
 */
#include "DodorMapViewModel.h"

#include "dodormap/DodorMapDisposal.h"
#include "support/FireAndForget.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>

#include <algorithm>
#include <utility>

namespace quorvel {

namespace {

// An id with this prefix carries its project key in the rest: "dodor-unsorted:p1" belongs to
// project "p1".
const QString kUnsortedPrefix = QStringLiteral("dodor-unsorted:");

QString centreBoardKey(const ProjectBoard &board)
{
    // A board whose project has no id goes under the shared unfiled key.
    return board.project.id.value_or(unfiledProjectKey());
}

bool centreBoardListsEntry(const ProjectBoard &board, const QString &id)
{
    return std::any_of(board.entries.cbegin(), board.entries.cend(),
                       [&](const BoardEntry &entry) { return entry.id == id; });
}

} // namespace

bool DodorMapViewModel::holds(const QList<DodorMapNode> &nodes, NodeIndex &index, quint64 revision,
                              const QString &id) const
{
    // The index is rebuilt only when the list's revision has moved, so a list changed without
    // raising its revision would be looked up through old positions.
    if (index.revision != revision) {
        index.first.clear();
        index.first.reserve(nodes.size());
        // For a repeated id the first position is kept, as a walk from the front would find it.
        for (qsizetype i = 0; i < nodes.size(); ++i)
            if (!index.first.contains(nodes.at(i).id))
                index.first.insert(nodes.at(i).id, i);
        index.revision = revision;
    }
    return index.first.contains(id);
}

std::optional<DodorMapNode> DodorMapViewModel::lookUp(const QList<DodorMapNode> &nodes, NodeIndex &index,
                                                      quint64 revision, const QString &id) const
{
    // holds also refreshes the index, so the position read next belongs to this list.
    if (!holds(nodes, index, revision, id))
        return std::nullopt;
    return nodes.at(index.first.value(id));
}

bool DodorMapViewModel::networkHolds(const QString &id) const
{
    return holds(m_network.graph.nodes, m_networkIndex, m_networkRevision, id);
}

bool DodorMapViewModel::graphHolds(const QString &id) const
{
    return holds(m_graph.nodes, m_graphIndex, m_graphRevision, id);
}

std::optional<DodorMapNode> DodorMapViewModel::node(const QString &id) const
{
    // Bindings and every centring look nodes up by id: an index per list instead of a walk through thousands.
    if (m_exploration) {
        // The exploration's catalog comes first, then the network, then the search graph; an id in
        // several of them gives the catalog's node.
        const auto at = m_exploration->catalogIndex.constFind(id);
        if (at != m_exploration->catalogIndex.cend())
            return m_exploration->catalog.at(*at);
    }
    if (auto found = lookUp(m_network.graph.nodes, m_networkIndex, m_networkRevision, id))
        return found;
    return lookUp(m_graph.nodes, m_graphIndex, m_graphRevision, id);
}

std::optional<QString> DodorMapViewModel::owningProjectKey(const QString &id) const
{
    // Handled before the lookup, so the key is found even when no node with this id exists.
    if (id.startsWith(kUnsortedPrefix))
        return id.mid(kUnsortedPrefix.size());
    const std::optional<DodorMapNode> found = node(id);
    if (!found)
        return std::nullopt;
    // A theme belongs to its parent and a project to itself. Documents return nothing here;
    // buildExploration falls back to their projectId.
    if (found->isTheme())
        return found->kind.parentId;
    if (found->isProject())
        return found->id;
    return std::nullopt;
}

std::optional<ProjectBoard> DodorMapViewModel::matchingBoard(const ProjectBoard &board,
                                                             const std::optional<QString> &projectKey)
{
    if (!projectKey || centreBoardKey(board) != *projectKey)
        return std::nullopt;
    return board;
}

bool DodorMapViewModel::canCenter(const QString &id) const
{
    const std::optional<DodorMapNode> found = node(id);
    if (!found)
        return false;
    if (!found->isDocument())
        return true;
    // A document known only from the exploration's catalog is refused: it must be held by the
    // network, the search graph, the cards or the focused board.
    return networkHolds(id) || graphHolds(id) ||
           m_entryCards.contains(id) || (m_focusedBoard && centreBoardListsEntry(*m_focusedBoard, id));
}

void DodorMapViewModel::centerOn(const QString &id, bool focus)
{
    // Delays the rebuild and card request at the end until the centre, trail, search and selection
    // agree.
    const Operation operation(*this);
    // A copy, so it stays usable below while the lists it came from change.
    const std::optional<DodorMapNode> found = node(id);
    if (!found || !canCenter(id))
        return;
    if (found->isDocument() && !m_entryCards.contains(id)) {
        // Keeps a note found only by the search centred once the search ends.
        EntryCard card;
        card.id = found->id;
        card.title = found->label;
        card.snippet = found->snippet.value_or(QString());
        card.sourceType = found->sourceType;
        card.timestamp = found->timestamp;
        card.projectId = found->projectId;
        card.themeId = found->kind.parentId;
        card.openTaskCount = int(found->openTaskCount);
        m_entryCards.insert(id, card);
        ++m_cardsRevision;
        // The record graph leaves out cards of notes the network holds.
        if (!networkHolds(id))
            recordsChanged();
    }
    m_mapPage = 0;
    m_centerId = id;
    Q_EMIT centreChanged();
    // Centring ends an active search, which is why the card had to be stored above first.
    if (isSearchActive()) {
        setSearchQuery(QString());
        searchQueryChanged();
    }
    pushTrail(id, found->label);
    setSelectedNodeId(id);
    // focusProject passes false here, so a centring that follows a focus change doesn't send a
    // focus request back.
    if (focus && onFocusRequest) {
        if (found->isTheme())
            onFocusRequest(found->kind.parentId);
        else if (found->isProject())
            onFocusRequest(found->id);
    }
    rebuildExploration();
    hydrateMissingCards();
}

void DodorMapViewModel::pushTrail(const QString &id, const QString &label)
{
    const auto existing =
        std::find_if(m_trail.cbegin(), m_trail.cend(), [&](const TrailStop &stop) { return stop.id == id; });
    // Going back to a known stop cuts off what came after it: with A, B, C, D, centring B leaves
    // A, B. A new stop is appended, and beyond trailCap the oldest ones drop off the front.
    if (existing != m_trail.cend()) {
        m_trail.resize(existing - m_trail.cbegin() + 1);
    } else {
        m_trail.append({id, label});
        if (m_trail.size() > trailCap)
            m_trail.remove(0, m_trail.size() - trailCap);
    }
    Q_EMIT centreChanged();
}

void DodorMapViewModel::returnToTrailStop(const QString &id)
{
    // Ids no longer on the trail are ignored; centerOn then shortens the trail to this stop
    // through pushTrail.
    if (std::any_of(m_trail.cbegin(), m_trail.cend(), [&](const TrailStop &stop) { return stop.id == id; }))
        centerOn(id, true);
}

void DodorMapViewModel::clearCenter()
{
    m_centerId.reset();
    m_trail.clear();
    dropExploration();
    m_mapPage = 0;
    Q_EMIT centreChanged();
    Q_EMIT explorationChanged();
}

void DodorMapViewModel::dropExploration()
{
    // Raising the ticket makes an awaited build that is still running discard its answer.
    // In-flight is therefore cleared here, since that build returns without touching it.
    ++m_explorationTicket;
    m_explorationInFlight = false;
    disposeOnWorker(std::exchange(m_constellation, std::nullopt), std::exchange(m_exploration, std::nullopt));
    ++m_explorationBuilds;
}

void DodorMapViewModel::focusProject(std::optional<QString> projectId, std::optional<ProjectBoard> board)
{
    const Operation operation(*this);
    const bool sameId = projectId == m_focusedProjectId;
    // The same project without a board brings nothing new. With a board it goes on, as the board
    // may have just been loaded.
    if (sameId && !board)
        return;
    m_focusedProjectId = projectId;
    m_focusedBoard = board;
    if (board && projectId && centreBoardKey(*board) == *projectId) {
        const auto held = m_networkBoards.constFind(*projectId);
        // An equal board leaves m_networkInputs alone, so the cached exclusive boards stay valid.
        if (held == m_networkBoards.cend() || !(*held == *board)) {
            m_networkBoards.insert(*projectId, *board);
            ++m_networkInputs;
        }
    }
    Q_EMIT focusChanged();
    pruneSelection();
    rebuildGraph();

    // A new project recentres. The same project does so only when its board arrives and there is
    // no centre, so a reloaded board doesn't move the user. Losing the project clears the centre.
    bool recentre = false;
    if (sameId)
        recentre = !m_centerId && projectId && board;
    else if (projectId)
        recentre = true;
    else if (m_centerId)
        clearCenter();
    if (!recentre || isSearchActive())
        return;
    if (m_centerId) {
        const std::optional<DodorMapNode> centre = node(*m_centerId);
        // A theme of the newly focused project is already a fitting centre and is kept.
        if (centre && centre->isTheme() && centre->kind.parentId == *projectId)
            return;
    }
    centerOn(*projectId, false);
}

DodorMapViewModel::Operation::Operation(DodorMapViewModel &model)
    : model(model)
{
    ++model.m_operationDepth;
}

DodorMapViewModel::Operation::~Operation()
{
    // Only the outermost operation goes on; inner ones leave the pending flags to it.
    if (--model.m_operationDepth > 0)
        return;
    // Exploration goes before hydration because hydrateNow reads the exploration's items. Each
    // flag is cleared before its call, so a request raised during the call isn't lost and brings
    // another round.
    while (model.m_explorationPending || model.m_hydrationPending) {
        if (std::exchange(model.m_explorationPending, false))
            model.buildExploration();
        if (std::exchange(model.m_hydrationPending, false))
            model.hydrateNow();
    }
}

void DodorMapViewModel::rebuildExploration()
{
    if (m_operationDepth > 0) {
        m_explorationPending = true;
        return;
    }
    buildExploration();
}

const QHash<QString, ProjectBoard> &DodorMapViewModel::exclusiveBoards() const
{
    // Recomputed only after a network input changed; without a home the map is empty.
    if (m_exclusiveBoardsFor != m_networkInputs) {
        m_exclusiveBoards =
            m_home ? DodorMapNetwork::exclusiveBoards(*m_home, m_networkBoards) : QHash<QString, ProjectBoard>();
        m_exclusiveBoardsFor = m_networkInputs;
    }
    return m_exclusiveBoards;
}

void DodorMapViewModel::buildExploration()
{
    if (!m_centerId) {
        if (m_constellation || m_exploration || m_explorationInFlight) {
            dropExploration();
            Q_EMIT explorationChanged();
        }
        return;
    }
    const QString centreId = *m_centerId;
    const std::optional<DodorMapNode> centre = node(centreId);
    const std::optional<QString> owningKey = owningProjectKey(centreId);
    const std::optional<QString> projectKey = owningKey ? owningKey : (centre ? centre->projectId : std::nullopt);

    const QHash<QString, ProjectBoard> &boards = exclusiveBoards();
    std::optional<ProjectBoard> board;
    // The exclusive board wins; the focused board is used only if the network boards have none and
    // its key matches.
    if (projectKey && boards.contains(*projectKey))
        board = boards.value(*projectKey);
    else if (m_focusedBoard)
        board = matchingBoard(*m_focusedBoard, projectKey);

    // Applies to project, theme and unsorted centres only. A document centre is still built
    // without a board.
    if (owningKey && !board) {
        // Shown once the board has been loaded; the centre and trail stay.
        dropExploration();
        Q_EMIT explorationChanged();
        return;
    }

    DodorMapExplorationRequest request = explorationRequest(centreId, centre, std::move(board));
    // Each build takes a new ticket, so of several overlapping ones only the latest may land.
    const quint64 ticket = ++m_explorationTicket;
    // Without the service the exploration is built on the spot and is complete when this returns.
    if (!m_services.makeExploration) {
        applyExploration(request.build());
        return;
    }
    // While a former exploration is showing it stays in place until the answer lands, so the
    // signal is sent only when there was nothing to show.
    const bool wasShowing = m_exploration.has_value() || m_explorationInFlight;
    m_explorationInFlight = true;
    if (!wasShowing)
        Q_EMIT explorationChanged();
    fireAndForget(awaitExploration(std::move(request), ticket), QStringLiteral("DodorMap"));
}

DodorMapExplorationRequest DodorMapViewModel::explorationRequest(const QString &centreId,
                                                                 const std::optional<DodorMapNode> &centre,
                                                                 std::optional<ProjectBoard> board) const
{
    DodorMapExplorationRequest request;
    request.centerId = centreId;
    request.network = m_network.graph;
    request.graphOnlyNodes = m_graphOnlyNodes;
    request.links = m_linkIndex;
    // For a document centre the board is passed along only if it lists that document; otherwise
    // the request goes out without one.
    if (board && (!centre || !centre->isDocument() || centreBoardListsEntry(*board, centreId)))
        request.board = std::move(board);
    request.cards = m_entryCards;
    request.bridges = m_bridges;
    request.now = now();
    request.filter = m_filter;
    request.page = m_mapPage;
    request.includeOtherProjects = m_includeOtherProjects;
    request.pageCapacity = m_mapPageCapacity;
    return request;
}

QCoro::Task<> DodorMapViewModel::awaitExploration(DodorMapExplorationRequest request, quint64 ticket)
{
    QPointer<DodorMapViewModel> self(this);
    std::optional<DodorMapExploration> built;
    bool answered = false;
    try {
        built = co_await m_services.makeExploration(std::move(request));
        answered = true;
    } catch (...) {
    }
    // A later build, a cleared centre or another account owns the exploration now; a model that is gone
    // has nothing to update.
    if (!self || ticket != m_explorationTicket)
        co_return;
    // Opened only after the check above, as it writes to the model. It also holds back the card
    // request until the new exploration is in place.
    const Operation operation(*this);
    // answered separates a call that threw from one that returned no exploration; the latter goes
    // to applyExploration and clears the centre.
    if (!answered) {
        // The former exploration stays; the next change asks again.
        m_explorationInFlight = false;
        Q_EMIT explorationChanged();
        co_return;
    }
    applyExploration(std::move(built));
    // The cards the new exploration misses, asked for once the operation ends.
    hydrateMissingCards();
}

void DodorMapViewModel::applyExploration(std::optional<DodorMapExploration> built)
{
    m_explorationInFlight = false;
    // The former exploration (its catalog holds thousands of nodes) dies on a worker.
    disposeOnWorker(std::exchange(m_exploration, std::move(built)));
    ++m_explorationBuilds;
    // The constellation is copied from the new exploration, so the exchange above must come first.
    disposeOnWorker(std::exchange(
        m_constellation, m_exploration ? std::optional(m_exploration->constellation) : std::nullopt));
    // The page is taken from the result, which may differ from the one requested.
    m_mapPage = m_exploration ? m_exploration->page : 0;
    // No exploration means that the centre could not be shown, so centre and trail go with it and
    // no trail stop is left without a map.
    if (!m_exploration) {
        m_centerId.reset();
        m_trail.clear();
    }
    Q_EMIT explorationChanged();
    Q_EMIT centreChanged();
}

} // namespace quorvel
