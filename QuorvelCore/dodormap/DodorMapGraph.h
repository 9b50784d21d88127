#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

struct DocumentFilter;
struct DodorMapTuning;
struct FocusedBoard;
struct HomeBoard;
struct ProjectBridge;
struct ProjectLink;
struct SearchHitDocument;
struct ThemeAreaBoard;
class DodorMapRelatedEdgesMemo;

// One node of the dodor map: a project (or the unfiled notes), a theme, a note or a task.
struct DodorMapNode
{
    struct Kind
    {
        enum class Case { project, theme, document, task };
        Case kind = Case::project;
        QString parentId; // empty for a project

        static Kind project() { return {}; }
        static Kind theme(QString parent) { return {Case::theme, std::move(parent)}; }
        static Kind document(QString parent) { return {Case::document, std::move(parent)}; }
        static Kind task(QString parent) { return {Case::task, std::move(parent)}; }

        friend bool operator==(const Kind &, const Kind &) = default;
    };

    QString id;
    Kind kind;
    QString label;
    std::optional<QString> emoji;
    std::optional<QString> colorHex;
    qint64 entryCount = 0;
    qint64 openTaskCount = 0;
    qint64 overdueTaskCount = 0;
    std::optional<QDateTime> lastActivity;
    bool isUnfiled = false;
    double displayRadius = 0;
    std::optional<QString> sourceType;
    std::optional<QString> snippet;
    std::optional<QDateTime> timestamp;
    std::optional<QString> projectId;
    std::optional<int> searchRank;
    bool isOverdue = false;
    std::optional<QString> priority;

    bool isProject() const { return kind.kind == Kind::Case::project; }
    bool isTheme() const { return kind.kind == Kind::Case::theme; }
    bool isDocument() const { return kind.kind == Kind::Case::document; }
    bool isTask() const { return kind.kind == Kind::Case::task; }
    bool isSearchHit() const { return searchRank.has_value(); }
    std::optional<QString> parentId() const;
    // Whether the node belongs to what the camera frames around the centre: everything without a centre;
    // the centre, its children, and for a project centre every node of that project.
    static bool isInCenterScope(const DodorMapNode &node, const std::optional<DodorMapNode> &center);

    friend bool operator==(const DodorMapNode &, const DodorMapNode &) = default;
};

size_t qHash(const DodorMapNode::Kind &kind, size_t seed = 0) noexcept;
size_t qHash(const DodorMapNode &node, size_t seed = 0) noexcept;

// One edge of the dodor map.
struct DodorMapEdge
{
    struct Kind
    {
        enum class Case { parent, related, semantic };
        Case kind = Case::parent;
        // related: the project link's cosine when there is one; semantic: the notes' cosine.
        std::optional<double> cosine;
        QStringList sharedAreaNames; // related
        qint64 linkCount = 0;        // related
        QStringList sharedTags;      // semantic

        static Kind parent() { return {}; }
        static Kind related(std::optional<double> cosine, QStringList sharedAreaNames, qint64 linkCount)
        {
            return {Case::related, cosine, std::move(sharedAreaNames), linkCount, {}};
        }
        static Kind semantic(double cosine, QStringList sharedTags)
        {
            return {Case::semantic, cosine, {}, 0, std::move(sharedTags)};
        }

        friend bool operator==(const Kind &, const Kind &) = default;
    };

    QString sourceId;
    QString targetId;
    Kind kind;
    double strength = 0;
    bool isOneSided = false;

    // "<source>→<target>" (U+2192, no spaces).
    QString id() const;
    bool involves(const QString &nodeId) const { return sourceId == nodeId || targetId == nodeId; }
    // The target when the source is `nodeId`, else the source (also for an edge not touching it).
    const QString &otherEnd(const QString &nodeId) const { return sourceId == nodeId ? targetId : sourceId; }
    bool isRelated() const { return kind.kind == Kind::Case::related; }

    friend bool operator==(const DodorMapEdge &, const DodorMapEdge &) = default;
};

size_t qHash(const DodorMapEdge::Kind &kind, size_t seed = 0) noexcept;
size_t qHash(const DodorMapEdge &edge, size_t seed = 0) noexcept;

// The whole map: nodes and edges in the order the builder made them.
struct DodorMapGraph
{
    // An unordered pair of ids kept with the one that is not after the other (plain string order) first.
    struct PairKey
    {
        QString a;
        QString b;

        // Plain string order: code points after canonical composition.
        static PairKey of(const QString &x, const QString &y);

        friend bool operator==(const PairKey &, const PairKey &) = default;
    };

    QList<DodorMapNode> nodes;
    QList<DodorMapEdge> edges;

    static const DodorMapGraph &empty();

    // The map of projects, their themes, the opened board's notes and the search hits, with the parent,
    // semantic and related edges between them. Pure; the same inputs give the same node and edge order.
    // `areas` and `bridges` are absent until loaded (an empty bridge list is not the same as none). A
    // caller that rebuilds often keeps the related edges in `related` between builds.
    static DodorMapGraph build(const HomeBoard &home, const std::optional<ThemeAreaBoard> &areas,
                               const QList<ProjectLink> &links, const std::optional<QList<ProjectBridge>> &bridges,
                               const std::optional<FocusedBoard> &focused, const QList<SearchHitDocument> &searchHits,
                               const DocumentFilter &filter, const QDateTime &now, const DodorMapTuning &tuning,
                               DodorMapRelatedEdgesMemo *related = nullptr);

    QSet<QString> neighborIds(const QString &nodeId) const;
    // The related edges touching the id, strongest first; equal strengths keep their order.
    QList<DodorMapEdge> relatedEdges(const QString &nodeId) const;
    // Document nodes of that project, in node order.
    QList<DodorMapNode> documentNodes(const QString &projectId) const;

    friend bool operator==(const DodorMapGraph &, const DodorMapGraph &) = default;
};

size_t qHash(const DodorMapGraph::PairKey &key, size_t seed = 0) noexcept;
size_t qHash(const DodorMapGraph &graph, size_t seed = 0) noexcept;

// The first node with exactly this id (no case folding), or none.
std::optional<DodorMapNode> firstDodorMapNodeWithId(const QList<DodorMapNode> &nodes, const QString &id);

} // namespace quorvel
