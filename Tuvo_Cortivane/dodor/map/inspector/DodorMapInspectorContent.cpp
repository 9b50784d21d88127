/*
 * Builds what the map inspector shows for one centred node: titles, counts, flags and lists of
 * rows. The make method finds the centre, sorts it into a kind, and lets that kind choose the
 * wording and the optional sections. Small helpers word each neighbour and edge, while the lookup
 * resolves ids to nodes and tells which of them can be centred. Rows are plain values, and their
 * toVariant methods flatten them into maps keyed by string. Without a centre the result keeps its
 * default values.
 */
#include "DodorMapInspectorContent.h"

#include "Palette.h"

#include "dodormap/DodorNetworkPalette.h"
#include "notes/EntrySourceType.h"
#include "support/UuidText.h"

#include <algorithm>

namespace quorvel {

namespace {

const QString placeSeparator = QStringLiteral(" · ");

// "1 record", "2 records".
QString countText(qint64 count, const QString &singular, const QString &plural)
{
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? singular : plural);
}

QString nodeSymbol(const DodorMapNode &node)
{
    // Projects and themes have fixed symbols; whatever is left is treated as a record and takes
    // the symbol of its source type.
    if (node.isProject())
        return QStringLiteral("folder.fill");
    if (node.isTheme())
        return QStringLiteral("circle.grid.2x2.fill");
    return DodorMapInspectorContent::sourceSymbolOf(node);
}

QString labelOr(const std::optional<DodorMapNode> &node, const QString &fallback)
{
    return node ? node->label : fallback;
}

} // namespace

QVariantMap DodorMapInspectorContent::NodeRow::toVariant() const
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("label"), label},
            {QStringLiteral("detail"), detail},
            {QStringLiteral("symbol"), symbol},
            {QStringLiteral("iconColor"), Palette::toQColor(iconColor)},
            {QStringLiteral("isProject"), isProject},
            {QStringLiteral("canExplore"), canExplore},
            {QStringLiteral("showsOpen"), showsOpen},
            {QStringLiteral("openHelp"), isProject ? QStringLiteral("Open project") : QStringLiteral("Open record")},
            {QStringLiteral("openLabel"), QStringLiteral("Open ") + label},
            {QStringLiteral("exploreHelp"), QStringLiteral("Explore ") + label},
            {QStringLiteral("frameKey"), frameKey},
            {QStringLiteral("probeId"), probeId}};
}

QVariantMap DodorMapInspectorContent::PairRow::toVariant() const
{
    // A missing count becomes an empty text while a count of zero becomes "0", so the two stay
    // distinct for the reader of the map.
    return {{QStringLiteral("edgeId"), edgeId},
            {QStringLiteral("sourceId"), sourceId},
            {QStringLiteral("sourceLabel"), sourceLabel},
            {QStringLiteral("targetId"), targetId},
            {QStringLiteral("targetLabel"), targetLabel},
            {QStringLiteral("countText"), count ? QString::number(*count) : QString()},
            {QStringLiteral("frameKey"), frameKey()}};
}

QVariantMap DodorMapInspectorContent::TaskRow::toVariant() const
{
    // A missing entryId is flattened to an empty string here, so hasRecord is what tells a
    // standalone task from one with a record.
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("entryId"), entryId.value_or(QString())},
            {QStringLiteral("hasRecord"), entryId.has_value()},
            {QStringLiteral("help"), entryId ? QStringLiteral("Open the record this task came from")
                                             : QStringLiteral("A standalone task, not part of a record")},
            {QStringLiteral("frameKey"), frameKey()},
            {QStringLiteral("probeId"), probeId}};
}

DodorMapInspectorContent::CenterKind DodorMapInspectorContent::kindOf(const DodorMapNode &node)
{
    switch (node.kind.kind) {
    case DodorMapNode::Kind::Case::project:
        return CenterKind::project;
    case DodorMapNode::Kind::Case::theme:
        return CenterKind::category;
    case DodorMapNode::Kind::Case::document:
        return CenterKind::record;
    case DodorMapNode::Kind::Case::task:
        return CenterKind::task;
    }
    // A value outside the four cases leaves the switch and counts as none.
    return CenterKind::none;
}

