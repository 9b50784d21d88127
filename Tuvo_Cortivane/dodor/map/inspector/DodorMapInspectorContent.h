#pragma once

#include "dodormap/DodorMapExploration.h"
#include "dodormap/DodorMapGraph.h"
#include "support/Color.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <optional>

namespace quorvel {

// What the map inspector shows for one exploration: the centre's header, the listed nodes with their
// detail lines, the category pairs, the open tasks and the other projects. Pure: the model is read only
// through the lookups handed in.
struct DodorMapInspectorContent
{
    enum class CenterKind { none, project, category, record, task };

    // What the content reads of the map's model.
    struct Lookup
    {
        std::function<std::optional<DodorMapNode>(const QString &)> node;
        std::function<bool(const QString &)> canCenter;
        std::optional<QString> statusMessage;
        bool hydrationFailed = false;
        ColorAppearance appearance = ColorAppearance::light;
    };

    // An item row or another project's row.
    struct NodeRow
    {
        QString id;
        QString label;
        QString detail;
        QString symbol;
        Color iconColor;
        bool isProject = false;
        bool canExplore = false;
        bool showsOpen = false;
        QString frameKey;
        QString probeId;

        QVariantMap toVariant() const;
    };

    struct PairRow
    {
        QString edgeId;
        QString sourceId;
        QString sourceLabel;
        QString targetId;
        QString targetLabel;
        // The related record pairs, for a project-to-project edge only.
        std::optional<qint64> count;

        QString frameKey() const { return QStringLiteral("pair:") + edgeId; }
        QVariantMap toVariant() const;
    };

    struct TaskRow
    {
        QString id;
        QString title;
        std::optional<QString> entryId;
        QString probeId;

        // Only tasks with a record report a frame.
        QString frameKey() const { return entryId ? QStringLiteral("task:") + id : QString(); }
        QVariantMap toVariant() const;
    };

    CenterKind centerKind = CenterKind::none;
    QString centerId;
    QString centerProjectID;
    QString title;
    QString topLabel;
    QString topSymbol;
    // Record centre: its source label. Other centres: "<n> records" and, for a project, "<m> categories".
    QString sourceLabel;
    QString recordCountText;
    QString categoryCountText;
    bool showsOpenRecord = false;
    bool showsOpenProject = false;
    QString statusMessage;
    QString snippet;
    QString listTitle;
    qsizetype itemCount = 0;
    QString emptyText;
    QList<NodeRow> items;
    bool showsBetween = false;
    QList<PairRow> pairs;
    QString tasksTitle;
    QList<TaskRow> tasks;
    bool showsIncludeSwitch = false;
    QString includeTitle;
    QString othersTitle;
    QList<NodeRow> others;
    bool showsOthers = false;
    bool showsRetry = false;

    static inline const QString unfiledKey = QStringLiteral("unfiled");
    static inline const QString retryText = QStringLiteral("Some records couldn’t load. Retry");

    static DodorMapInspectorContent make(const DodorMapExploration &exploration, const Lookup &lookup);

    // The project the centre belongs to: a project's own id, a category's parent, a record's or task's
    // project, or "unfiled".
    static QString centerProjectIDOf(const DodorMapNode &center);
    static CenterKind kindOf(const DodorMapNode &node);
    static QString sourceLabelOf(const DodorMapNode &node);
    static QString sourceSymbolOf(const DodorMapNode &node);
    // The map's disc colour rule: unfiled, else the node's own colour, else the brand pink.
    static Color iconColor(const DodorMapNode &node, ColorAppearance appearance);
    static bool edgeTouches(const DodorMapEdge &edge, const DodorMapNode &node);
    static QString relationDescription(const DodorMapEdge &edge);
    static QString recordDetail(const DodorMapNode &node, const DodorMapNode &center,
                                const QList<DodorMapEdge> &relationships, const Lookup &lookup);
};

} // namespace quorvel
