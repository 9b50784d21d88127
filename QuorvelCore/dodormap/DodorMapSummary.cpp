#include "dodormap/DodorMapSummary.h"

#include "boards/HomeBoard.h"
#include "dodormap/DocumentFilter.h"
#include "dodormap/DodorMapNetwork.h"
#include "notes/EntrySourceType.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

namespace quorvel {

QString DodorMapSummary::sourceKey(const std::optional<QString> &sourceType)
{
    if (sourceType && parseEntrySourceType(*sourceType))
        return *sourceType;
    return QStringLiteral("other");
}

namespace {

bool summaryRecordInScope(const DodorMapNode &record, const std::optional<DodorMapNode> &centre)
{
    if (!centre)
        return true;
    switch (centre->kind.kind) {
    case DodorMapNode::Kind::Case::theme:
        return record.kind.parentId == centre->id;
    case DodorMapNode::Kind::Case::project:
        return record.projectId && *record.projectId == centre->id;
    case DodorMapNode::Kind::Case::document:
    case DodorMapNode::Kind::Case::task:
        return record.id == centre->id;
    }
    return false;
}

bool summaryAllHomeProjectsLoaded(const HomeBoard &home, const QSet<QString> &loaded)
{
    for (const HomeBoardProject &row : home.projectsWithUnfiled()) {
        if (!loaded.contains(row.id()))
            return false;
    }
    return true;
}

} // namespace

DodorMapSummary DodorMapSummary::make(const DodorMapNetwork &network, const std::optional<HomeBoard> &home,
                                      const std::optional<QString> &centerId, const DocumentFilter &filter)
{
    const QList<DodorMapNode> &nodes = network.graph.nodes;
    std::optional<DodorMapNode> centre;
    if (centerId)
        centre = firstDodorMapNodeWithId(nodes, *centerId);

    // Each record id, and whether a record of that id is in scope: one table, sized once, for thousands of
    // records and their links.
    QHash<QString, bool> recordInScope;
    recordInScope.reserve(nodes.size());
    DodorMapSummary summary;
    qint64 loadedOpenActions = 0;
    for (const DodorMapNode &node : nodes) {
        if (!node.isDocument())
            continue;
        bool &inScope = recordInScope[node.id];
        if (!summaryRecordInScope(node, centre))
            continue;
        inScope = true;
        loadedOpenActions += node.openTaskCount;
        summary.sourceCounts[sourceKey(node.sourceType)] += 1;
        ++summary.loadedRecordCount;
    }

    const bool centreIsRecord = centre && centre->isDocument();
    for (const DodorMapEdge &edge : network.graph.edges) {
        if (edge.kind.kind != DodorMapEdge::Kind::Case::semantic)
            continue;
        const auto source = recordInScope.constFind(edge.sourceId);
        const auto target = recordInScope.constFind(edge.targetId);
        if (source == recordInScope.cend() || target == recordInScope.cend())
            continue;
        const bool counts = centreIsRecord ? edge.involves(centre->id) : *source && *target;
        if (counts)
            ++summary.connectionCount;
    }

    qint64 knownRecords = summary.loadedRecordCount;
    qint64 knownOpenActions = loadedOpenActions;
    if (!filter.isActive() && home) {
        if (!centre) {
            knownRecords = home->totals.noteCount;
            knownOpenActions = home->totals.openTaskCount;
            summary.hasKnownTotals = true;
        } else if (centre->isProject()) {
            for (const HomeBoardProject &row : home->projectsWithUnfiled()) {
                if (row.id() != centre->id)
                    continue;
                knownRecords = row.entryCount;
                knownOpenActions = row.openTaskCount;
                summary.hasKnownTotals = true;
                break;
            }
        }
    }

    if (centre && centre->isProject())
        summary.isComplete = network.loadedProjectIDs.contains(centre->id);
    else if (centre && (centre->isTheme() || centre->isTask()))
        summary.isComplete = network.loadedProjectIDs.contains(centre->kind.parentId);
    else
        summary.isComplete = home && summaryAllHomeProjectsLoaded(*home, network.loadedProjectIDs);

    summary.recordCount = summary.isComplete ? summary.loadedRecordCount : knownRecords;
    summary.openActionCount = knownOpenActions;
    return summary;
}

} // namespace quorvel
