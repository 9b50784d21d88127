#pragma once

#include "boards/ProjectBoard.h"
#include "dodormap/Constellation.h"
#include "dodormap/DodorMapGraph.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

struct DocumentFilter;
struct ProjectBridge;

// The paged view of the map around one centre record: every record it knows, the records that belong
// around the centre with the edges among them, the related outside projects, the centre's open tasks,
// and the constellation of the page shown. A pure function of its inputs.
struct DodorMapExploration
{
    using Catalog = QHash<QString, DodorMapNode>;
    // One edge per unordered pair of notes, the lesser id first.
    using PairEdges = QHash<DodorMapGraph::PairKey, DodorMapEdge>;

    Constellation constellation;
    // In ascending id order.
    QList<DodorMapNode> catalog;
    // Where each id is in the catalog: made with it (on the builder's thread), so looking a node up by id
    // after a new exploration lands costs the UI thread nothing.
    QHash<QString, qsizetype> catalogIndex;
    // All pages, in display order.
    QList<DodorMapNode> items;
    QList<DodorMapEdge> relationships;
    QList<DodorMapEdge> externalProjects;
    qsizetype page = 0;
    qsizetype pageCapacity = 10;
    qint64 recordCount = 0;
    qint64 externalRecordCount = 0;
    QList<BoardTask> tasks;

    // None when no known record has that id. The page and capacity are clamped (capacity to 4...10).
    static std::optional<DodorMapExploration> build(const QString &centerId, const ConstellationContext &context,
                                                    const DocumentFilter &filter, qsizetype page,
                                                    bool includeOtherProjects, qsizetype pageCapacity);

    // At least 1.
    qsizetype pageCount() const;
    // The theme that holds a project's notes without a (known) theme.
    static QString unsortedThemeId(const QString &projectKey);

    // ---- orderings: strict comes-before predicates for stable sorts; ids in canonical string order ----
    static bool strongestFirst(const DodorMapEdge &a, const DodorMapEdge &b);
    // In-scope edges first, then as strongestFirst.
    static bool scopeFirst(const DodorMapEdge &a, const DodorMapEdge &b, const Catalog &catalog,
                           const QString &centerId, const std::optional<QString> &scopeProjectId);
    static bool busiestFirst(const DodorMapNode &a, const DodorMapNode &b);
    // Undated nodes after every dated one.
    static bool newestFirst(const DodorMapNode &a, const DodorMapNode &b);
    static bool byId(const DodorMapNode &a, const DodorMapNode &b);
    // A missing rank sorts last.
    static bool rankedChildren(const DodorMapNode &a, const DodorMapNode &b);
    // A missing rank counts as 0.
    static bool rankedLoose(const DodorMapNode &a, const DodorMapNode &b);

    // ---- selections ----
    // Whether the catalog node at the edge's other end from the centre is in that project (a miss has none).
    static bool isInScope(const DodorMapEdge &edge, const Catalog &catalog, const QString &centerId,
                          const std::optional<QString> &scopeProjectId);
    static QList<DodorMapEdge> parentEdges(const QList<DodorMapNode> &nodes, const QString &targetId);
    static QList<DodorMapEdge> edgesLeavingScope(const QList<DodorMapEdge> &edges, const Catalog &catalog,
                                                 const QString &centerId,
                                                 const std::optional<QString> &scopeProjectId);
    static QList<DodorMapEdge> edgesInScope(const QList<DodorMapEdge> &edges, bool includeOtherProjects,
                                            const Catalog &catalog, const QString &centerId,
                                            const std::optional<QString> &scopeProjectId);
    static QList<DodorMapEdge> edgesWithin(const QList<DodorMapEdge> &edges, const QSet<QString> &ids);
    // Both walk the pairs in ascending id order.
    static QList<DodorMapEdge> pairEdgesWithin(const PairEdges &pairs, const QSet<QString> &ids);
    static QList<DodorMapEdge> pairEdgesAt(const PairEdges &pairs, const QString &centerId, const Catalog &catalog);
    static QList<DodorMapNode> farEndNodes(const QList<DodorMapEdge> &edges, const Catalog &catalog,
                                           const QString &centerId);
    // Strength is the bridge's raw link count, so the busiest pairs sort first.
    static QList<DodorMapEdge> bridgeEdges(const QList<ProjectBridge> &bridges,
                                           const std::optional<QString> &projectId);

    friend bool operator==(const DodorMapExploration &, const DodorMapExploration &) = default;
};

size_t qHash(const DodorMapExploration &exploration, size_t seed = 0) noexcept;

// The centre node of a built exploration.
std::optional<DodorMapNode> dodorMapNodeWithId(const DodorMapExploration &exploration);

// Project nodes in two (up to 6) or four columns with their notes stacked below by search rank; without
// project nodes, every node on an ellipse.
QHash<QString, QPointF> searchHitPositions(const QList<DodorMapNode> &nodes);
// The centre at the origin and every ring member on one ellipse around it.
QHash<QString, QPointF> ellipsePositions(const Constellation &constellation);

} // namespace quorvel
