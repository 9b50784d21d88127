/*
 * Extends a copy of the network's graph with records it lacks, then finds places for them. build
 * appends the candidate nodes first, then parent edges, then note-link edges, because each kind of
 * edge may only join ids already admitted. During a build ids are mapped to integers, so
 * membership tests and edge pairs need no string comparisons beyond the lookup. positions takes
 * the finished graph and leaves the network's own positions untouched.
 */
#include "dodormap/DodorMapRecordGraph.h"

#include "dodormap/DocumentFilter.h"
#include "dodormap/DodorMapExploration.h"
#include "dodormap/DodorMapNetwork.h"
#include "dodormap/EntryLinkIndex.h"
#include "support/StableHash.h"
#include "support/TextRules.h"

#include <QtCore/QSet>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace quorvel::DodorMapRecordGraph {

namespace {

constexpr double kRecordGraphRadius = 10.0;

// A card as a record node, coloured like `project` when there is one.
DodorMapNode recordGraphNode(const EntryCard &card, const DodorMapNode *project)
{
    // Callers looking up the colour node must use this same fallback, or an unfiled card would
    // lose its project's colour.
    const QString projectKey = card.projectId.value_or(unfiledProjectKey());
    DodorMapNode node;
    node.id = card.id;
    // A card without a theme hangs under its project's unsorted theme. build adds the parent edge
    // only if that id is in the graph.
    node.kind = DodorMapNode::Kind::document(card.themeId.value_or(DodorMapExploration::unsortedThemeId(projectKey)));
    node.label = card.title.isEmpty() ? QStringLiteral("Untitled record") : card.title;
    if (project)
        node.colorHex = project->colorHex;
    node.openTaskCount = card.openTaskCount;
    node.displayRadius = kRecordGraphRadius;
    node.sourceType = card.sourceType;
    node.snippet = card.snippet;
    node.timestamp = card.timestamp;
    node.projectId = projectKey;
    return node;
}

} // namespace

DodorMapNode recordNode(const EntryCard &card, const DodorMapGraph &network)
{
    // The optional owns the node that the pointer below refers to, so it has to outlive the call.
    const std::optional<DodorMapNode> project =
        firstDodorMapNodeWithId(network.nodes, card.projectId.value_or(unfiledProjectKey()));
    return recordGraphNode(card, project ? &*project : nullptr);
}

