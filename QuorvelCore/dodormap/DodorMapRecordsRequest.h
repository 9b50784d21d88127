#pragma once

#include "boards/EntryCard.h"
#include "boards/HomeBoard.h"
#include "boards/ProjectBoard.h"
#include "dodormap/DocumentFilter.h"
#include "dodormap/DodorEntryLink.h"
#include "dodormap/DodorMapEngineGraph.h"
#include "dodormap/DodorMapGraph.h"
#include "dodormap/DodorMapNetwork.h"
#include "dodormap/DodorMapSummary.h"
#include "dodormap/DodorMapSummaryIndex.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace quorvel {

// What the map derives from a newly laid-out network: the record graph the canvas draws, its canvas
// positions, the canvas engine's state of it, where each network node id first appears, and the summary of
// the centre.
struct DodorMapRecords
{
    DodorMapGraph graph;
    QHash<QString, QPointF> positions;
    QHash<QString, qsizetype> networkIndex;
    DodorMapSummary summary;
    // What later summaries of this network read.
    std::shared_ptr<const DodorMapSummaryIndex> summaryIndex;
    std::shared_ptr<const DodorMapEngineGraph> engine;
    // Of the request's boards, when it had them.
    std::optional<QHash<QString, ProjectBoard>> exclusiveBoards;
};

// Copies (implicitly shared, so cheap to take) of what the records are made of, so a worker can make them
// while the UI thread draws the former ones.
struct DodorMapRecordsRequest
{
    DodorMapNetwork network;
    // Lends its search hits.
    DodorMapGraph overview;
    QHash<QString, EntryCard> cards;
    DocumentFilter filter;
    QList<DodorEntryLink> links;
    QDateTime now;
    std::optional<HomeBoard> home;
    // The summary's centre; one the network lacks gets the whole network's counts, which the model drops.
    std::optional<QString> centerId;
    // The network's boards, whose exclusive boards (what the exploration reads) are made too; none: not made.
    std::optional<QHash<QString, ProjectBoard>> boards;

    DodorMapRecords build() const;
};

// Where each id first appears in a list of nodes.
QHash<QString, qsizetype> dodorMapFirstIndex(const QList<DodorMapNode> &nodes);

} // namespace quorvel
