#pragma once

#include "dodormap/DodorMapGraph.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <memory>

namespace quorvel {

struct DodorNetworkGraphTables;

// What the canvas engine holds of one graph (its node index, neighbours, drift phases and the renderer's
// tables), made off the UI thread for a graph the engine takes next: for thousands of nodes that is more
// than a frame's work.
struct DodorMapEngineGraph
{
    DodorMapGraph graph;
    QHash<QString, DodorMapNode> nodeIndex;
    QHash<QString, QSet<QString>> adjacency;
    QHash<QString, double> phases;
    std::shared_ptr<const DodorNetworkGraphTables> tables;

    // What `DodorMapCanvasEngine::setGraph(graph)` leaves in an engine, with the tables of its first frame.
    static DodorMapEngineGraph make(const DodorMapGraph &graph);
    // Whether this is made of these very lists (shared, not merely equal).
    bool isOf(const DodorMapGraph &other) const;
};

} // namespace quorvel
