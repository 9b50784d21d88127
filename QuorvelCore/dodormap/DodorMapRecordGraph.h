#pragma once

#include "boards/EntryCard.h"
#include "dodormap/DodorEntryLink.h"
#include "dodormap/DodorMapGraph.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QString>

namespace quorvel {

struct DocumentFilter;
struct DodorMapNetwork;

// The graph the canvas draws: the whole-dodor network plus the search hits and fetched note cards it
// does not hold, each under its theme (or its project's bucket), with the note links between them.
namespace DodorMapRecordGraph {

// A card as a record node; its colour is that of the project node of `network`, when there is one.
DodorMapNode recordNode(const EntryCard &card, const DodorMapGraph &network);

// `overview` lends its search hits; cards go in id order; both only when they pass the filter.
DodorMapGraph build(const DodorMapNetwork &network, const DodorMapGraph &overview,
                    const QHash<QString, EntryCard> &cards, const DocumentFilter &filter,
                    const QList<DodorEntryLink> &links, const QDateTime &now);

// The network's positions, and for every other node a stable place 45 to 110 away from its parent (or
// its project, or the origin).
QHash<QString, QPointF> positions(const DodorMapNetwork &network, const DodorMapGraph &recordGraph);

} // namespace DodorMapRecordGraph

} // namespace quorvel
