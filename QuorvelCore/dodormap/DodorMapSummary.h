#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

struct DocumentFilter;
struct DodorMapNetwork;
struct DodorMapSummaryIndex;
struct HomeBoard;

// The counts of the map's summary card: records, note-to-note connections and open actions in scope,
// the records per source, and whether the numbers are final or lower bounds while projects still load.
struct DodorMapSummary
{
    qint64 recordCount = 0;
    qint64 loadedRecordCount = 0;
    qint64 connectionCount = 0;
    qint64 openActionCount = 0;
    // Source raw value (or "other") → records; keys without a record are absent.
    QHash<QString, qint64> sourceCounts;
    bool isComplete = false;
    bool hasKnownTotals = false;

    // The scope is the centre (a project, theme, record or task) or, without one or for an unknown id,
    // the whole network. Totals come from the home board only while no filter is set.
    static DodorMapSummary make(const DodorMapNetwork &network, const std::optional<HomeBoard> &home,
                                const std::optional<QString> &centerId, const DocumentFilter &filter);
    // The same over the network's index, made once for it: what each new centre needs is then quick.
    static DodorMapSummary make(const DodorMapNetwork &network, const DodorMapSummaryIndex &index,
                                const std::optional<HomeBoard> &home, const std::optional<QString> &centerId,
                                const DocumentFilter &filter);
    // The key a record's source counts under: one of the six raw values exactly, else "other".
    static QString sourceKey(const std::optional<QString> &sourceType);

    friend bool operator==(const DodorMapSummary &, const DodorMapSummary &) = default;
};

} // namespace quorvel
