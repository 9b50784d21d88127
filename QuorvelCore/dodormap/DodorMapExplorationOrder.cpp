/*
 * Orders nodes and edges and picks which edges belong to a scope, for a map drawn around one
 * center node. The comparators fall back to canonical id order, so ties in strength, count, date
 * or rank do not depend on input order. Scope is judged by the project of an edge's end away from
 * the center, looked up in the catalog. Edges picked from the pair container are sorted before
 * they are returned, while those picked from a list keep its order.
 */
#include "dodormap/DodorMapExploration.h"

#include "dodormap/CanonicalSort.h"
#include "dodormap/EntryLinkIndex.h"
#include "support/TextRules.h"

#include <QtCore/QHashFunctions>

#include <algorithm>
#include <limits>
#include <vector>

namespace quorvel {

namespace {

// Earlier than every real date; an undated node sorts as if it had it.
const QDateTime &distantPast()
{
    // Built once, on first use. UTC keeps the value independent of the machine's time zone.
    static const QDateTime past(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return past;
}

bool idLess(const QString &a, const QString &b)
{
    return compareCanonical(a, b) < 0;
}

// Lower rank comes first, and equal ranks fall back to id. The caller's value for missing decides
// where unranked nodes land.
bool rankedBy(const DodorMapNode &a, const DodorMapNode &b, int missing)
{
    const int rankA = a.searchRank.value_or(missing);
    const int rankB = b.searchRank.value_or(missing);
    if (rankA != rankB)
        return rankA < rankB;
    return idLess(a.id, b.id);
}

// An id absent from the catalog and a node without a project both give nullopt, so callers cannot
// tell them apart.
std::optional<QString> projectAt(const DodorMapExploration::Catalog &catalog, const QString &id)
{
    const auto it = catalog.constFind(id);
    return it == catalog.cend() ? std::nullopt : it->projectId;
}

// The pair dictionary has no order of its own: walk what was picked by ascending pair.
QList<DodorMapEdge> inPairOrder(QList<DodorMapEdge> edges)
{
    // Keys are computed once per edge here, since the sort compares each edge many times. Entry i
    // belongs to edges[i], so edges must stay in place until the sort is done.
    std::vector<std::pair<CanonicalSortKey, CanonicalSortKey>> keys;
    keys.reserve(size_t(edges.size()));
    for (const DodorMapEdge &edge : std::as_const(edges))
        keys.emplace_back(canonicalSortKey(edge.sourceId), canonicalSortKey(edge.targetId));
    // Sorting indexes rather than edges keeps the keys lined up. Each index occurs once, so the
    // loop below can move every edge out without reading a moved-from one.
    std::vector<qsizetype> order(keys.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&](qsizetype x, qsizetype y) {
        const auto &[xa, xb] = keys[size_t(x)];
        const auto &[ya, yb] = keys[size_t(y)];
        if (const int first = compareSortKeys(xa, ya); first != 0)
            return first < 0;
        return compareSortKeys(xb, yb) < 0;
    });
    QList<DodorMapEdge> sorted;
    sorted.reserve(edges.size());
    for (const qsizetype index : order)
        sorted.append(std::move(edges[index]));
    return sorted;
}

} // namespace

// Rounds up: 21 items at 10 a page give (21 + 9) / 10 = 3. No items still count as one page, and
// so does a capacity of zero or less, which would otherwise divide by zero.
qsizetype DodorMapExploration::pageCount() const
{
    if (pageCapacity <= 0)
        return 1;
    return std::max<qsizetype>(1, (items.size() + pageCapacity - 1) / pageCapacity);
}

// The id depends on the key alone, so the same project gets the same theme id on each build: key
// p1 gives dodor-unsorted:p1.
QString DodorMapExploration::unsortedThemeId(const QString &projectKey)
{
    return QStringLiteral("dodor-unsorted:") + projectKey;
}

bool DodorMapExploration::strongestFirst(const DodorMapEdge &a, const DodorMapEdge &b)
{
    if (a.strength != b.strength)
        return a.strength > b.strength;
    return idLess(a.id(), b.id());
}

// Two empty optionals compare equal, so with no scope project an edge is in scope when its far end
// has no project.
bool DodorMapExploration::isInScope(const DodorMapEdge &edge, const Catalog &catalog, const QString &centerId,
                                    const std::optional<QString> &scopeProjectId)
{
    return projectAt(catalog, edge.otherEnd(centerId)) == scopeProjectId;
}

// Scope outweighs strength: an in-scope edge of strength 0.2 precedes an outside one of 0.9.
// Strength only decides within each group.
bool DodorMapExploration::scopeFirst(const DodorMapEdge &a, const DodorMapEdge &b, const Catalog &catalog,
                                     const QString &centerId, const std::optional<QString> &scopeProjectId)
{
    const bool aIn = isInScope(a, catalog, centerId, scopeProjectId);
    const bool bIn = isInScope(b, catalog, centerId, scopeProjectId);
    if (aIn != bIn)
        return aIn;
    return strongestFirst(a, b);
}

bool DodorMapExploration::busiestFirst(const DodorMapNode &a, const DodorMapNode &b)
{
    if (a.entryCount != b.entryCount)
        return a.entryCount > b.entryCount;
    return idLess(a.id, b.id);
}

bool DodorMapExploration::newestFirst(const DodorMapNode &a, const DodorMapNode &b)
{
    // Both undated, or both at the same instant, is a tie that id settles. When just one is dated,
    // the fallback below gives the other year 1, which puts it after later dates.
    if (a.timestamp.has_value() == b.timestamp.has_value() && (!a.timestamp || *a.timestamp == *b.timestamp))
        return idLess(a.id, b.id);
    return a.timestamp.value_or(distantPast()) > b.timestamp.value_or(distantPast());
}

bool DodorMapExploration::byId(const DodorMapNode &a, const DodorMapNode &b)
{
    return idLess(a.id, b.id);
}

// An unranked node takes the largest int, so it follows every node with a smaller rank.
bool DodorMapExploration::rankedChildren(const DodorMapNode &a, const DodorMapNode &b)
{
    return rankedBy(a, b, std::numeric_limits<int>::max());
}

// Here an unranked node counts as rank 0, so it ties with real zeros and precedes positive ranks,
// the reverse of rankedChildren.
bool DodorMapExploration::rankedLoose(const DodorMapNode &a, const DodorMapNode &b)
{
    return rankedBy(a, b, 0);
}

// Each node becomes the source and targetId the target, in the order of the nodes, with a fixed
// strength of 1.0.
QList<DodorMapEdge> DodorMapExploration::parentEdges(const QList<DodorMapNode> &nodes, const QString &targetId)
{
    QList<DodorMapEdge> edges;
    edges.reserve(nodes.size());
    for (const DodorMapNode &node : nodes)
        edges.append(DodorMapEdge{node.id, targetId, DodorMapEdge::Kind::parent(), 1.0, false});
    return edges;
}

// Uses the negated test of edgesInScope, so with the same arguments and other projects excluded
// the two split the list with no overlap or loss.
QList<DodorMapEdge> DodorMapExploration::edgesLeavingScope(const QList<DodorMapEdge> &edges, const Catalog &catalog,
                                                           const QString &centerId,
                                                           const std::optional<QString> &scopeProjectId)
{
    QList<DodorMapEdge> leaving;
    for (const DodorMapEdge &edge : edges)
        if (!isInScope(edge, catalog, centerId, scopeProjectId))
            leaving.append(edge);
    return leaving;
}

QList<DodorMapEdge> DodorMapExploration::edgesInScope(const QList<DodorMapEdge> &edges, bool includeOtherProjects,
                                                      const Catalog &catalog, const QString &centerId,
                                                      const std::optional<QString> &scopeProjectId)
{
    if (includeOtherProjects)
        return edges;
    QList<DodorMapEdge> inScope;
    for (const DodorMapEdge &edge : edges)
        if (isInScope(edge, catalog, centerId, scopeProjectId))
            inScope.append(edge);
    return inScope;
}

QList<DodorMapEdge> DodorMapExploration::edgesWithin(const QList<DodorMapEdge> &edges, const QSet<QString> &ids)
{
    QList<DodorMapEdge> within;
    for (const DodorMapEdge &edge : edges)
        if (ids.contains(edge.sourceId) && ids.contains(edge.targetId))
            within.append(edge);
    return within;
}

// Both ends must be in ids. The sort is needed because the container's iteration order must not
// leak into the result.
QList<DodorMapEdge> DodorMapExploration::pairEdgesWithin(const PairEdges &pairs, const QSet<QString> &ids)
{
    QList<DodorMapEdge> within;
    for (const DodorMapEdge &edge : pairs)
        if (ids.contains(edge.sourceId) && ids.contains(edge.targetId))
            within.append(edge);
    return inPairOrder(std::move(within));
}

// An edge whose far end is not in the catalog is dropped, since there would be no node to show for
// it.
QList<DodorMapEdge> DodorMapExploration::pairEdgesAt(const PairEdges &pairs, const QString &centerId,
                                                     const Catalog &catalog)
{
    QList<DodorMapEdge> at;
    for (const DodorMapEdge &edge : pairs)
        if (edge.involves(centerId) && catalog.contains(edge.otherEnd(centerId)))
            at.append(edge);
    return inPairOrder(std::move(at));
}

// Gives one node per edge found, so two edges to the same far end yield that node twice. Unknown
// ends are skipped, so positions here need not match positions in edges.
QList<DodorMapNode> DodorMapExploration::farEndNodes(const QList<DodorMapEdge> &edges, const Catalog &catalog,
                                                     const QString &centerId)
{
    QList<DodorMapNode> nodes;
    nodes.reserve(edges.size());
    for (const DodorMapEdge &edge : edges) {
        const auto it = catalog.constFind(edge.otherEnd(centerId));
        if (it != catalog.cend())
            nodes.append(*it);
    }
    return nodes;
}

// Keeps bridges touching the project at either end. Strength is the raw link count, so 3 links
// give 3.0, not a share of 1.0 as a cap.
QList<DodorMapEdge> DodorMapExploration::bridgeEdges(const QList<ProjectBridge> &bridges,
                                                     const std::optional<QString> &projectId)
{
    QList<DodorMapEdge> edges;
    if (!projectId)
        return edges;
    for (const ProjectBridge &bridge : bridges) {
        if (bridge.a != *projectId && bridge.b != *projectId)
            continue;
        edges.append(DodorMapEdge{bridge.a, bridge.b,
                                  DodorMapEdge::Kind::related(std::nullopt, bridge.sharedTags, bridge.linkCount),
                                  double(bridge.linkCount), false});
    }
    return edges;
}

// The seed from each step feeds the next, so changing the order of the steps changes the hash.
size_t qHash(const DodorMapExploration &exploration, size_t seed) noexcept
{
    seed = qHash(exploration.constellation, seed);
    seed = qHashRange(exploration.catalog.cbegin(), exploration.catalog.cend(), seed);
    seed = qHashRange(exploration.items.cbegin(), exploration.items.cend(), seed);
    seed = qHashMulti(seed, exploration.relationships, exploration.externalProjects, exploration.page,
                      exploration.pageCapacity, exploration.recordCount, exploration.externalRecordCount);
    return qHashRange(exploration.tasks.cbegin(), exploration.tasks.cend(), seed);
}

// The id searched for is the constellation's own centerId.
std::optional<DodorMapNode> dodorMapNodeWithId(const DodorMapExploration &exploration)
{
    return firstDodorMapNodeWithId(exploration.constellation.nodes, exploration.constellation.centerId);
}

} // namespace quorvel
