/*
 * Prepares an engine's per-graph state ahead of time by running setGraph on a throwaway engine and
 * moving the tables out, then building the draw tables from them.
 */
#include "dodormap/DodorMapEngineGraph.h"

#include "dodormap/DodorMapCanvasEngine.h"
#include "dodormap/DodorNetworkGraphTables.h"

namespace quorvel {

DodorMapEngineGraph DodorMapEngineGraph::make(const DodorMapGraph &graph)
{
    // A fresh engine runs the very steps the UI thread's would.
    DodorMapCanvasEngine engine;
    engine.setGraph(graph);
    DodorMapEngineGraph made;
    made.graph = engine.graph;
    made.nodeIndex = std::move(engine.nodeIndex);
    made.adjacency = std::move(engine.adjacency);
    made.phases = std::move(engine.phases);
    // Built after the moves, from the index that made keeps. Generation 0 stands until adoptGraph
    // stamps its own.
    made.tables = std::make_shared<const DodorNetworkGraphTables>(
        DodorNetworkGraphTables::build(made.graph, made.nodeIndex, made.phases, 0));
    return made;
}

// Compares sizes and data pointers, not elements, so its cost does not grow with the graph.
bool DodorMapEngineGraph::isOf(const DodorMapGraph &other) const
{
    return graph.nodes.size() == other.nodes.size() && graph.edges.size() == other.edges.size()
           && graph.nodes.constData() == other.nodes.constData() && graph.edges.constData() == other.edges.constData();
}

} // namespace quorvel