DodorMapGraph build(const DodorMapNetwork &network, const DodorMapGraph &overview,
                    const QHash<QString, EntryCard> &cards, const DocumentFilter &filter,
                    const QList<DodorEntryLink> &links, const QDateTime &now)
{
    DodorMapGraph result = network.graph;
    // Every id gets a number: a network node its place in the network (the first of a repeated id), any other
    // id the next free one. Card colours take one lookup, and pairs of ids are compared as pairs of numbers.
    const QList<DodorMapNode> &networkNodes = network.graph.nodes;
    // Numbers below networkCount double as indexes into networkNodes; those from it upwards belong
    // to ids met later.
    const int networkCount = int(networkNodes.size());
    QHash<QString, int> numbers;
    numbers.reserve(networkCount);
    for (int i = 0; i < networkCount; ++i) {
        if (!numbers.contains(networkNodes.at(i).id))
            numbers.insert(networkNodes.at(i).id, i);
    }
    // Sized by node count, not by distinct ids: for ids A, B, A the numbers are 0 and 1, slot 2
    // stays unused, and the next new id gets 3.
    std::vector<bool> inGraph(size_t(networkCount), true); // by number: a node of the graph
    const auto numberOf = [&](const QString &id) {
        const auto known = numbers.constFind(id);
        if (known != numbers.cend())
            return *known;
        // The vector's size is the next free number, so the hash and the vector must grow
        // together. Being numbered does not put an id in the graph: edge ends are numbered too,
        // and start as false.
        const int next = int(inGraph.size());
        numbers.insert(id, next);
        inGraph.push_back(false);
        return next;
    };
    const auto isInGraph = [&](const QString &id) {
        const auto known = numbers.constFind(id);
        return known != numbers.cend() && inGraph[size_t(*known)];
    };
    const auto networkNode = [&](const QString &id) -> const DodorMapNode * {
        const auto known = numbers.constFind(id);
        return known != numbers.cend() && *known < networkCount ? &networkNodes.at(*known) : nullptr;
    };

    // Search hits go in ahead of cards, so when both carry the same id the hit is the one kept.
    QList<DodorMapNode> candidates;
    for (const DodorMapNode &node : overview.nodes) {
        if (node.isSearchHit())
            candidates.append(node);
    }
    // Cards the network already holds would be passed over below: they are left out before sorting.
    QList<const EntryCard *> ordered;
    for (const EntryCard &card : cards) {
        if (!networkNode(card.id))
            ordered.append(&card);
    }
    // QHash iterates in no fixed order; sorting keeps the order of the appended nodes repeatable.
    std::sort(ordered.begin(), ordered.end(),
              [](const EntryCard *a, const EntryCard *b) { return compareCanonical(a->id, b->id) < 0; });
    for (const EntryCard *card : ordered)
        candidates.append(recordGraphNode(*card, networkNode(card->projectId.value_or(unfiledProjectKey()))));

    for (const DodorMapNode &candidate : candidates) {
        // The second test also drops repeated candidates, since each admitted one is marked at
        // once. The filter is applied to candidates only, not to the nodes copied from the
        // network.
        if (!filter.matches(candidate.sourceType, candidate.timestamp, now) || isInGraph(candidate.id))
            continue;
        inGraph[size_t(numberOf(candidate.id))] = true;
        result.nodes.append(candidate);
    }

    // The pairs already joined by an edge, either way round.
    const auto pairOf = [&](const QString &a, const QString &b) {
        // Numbers are never negative, so the casts lose nothing. With the smaller one in the high
        // half, ends numbered 7 and 3 give the same key as 3 and 7.
        const quint32 x = quint32(numberOf(a));
        const quint32 y = quint32(numberOf(b));
        return x < y ? (quint64(x) << 32) | y : (quint64(y) << 32) | x;
    };
    QSet<quint64> joined;
    joined.reserve(result.edges.size());
    for (const DodorMapEdge &edge : std::as_const(result.edges))
        joined.insert(pairOf(edge.sourceId, edge.targetId));

    const qsizetype nodeCount = result.nodes.size();
    for (qsizetype i = 0; i < nodeCount; ++i) {
        const DodorMapNode &node = result.nodes.at(i);
        // Nodes the network has placed are passed over. Any other needs its parent in the graph,
        // or the edge would have an end that is not there.
        if (node.isProject() || network.positions.contains(node.id) || !isInGraph(node.kind.parentId))
            continue;
        DodorMapEdge edge{node.id, node.kind.parentId, DodorMapEdge::Kind::parent(), 1.0, false};
        // Recorded so that a note link between the same two nodes does not add a second edge
        // below.
        joined.insert(pairOf(edge.sourceId, edge.targetId));
        result.edges.append(std::move(edge));
    }

    for (const DodorEntryLink &link : links) {
        if (link.sourceEntryId == link.targetEntryId)
            continue;
        if (!isInGraph(link.sourceEntryId) || !isInGraph(link.targetEntryId))
            continue;
        const quint64 pair = pairOf(link.sourceEntryId, link.targetEntryId);
        if (joined.contains(pair))
            continue;
        // Later links between these two entries, in either direction, are now skipped: the first
        // in the list decides cosine, tags and one-sidedness.
        joined.insert(pair);
        const DodorMapGraph::PairKey ends = DodorMapGraph::PairKey::of(link.sourceEntryId, link.targetEntryId);
        result.edges.append({ends.a, ends.b, DodorMapEdge::Kind::semantic(link.cosine, link.sharedTags), link.cosine,
                             link.isOneSided});
    }
    return result;
}

QHash<QString, QPointF> positions(const DodorMapNetwork &network, const DodorMapGraph &recordGraph)
{
    QHash<QString, QPointF> placed = network.positions;
    for (const DodorMapNode &node : recordGraph.nodes) {
        if (placed.contains(node.id))
            continue;
        QPointF anchor;
        // placed grows during the loop, so a parent appended earlier in the graph can already
        // serve as anchor here. With neither parent nor project placed, the anchor stays at the
        // origin.
        if (!node.isProject() && placed.contains(node.kind.parentId))
            anchor = placed.value(node.kind.parentId);
        else if (node.projectId && placed.contains(*node.projectId))
            anchor = placed.value(*node.projectId);
        const double angle = 2 * std::numbers::pi * StableHash::fraction(node.id);
        // The suffix gives a second hash. Using the id alone would tie distance to angle and
        // string all nodes of one anchor along a single curve. A fraction of 0.5 gives 77.5.
        const double distance = 45 + 65 * StableHash::fraction(QString(node.id + QStringLiteral(":radius")));
        placed.insert(node.id, anchor + QPointF(distance * std::cos(angle), distance * std::sin(angle)));
    }
    return placed;
}

} // namespace quorvel::DodorMapRecordGraph
