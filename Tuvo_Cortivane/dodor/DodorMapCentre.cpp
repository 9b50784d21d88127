#include "DodorMapViewModel.h"

#include <QtCore/QHash>

#include <algorithm>

namespace quorvel {

namespace {

const QString kUnsortedPrefix = QStringLiteral("dodor-unsorted:");

QString centreBoardKey(const ProjectBoard &board)
{
    return board.project.id.value_or(unfiledProjectKey());
}

bool centreBoardListsEntry(const ProjectBoard &board, const QString &id)
{
    return std::any_of(board.entries.cbegin(), board.entries.cend(),
                       [&](const BoardEntry &entry) { return entry.id == id; });
}

} // namespace

std::optional<DodorMapNode> DodorMapViewModel::node(const QString &id) const
{
    if (m_exploration) {
        if (auto found = firstDodorMapNodeWithId(m_exploration->catalog, id))
            return found;
    }
    if (auto found = firstDodorMapNodeWithId(m_network.graph.nodes, id))
        return found;
    return firstDodorMapNodeWithId(m_graph.nodes, id);
}

std::optional<QString> DodorMapViewModel::owningProjectKey(const QString &id) const
{
    if (id.startsWith(kUnsortedPrefix))
        return id.mid(kUnsortedPrefix.size());
    const std::optional<DodorMapNode> found = node(id);
    if (!found)
        return std::nullopt;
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
    return firstDodorMapNodeWithId(m_graph.nodes, id) || firstDodorMapNodeWithId(m_network.graph.nodes, id) ||
           m_entryCards.contains(id) || (m_focusedBoard && centreBoardListsEntry(*m_focusedBoard, id));
}

void DodorMapViewModel::centerOn(const QString &id, bool focus)
{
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
    }
    m_mapPage = 0;
    m_centerId = id;
    Q_EMIT centreChanged();
    if (isSearchActive()) {
        setSearchQuery(QString());
        searchQueryChanged();
    }
    pushTrail(id, found->label);
    setSelectedNodeId(id);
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
    if (std::any_of(m_trail.cbegin(), m_trail.cend(), [&](const TrailStop &stop) { return stop.id == id; }))
        centerOn(id, true);
}

void DodorMapViewModel::clearCenter()
{
    m_centerId.reset();
    m_trail.clear();
    m_constellation.reset();
    m_exploration.reset();
    m_mapPage = 0;
    Q_EMIT centreChanged();
    Q_EMIT explorationChanged();
}

void DodorMapViewModel::focusProject(std::optional<QString> projectId, std::optional<ProjectBoard> board)
{
    const bool sameId = projectId == m_focusedProjectId;
    if (sameId && !board)
        return;
    m_focusedProjectId = projectId;
    m_focusedBoard = board;
    if (board && projectId && centreBoardKey(*board) == *projectId)
        m_networkBoards.insert(*projectId, *board);
    Q_EMIT focusChanged();
    pruneSelection();
    rebuildGraph();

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
        if (centre && centre->isTheme() && centre->kind.parentId == *projectId)
            return;
    }
    centerOn(*projectId, false);
}

void DodorMapViewModel::rebuildExploration()
{
    if (!m_centerId) {
        if (m_constellation || m_exploration) {
            m_constellation.reset();
            m_exploration.reset();
            Q_EMIT explorationChanged();
        }
        return;
    }
    const QString centreId = *m_centerId;
    const std::optional<DodorMapNode> centre = node(centreId);
    const std::optional<QString> owningKey = owningProjectKey(centreId);
    const std::optional<QString> projectKey = owningKey ? owningKey : (centre ? centre->projectId : std::nullopt);

    const QHash<QString, ProjectBoard> boards =
        m_home ? DodorMapNetwork::exclusiveBoards(*m_home, m_networkBoards) : QHash<QString, ProjectBoard>();
    std::optional<ProjectBoard> board;
    if (projectKey && boards.contains(*projectKey))
        board = boards.value(*projectKey);
    else if (m_focusedBoard)
        board = matchingBoard(*m_focusedBoard, projectKey);

    if (owningKey && !board) {
        // Shown once the board has been loaded; the centre and trail stay.
        m_constellation.reset();
        m_exploration.reset();
        Q_EMIT explorationChanged();
        return;
    }

    ConstellationContext context;
    context.graph.nodes = m_network.graph.nodes;
    QSet<QString> gathered;
    for (const DodorMapNode &each : m_network.graph.nodes)
        gathered.insert(each.id);
    for (const DodorMapNode &each : m_graph.nodes) {
        if (!gathered.contains(each.id)) {
            gathered.insert(each.id);
            context.graph.nodes.append(each);
        }
    }
    context.graph.edges = m_network.graph.edges;
    context.links = m_linkIndex;
    if (board && (!centre || !centre->isDocument() || centreBoardListsEntry(*board, centreId)))
        context.board = board;
    context.cards = m_entryCards;
    context.bridges = m_bridges;
    context.now = now();

    m_exploration = DodorMapExploration::build(centreId, context, m_filter, m_mapPage, m_includeOtherProjects,
                                               m_mapPageCapacity);
    m_constellation = m_exploration ? std::optional(m_exploration->constellation) : std::nullopt;
    m_mapPage = m_exploration ? m_exploration->page : 0;
    if (!m_exploration) {
        m_centerId.reset();
        m_trail.clear();
    }
    Q_EMIT explorationChanged();
    Q_EMIT centreChanged();
}

} // namespace quorvel
