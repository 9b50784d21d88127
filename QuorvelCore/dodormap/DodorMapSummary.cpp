/*
 * Counts what the summary card shows for one scope. The index supplies the network's records and
 * links as small numbers: a first pass over the records marks the ids in scope and adds up the
 * loaded counts, and a second pass over the links reads those marks. Home board totals then
 * replace the loaded counts where they apply, and completeness is settled last because it decides
 * which record count is reported. The index must come from the same network, since its positions
 * are used to read that network's nodes.
 */
#include "dodormap/DodorMapSummary.h"

#include "boards/HomeBoard.h"
#include "dodormap/DocumentFilter.h"
#include "dodormap/DodorMapNetwork.h"
#include "dodormap/DodorMapSummaryIndex.h"
#include "notes/EntrySourceType.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <vector>

namespace quorvel {

QString DodorMapSummary::sourceKey(const std::optional<QString> &sourceType)
{
    // The parse only tests the text; the key is the text as given, so a missing or unrecognised
    // type falls to "other".
    if (sourceType && parseEntrySourceType(*sourceType))
        return *sourceType;
    return QStringLiteral("other");
}

namespace {

// A record without a project matches no project centre. A document or task centre matches by id
// alone, so a task centre has a record in scope only if one shares its id.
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

// One row that is not loaded makes this false; a board with no rows counts as fully loaded.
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
    return make(network, DodorMapSummaryIndex::make(network), home, centerId, filter);
}

DodorMapSummary DodorMapSummary::make(const DodorMapNetwork &network, const DodorMapSummaryIndex &index,
                                      const std::optional<HomeBoard> &home, const std::optional<QString> &centerId,
                                      const DocumentFilter &filter)
{
    const QList<DodorMapNode> &nodes = network.graph.nodes;
    std::optional<DodorMapNode> centre;
    if (centerId)
        centre = firstDodorMapNodeWithId(nodes, *centerId);

    // Whether a record of each id is in scope, and the records per source key, by number.
    std::vector<char> inScope(size_t(index.idNumbers.size()), 0);
    std::vector<qint64> perSource(size_t(index.sourceKeys.size()), 0);
    DodorMapSummary summary;
    qint64 loadedOpenActions = 0;
    for (const DodorMapSummaryIndex::Record &record : index.records) {
        const DodorMapNode &node = nodes.at(record.node);
        if (!summaryRecordInScope(node, centre))
            continue;
        // Records sharing an id share this mark, yet each of them still adds to the counts below.
        inScope[size_t(record.id)] = 1;
        loadedOpenActions += node.openTaskCount;
        ++perSource[size_t(record.source)];
        ++summary.loadedRecordCount;
    }
    for (qsizetype key = 0; key < index.sourceKeys.size(); ++key) {
        if (perSource[size_t(key)] > 0)
            summary.sourceCounts.insert(index.sourceKeys.at(key), perSource[size_t(key)]);
    }

    const bool centreIsRecord = centre && centre->isDocument();
    // Id numbers start at 0, so -1 matches no link.
    const int centreNumber = centreIsRecord ? index.idNumbers.value(centre->id, -1) : -1;
    for (const auto &[source, target] : index.links) {
        // A record centre counts each link touching it, though the other end is out of scope;
        // other scopes need both ends inside. With links 0-1 and 1-2 and records 0 and 1 in scope,
        // a theme counts one, while record 1 as centre counts two.
        const bool counts = centreIsRecord ? source == centreNumber || target == centreNumber
                                           : inScope[size_t(source)] && inScope[size_t(target)];
        if (counts)
            ++summary.connectionCount;
    }

    qint64 knownRecords = summary.loadedRecordCount;
    qint64 knownOpenActions = loadedOpenActions;
    // The loaded counts stand, and hasKnownTotals stays false, for a theme, record or task centre
    // and for a project that has no row on the home board.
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

    // A record centre takes the last branch like the whole network: it is complete only once the
    // home board is there and its projects are all loaded.
    if (centre && centre->isProject())
        summary.isComplete = network.loadedProjectIDs.contains(centre->id);
    else if (centre && (centre->isTheme() || centre->isTask()))
        summary.isComplete = network.loadedProjectIDs.contains(centre->kind.parentId);
    else
        summary.isComplete = home && summaryAllHomeProjectsLoaded(*home, network.loadedProjectIDs);

    // With 40 notes on the home board and 25 loaded, 40 is reported while loading; once complete,
    // the loaded count wins even if it is 38. Open actions keep the home total in both cases.
    summary.recordCount = summary.isComplete ? summary.loadedRecordCount : knownRecords;
    summary.openActionCount = knownOpenActions;
    return summary;
}

} // namespace quorvel
