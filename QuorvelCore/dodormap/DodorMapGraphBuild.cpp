/*
 * Turns the home board, the focused board and the search hits into one list of nodes and one of
 * edges, in a fixed sequence: projects, themes, focused notes, then hits. Each stage relies on the
 * nodes placed before it, since themes hang on projects and notes look up their theme or project
 * among them. A hit that is already on the map as a note is marked in place instead of being added
 * again. The filter decides which notes and hits enter, while projects, themes and related edges
 * ignore it. Related edges are worked out early but appended last.
 */
#include "dodormap/DodorMapGraph.h"

#include "boards/HomeBoard.h"
#include "boards/ThemeAreaBoard.h"
#include "dodormap/DocumentFilter.h"
#include "dodormap/DodorMapInputs.h"
#include "dodormap/DodorMapRelatedEdges.h"
#include "dodormap/EntryLinkIndex.h"
#include "support/CanvasTuning.h"

#include <QtCore/QHash>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

const QString kUnfiled = QStringLiteral("unfiled");

// Parent edges run from the child to the parent, at full strength. The order matters to code that
// reads sourceId as the child.
DodorMapEdge parentEdge(const QString &child, const QString &parent)
{
    return {child, parent, DodorMapEdge::Kind::parent(), 1.0, false};
}

// Radii grow with the square root of the count against the largest one; below 2 the largest counts as 1.
double scaledRadius(qint64 count, qint64 largest, double minimum, double span)
{
    // With a count of 25, a largest of 100, a minimum of 10 and a span of 20 the radius is 10 + 20
    // * sqrt(0.25) = 20. When all counts are 0 the divisor of 1 avoids dividing by zero and the
    // radius is the minimum.
    const double divisor = largest >= 2 ? double(largest) : 1.0;
    return minimum + span * std::sqrt(double(count) / divisor);
}

DodorMapNode projectNode(const HomeBoardProject &project, qint64 largest, const DodorMapTuning &tuning)
{
    DodorMapNode node;
    node.id = project.id();
    node.label = project.name;
    node.emoji = project.emoji;
    node.colorHex = project.color;
    node.entryCount = project.entryCount;
    node.openTaskCount = project.openTaskCount;
    node.overdueTaskCount = project.overdueTaskCount;
    node.lastActivity = project.lastActivity;
    node.isUnfiled = project.isUnfiled();
    node.displayRadius =
        scaledRadius(project.entryCount, largest, tuning.projectRadiusMin, tuning.projectRadiusSpan);
    return node;
}

DodorMapNode themeNode(const BoardTheme &theme, const HomeBoardProject &project, qint64 largest,
                       const DodorMapTuning &tuning)
{
    DodorMapNode node;
    node.id = theme.id;
    // projectId stays unset on a theme; its project is found through the parent id alone.
    node.kind = DodorMapNode::Kind::theme(project.id());
    node.label = theme.name;
    node.emoji = theme.emoji;
    node.colorHex = theme.color ? theme.color : project.color;
    node.entryCount = theme.entryCount;
    node.openTaskCount = theme.openTaskCount;
    node.displayRadius = scaledRadius(theme.entryCount, largest, tuning.themeRadiusMin, tuning.themeRadiusSpan);
    return node;
}

DodorMapNode documentNode(QString id, QString parent, QString label, double radius)
{
    DodorMapNode node;
    node.id = std::move(id);
    node.kind = DodorMapNode::Kind::document(std::move(parent));
    node.label = std::move(label);
    node.displayRadius = radius;
    return node;
}

QSet<QString> themeIdsOf(const QList<DodorMapNode> &nodes)
{
    QSet<QString> ids;
    for (const DodorMapNode &node : nodes)
        if (node.isTheme())
            ids.insert(node.id);
    return ids;
}

} // namespace