// A project answers with its own id and a category with its parent's. The other kinds use their
// projectId, or unfiledKey when they have none, so the result is usable as a lookup key for an
// unfiled record too.
QString DodorMapInspectorContent::centerProjectIDOf(const DodorMapNode &center)
{
    switch (kindOf(center)) {
    case CenterKind::project:
        return center.id;
    case CenterKind::category:
        return center.kind.parentId;
    case CenterKind::record:
    case CenterKind::task:
    case CenterKind::none:
        break;
    }
    return center.projectId.value_or(unfiledKey);
}

QString DodorMapInspectorContent::sourceLabelOf(const DodorMapNode &node)
{
    // A node without a source type and one whose type text does not parse both end as nullopt, and
    // so share the general label.
    const auto type = node.sourceType ? parseEntrySourceType(*node.sourceType) : std::nullopt;
    return type ? label(*type) : QStringLiteral("Record");
}

QString DodorMapInspectorContent::sourceSymbolOf(const DodorMapNode &node)
{
    const auto type = node.sourceType ? parseEntrySourceType(*node.sourceType) : std::nullopt;
    return type ? symbolName(*type) : QStringLiteral("doc.text");
}

Color DodorMapInspectorContent::iconColor(const DodorMapNode &node, ColorAppearance appearance)
{
    // The unfiled test comes first, so such a node takes the palette's fill for the current
    // appearance even if it also has a colour of its own. Brand pink is left for nodes with
    // neither.
    if (node.isUnfiled)
        return DodorNetworkPalette::forColorScheme(appearance).unfiledFill;
    if (node.colorHex)
        return Color::fromHex(*node.colorHex);
    return Color::brandPink();
}

bool DodorMapInspectorContent::edgeTouches(const DodorMapEdge &edge, const DodorMapNode &node)
{
    // Either end counts, because the node may be stored as the source or the target of the edge.
    return edge.sourceId == node.id || edge.targetId == node.id;
}

QString DodorMapInspectorContent::relationDescription(const DodorMapEdge &edge)
{
    switch (edge.kind.kind) {
    case DodorMapEdge::Kind::Case::related:
        return countText(edge.kind.linkCount, QStringLiteral("related record pair"), QStringLiteral("related record pairs"));
    case DodorMapEdge::Kind::Case::semantic:
        // At most the first two shared tags are named: tags a, b and c give "a, b", and a single
        // tag stands alone.
        if (edge.kind.sharedTags.isEmpty())
            return QStringLiteral("Related by content");
        return edge.kind.sharedTags.mid(0, 2).join(QStringLiteral(", "));
    case DodorMapEdge::Kind::Case::parent:
        break;
    }
    return QStringLiteral("In this category");
}

// Words the second line of an item row in one of three forms. A theme gives its record count, as
// in "3 records". Around a document centre, a linked node gives its place and relation, as in
// "This project · Related by content". Otherwise the source label stands, followed by the number
// of edges touching the node.
QString DodorMapInspectorContent::recordDetail(const DodorMapNode &node, const DodorMapNode &center,
                                               const QList<DodorMapEdge> &relationships, const Lookup &lookup)
{
    if (node.isTheme())
        return countText(node.entryCount, QStringLiteral("record"), QStringLiteral("records"));
    if (center.isDocument()) {
        // The first edge that touches the node settles the text, so the order of the relationships
        // matters when several do. If none does, the code below runs with a count of zero and
        // returns the bare source label.
        for (const DodorMapEdge &edge : relationships) {
            if (!edgeTouches(edge, node))
                continue;
            const QString otherProject = QStringLiteral("Other project");
            QString place;
            // The missing project is ruled out first because the next test dereferences projectId.
            // A place the lookup cannot resolve reads "Other project".
            if (!node.projectId)
                place = labelOr(lookup.node(unfiledKey), otherProject);
            else if (*node.projectId == centerProjectIDOf(center))
                place = QStringLiteral("This project");
            else
                place = labelOr(lookup.node(*node.projectId), otherProject);
            return place + placeSeparator + relationDescription(edge);
        }
    }
    // With edges A-B, C-A and B-C, node A is touched by two, which appends "2 related" after the
    // separator; zero appends nothing.
    const auto touching = std::count_if(relationships.cbegin(), relationships.cend(),
                                        [&node](const DodorMapEdge &edge) { return edgeTouches(edge, node); });
    QString detail = sourceLabelOf(node);
    if (touching != 0)
        detail += placeSeparator + QString::number(touching) + QStringLiteral(" related");
    return detail;
}