DodorMapGraph DodorMapGraph::build(const HomeBoard &home, const std::optional<ThemeAreaBoard> &areas,
                                   const QList<ProjectLink> &links, const std::optional<QList<ProjectBridge>> &bridges,
                                   const std::optional<FocusedBoard> &focused,
                                   const QList<SearchHitDocument> &searchHits, const DocumentFilter &filter,
                                   const QDateTime &now, const DodorMapTuning &tuning,
                                   DodorMapRelatedEdgesMemo *related)
{
    const QList<HomeBoardProject> projects = home.projectsWithUnfiled();
    // Without projects nothing can be anchored, so the map is empty even when there are search
    // hits.
    if (projects.isEmpty())
        return empty();

    DodorMapGraph graph;
    // An upper bound for the nodes: filtered entries, themes without notes and hits already on the
    // map take up no place of their own.
    qsizetype expected = projects.size() + searchHits.size() + (focused ? focused->board.entries.size() : 0);
    for (const HomeBoardProject &project : projects)
        expected += project.themes.size();
    graph.nodes.reserve(expected);
    graph.edges.reserve(expected + (focused ? focused->board.links.size() : 0));
    qint64 largest = 0;
    for (const HomeBoardProject &project : projects)
        largest = std::max(largest, project.entryCount);
    QSet<QString> projectIds;
    for (const HomeBoardProject &project : projects) {
        graph.nodes.append(projectNode(project, largest, tuning));
        projectIds.insert(project.id());
    }

    // Themes are gathered first because each radius needs the largest count among them. The
    // pointers refer into `projects`, which is a constant local and so stays put until the end. A
    // theme with no entries gets no node, and a note naming it falls back to its project.
    QList<std::pair<const BoardTheme *, const HomeBoardProject *>> themes;
    qint64 themeLargest = 0;
    for (const HomeBoardProject &project : projects)
        for (const BoardTheme &theme : project.themes)
            if (theme.entryCount >= 1) {
                themes.append({&theme, &project});
                themeLargest = std::max(themeLargest, theme.entryCount);
            }
    for (const auto &[theme, project] : themes) {
        graph.nodes.append(themeNode(*theme, *project, themeLargest, tuning));
        graph.edges.append(parentEdge(theme->id, project->id()));
    }

    // The memo, when given, answers in place of the direct computation from the same inputs. Only
    // the project ids are needed from the map, so this can run before any note is placed.
    const QList<DodorMapEdge> relatedEdges = related ? related->edges(projectIds, areas, links, bridges, tuning)
                                                     : relatedProjectEdges(projectIds, areas, links, bridges, tuning);

    if (focused) {
        const QSet<QString> themeIds = themeIdsOf(graph.nodes);
        const std::optional<DodorMapNode> owner = firstDodorMapNodeWithId(graph.nodes, focused->projectId);
        // A focused project that has no node leaves its notes without a colour; they are still
        // added.
        const std::optional<QString> colour = owner ? owner->colorHex : std::nullopt;
        QSet<QString> placed;
        for (const BoardEntry &entry : focused->board.entries) {
            if (!filter.matches(entry.sourceType, entry.timestamp, now))
                continue;
            // Only a theme that has a node may be the parent, otherwise the edge would point at
            // nothing. The theme may belong to any project on the map.
            const QString parent =
                entry.themeId && themeIds.contains(*entry.themeId) ? *entry.themeId : focused->projectId;
            DodorMapNode node = documentNode(entry.id, parent, entry.title, tuning.documentRadius);
            node.colorHex = colour;
            node.openTaskCount = entry.openTaskCount;
            node.sourceType = entry.sourceType;
            node.snippet = entry.snippet;
            node.timestamp = entry.timestamp;
            node.projectId = focused->projectId;
            graph.nodes.append(node);
            graph.edges.append(parentEdge(entry.id, parent));
            placed.insert(entry.id);
        }
        // Rescales the cosine so that the floor becomes 0 and a cosine of 1 becomes 1: with a
        // floor of 0.6, a cosine of 0.8 gives 0.2 / 0.4 = 0.5. The lower limit keeps the divisor
        // positive when the floor is 1 or more.
        const double span = std::max(1.0 - tuning.semanticCosineFloor, 0.0001);
        for (const BoardLink &link : focused->board.links) {
            // Both ends must have passed the filter above, or the edge would name a note that was
            // not placed here.
            if (!placed.contains(link.sourceId) || !placed.contains(link.targetId))
                continue;
            const double strength = std::min(1.0, std::max(0.0, (link.cosine - tuning.semanticCosineFloor) / span));
            graph.edges.append({link.sourceId, link.targetId, DodorMapEdge::Kind::semantic(link.cosine, {}), strength,
                                false});
        }
    }

    if (!searchHits.isEmpty()) {
        const QSet<QString> themeIds = themeIdsOf(graph.nodes);
        // Where an id repeats, the first node is the one found.
        QHash<QString, qsizetype> position;
        for (qsizetype i = 0; i < graph.nodes.size(); ++i)
            if (!position.contains(graph.nodes[i].id))
                position.insert(graph.nodes[i].id, i);
        int rank = 0;
        for (const SearchHitDocument &hit : searchHits) {
            if (!filter.matches(hit.sourceType, hit.timestamp, now))
                continue;
            const auto project = position.constFind(hit.projectId);
            // A hit is dropped when its project id leads to no node or to one that is not a
            // project. Dropped hits use up no rank: if the second of three is dropped, the others
            // get 0 and 1.
            if (project == position.cend() || !graph.nodes[*project].isProject())
                continue;
            const auto existing = position.constFind(hit.id);
            // The note is already there, so it keeps its text, parent and edge, and only gains a
            // rank and the larger search radius setting. An id held by a project or theme does not
            // count as a match.
            if (existing != position.cend() && graph.nodes[*existing].isDocument()) {
                DodorMapNode &node = graph.nodes[*existing];
                node.searchRank = rank++;
                node.displayRadius = tuning.documentSearchHitRadius;
                continue;
            }
            const QString parent = hit.themeId && themeIds.contains(*hit.themeId) ? *hit.themeId : hit.projectId;
            DodorMapNode node = documentNode(hit.id, parent, hit.title, tuning.documentSearchHitRadius);
            // The project iterator is read before the insert below, which may rehash the table and
            // invalidate it.
            node.colorHex = graph.nodes[*project].colorHex;
            node.sourceType = hit.sourceType;
            node.snippet = hit.snippet;
            node.timestamp = hit.timestamp;
            node.projectId = hit.projectId;
            node.searchRank = rank++;
            graph.nodes.append(node);
            // Recording the new node lets a later hit with the same id find it instead of adding
            // another.
            if (!position.contains(hit.id))
                position.insert(hit.id, graph.nodes.size() - 1);
            graph.edges.append(parentEdge(hit.id, parent));
        }
    }

    // Related edges go last, after all parent and semantic edges.
    graph.edges.append(relatedEdges);
    return graph;
}

} // namespace quorvel