DodorMapInspectorContent DodorMapInspectorContent::make(const DodorMapExploration &exploration, const Lookup &lookup)
{
    DodorMapInspectorContent content;
    // The reference to the centre taken below points into this local, so it must live until the
    // function returns.
    const std::optional<DodorMapNode> found = dodorMapNodeWithId(exploration);
    if (!found)
        return content;
    const DodorMapNode &center = *found;
    const CenterKind kind = kindOf(center);
    const bool isRecord = kind == CenterKind::record;
    content.centerKind = kind;
    content.centerId = center.id;
    content.centerProjectID = centerProjectIDOf(center);
    content.title = center.label;

    switch (kind) {
    case CenterKind::project:
        content.topLabel = QStringLiteral("Inside this project");
        content.topSymbol = QStringLiteral("circle.grid.2x2");
        content.listTitle = QStringLiteral("Categories");
        break;
    case CenterKind::category:
        content.topLabel = QStringLiteral("Inside this category");
        content.topSymbol = QStringLiteral("circle.grid.2x2");
        content.listTitle = QStringLiteral("Records");
        break;
    case CenterKind::record:
        content.topLabel = QStringLiteral("Record connections");
        content.topSymbol = QStringLiteral("point.3.connected.trianglepath.dotted");
        content.listTitle = QStringLiteral("Related records");
        break;
    // These kinds share the record's wording but not its symbol. As isRecord is false for them,
    // they also take the branch below that fills in the record count.
    case CenterKind::task:
    case CenterKind::none:
        content.topLabel = QStringLiteral("Record connections");
        content.topSymbol = QStringLiteral("circle.grid.2x2");
        content.listTitle = QStringLiteral("Related records");
        break;
    }

    // A record centre shows its source and the lookup's status message; other centres show counts
    // and perhaps a project page to open.
    if (isRecord) {
        content.sourceLabel = sourceLabelOf(center);
        content.showsOpenRecord = true;
        content.statusMessage = lookup.statusMessage.value_or(QString());
    } else {
        content.recordCountText = countText(exploration.recordCount, QStringLiteral("record"), QStringLiteral("records"));
        if (kind == CenterKind::project)
            content.categoryCountText = countText(exploration.items.size(), QStringLiteral("category"), QStringLiteral("categories"));
        // "unfiled" and other keys that are no project id have no page to open.
        content.showsOpenProject = parseUuidText(content.centerProjectID).has_value();
    }
    content.snippet = center.snippet.value_or(QString());

    // Item rows and other-project rows share one body; opening also needs the node to be explorable.
    const auto nodeRow = [&lookup](const DodorMapNode &node, QString detail, bool opens, QString probeId) {
        NodeRow row;
        row.id = node.id;
        row.label = node.label;
        row.detail = std::move(detail);
        row.symbol = nodeSymbol(node);
        row.iconColor = iconColor(node, lookup.appearance);
        row.isProject = node.isProject();
        row.canExplore = lookup.canCenter(node.id);
        row.showsOpen = opens && row.canExplore;
        row.frameKey = QStringLiteral("row:") + node.id;
        row.probeId = std::move(probeId);
        return row;
    };

    content.itemCount = exploration.items.size();
    if (exploration.items.isEmpty()) {
        content.emptyText = isRecord ? QStringLiteral("No related records in this project yet.")
                                     : QStringLiteral("No records match this view.");
    }
    // The loop goes by index because the first row gets the fixed probe id "item-row", while later
    // ones add their node id. Only documents may offer the open action here, so a theme row can be
    // explored at most.
    for (qsizetype i = 0; i < exploration.items.size(); ++i) {
        const DodorMapNode &node = exploration.items.at(i);
        content.items.append(nodeRow(node, recordDetail(node, center, exploration.relationships, lookup),
                                     node.isDocument(),
                                     i == 0 ? QStringLiteral("item-row") : QStringLiteral("item-row-") + node.id));
    }

    if (kind == CenterKind::project && !exploration.relationships.isEmpty()) {
        content.showsBetween = true;
        for (const DodorMapEdge &edge : exploration.relationships) {
            const std::optional<DodorMapNode> source = lookup.node(edge.sourceId);
            const std::optional<DodorMapNode> target = lookup.node(edge.targetId);
            // A pair needs the labels of both ends, so an edge with an unresolved end gives no
            // row.
            if (!source || !target)
                continue;
            // Only a related edge carries a link count; for other kinds the count stays empty and
            // toVariant writes no number.
            content.pairs.append(PairRow{.edgeId = edge.id(),
                                         .sourceId = source->id,
                                         .sourceLabel = source->label,
                                         .targetId = target->id,
                                         .targetLabel = target->label,
                                         .count = edge.isRelated() ? std::optional(edge.kind.linkCount) : std::nullopt});
        }
    }

    if (!exploration.tasks.isEmpty()) {
        content.tasksTitle = QStringLiteral("Open tasks (%1)").arg(exploration.tasks.size());
        bool recordTaskSeen = false;
        for (const BoardTask &task : exploration.tasks) {
            // The first task that has a record gets a probe id of its own. Tasks with no record,
            // record r1 and record r2 give "tasks-row", "task-with-record" and "tasks-row".
            TaskRow row{.id = task.id, .title = task.title, .entryId = task.entryId, .probeId = {}};
            row.probeId = task.entryId && !recordTaskSeen ? QStringLiteral("task-with-record")
                                                          : QStringLiteral("tasks-row");
            // Updated only after the probe id was chosen; set earlier, the flag would already be
            // true for the very task it should single out.
            recordTaskSeen = recordTaskSeen || task.entryId.has_value();
            content.tasks.append(row);
        }
    }

    // The switch appears for a record centre with at least one external record, and the count goes
    // into its title: 3 gives "Include other projects (3)".
    if (isRecord && exploration.externalRecordCount >= 1) {
        content.showsIncludeSwitch = true;
        content.includeTitle = QStringLiteral("Include other projects (%1)").arg(exploration.externalRecordCount);
    }

    if (!isRecord && !exploration.externalProjects.isEmpty()) {
        content.showsOthers = true;
        content.othersTitle = QStringLiteral("Other projects (%1)").arg(exploration.externalProjects.size());
        for (const DodorMapEdge &edge : exploration.externalProjects) {
            // The centre's project may be at either end of the edge, so the opposite end is the
            // one listed. The comparison uses centerProjectID rather than centerId, because under
            // a category centre that is the parent project.
            const QString otherId = edge.sourceId == content.centerProjectID ? edge.targetId : edge.sourceId;
            const std::optional<DodorMapNode> other = lookup.node(otherId);
            if (!other)
                continue;
            // Whether the row opens depends on the id being a UUID, which leaves out the unfiled
            // key. The nodeRow helper then also requires that the lookup can centre the node.
            content.others.append(nodeRow(*other, relationDescription(edge), parseUuidText(other->id).has_value(),
                                          QStringLiteral("others-row")));
        }
    }

    // Set for each kind of centre; the early return above leaves it at its default.
    content.showsRetry = lookup.hydrationFailed;
    return content;
}

} // namespace quorvel
