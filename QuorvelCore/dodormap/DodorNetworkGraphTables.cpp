/*
 * Flattens a graph into tables read by position. The node pass comes first, because the edge pass
 * turns end ids into slot numbers and reads the project keys stored there. The tables keep their
 * own shared copies of the graph and the node index, and both the slots' pointers and the check in
 * isFor rely on those copies staying unmodified.
 */
#include "dodormap/DodorNetworkGraphTables.h"

#include "dodormap/DodorMapCanvasEngine.h"
#include "support/StableHash.h"

#include <algorithm>

namespace quorvel {

DodorNetworkGraphTables DodorNetworkGraphTables::build(const DodorMapGraph &graph, const DodorMapCanvasEngine &engine,
                                                       quint64 generation)
{
    return build(graph, engine.nodeIndex, engine.phases, generation);
}

DodorNetworkGraphTables DodorNetworkGraphTables::build(const DodorMapGraph &graph,
                                                       const QHash<QString, DodorMapNode> &index,
                                                       const QHash<QString, double> &phases, quint64 generation)
{
    DodorNetworkGraphTables tables;
    tables.graph = graph;
    tables.generation = generation;
    tables.index = index;

    const qsizetype nodeCount = graph.nodes.size();
    tables.slotOf.reserve(nodeCount);
    tables.slots.reserve(size_t(nodeCount));
    tables.nodeSlot.reserve(size_t(nodeCount));
    // Colours are read from a handful of hex texts.
    QHash<QString, Color> parsed;
    for (const DodorMapNode &node : graph.nodes) {
        auto known = tables.slotOf.constFind(node.id);
        if (known == tables.slotOf.cend()) {
            known = tables.slotOf.insert(node.id, int(tables.slots.size()));
            Slot slot;
            slot.id = node.id;
            if (const auto indexed = tables.index.constFind(node.id); indexed != tables.index.cend()) {
                // Points into the storage of tables.index, so changing that hash after this would
                // leave the pointer dangling.
                slot.indexed = &*indexed;
                slot.projectKey = dodorNodeProjectKey(*indexed);
                if (indexed->isProject())
                    slot.amplitude = 1.2;
            }
            slot.hash = StableHash::fraction(node.id);
            slot.phase = phases.value(node.id, 0.0);
            tables.slots.push_back(std::move(slot));
        }
        Slot &slot = tables.slots[size_t(*known)];
        // Runs for repeated ids too, while the fields above come from the first appearance. The
        // reset keeps a later node that is unfiled or has no hex from inheriting an earlier node's
        // colour.
        slot.unfiled = node.isUnfiled;
        slot.parsed.reset();
        if (!node.isUnfiled && node.colorHex) {
            auto colour = parsed.constFind(*node.colorHex);
            if (colour == parsed.cend())
                colour = parsed.insert(*node.colorHex, Color::fromHex(*node.colorHex));
            slot.parsed = *colour;
        }
        tables.nodeSlot.push_back(*known);
    }

    tables.edges.reserve(size_t(graph.edges.size()));
    for (const DodorMapEdge &edge : graph.edges) {
        Edge entry;
        // An end without a node gets -1, and the entry is kept so that positions still match the
        // graph's edges.
        entry.source = tables.slot(edge.sourceId);
        entry.target = tables.slot(edge.targetId);
        entry.r = StableHash::fraction(edge.id());
        const DodorMapNode *source = entry.source >= 0 ? tables.slots[size_t(entry.source)].indexed : nullptr;
        const DodorMapNode *target = entry.target >= 0 ? tables.slots[size_t(entry.target)].indexed : nullptr;
        // Two ends that both lack a project compare equal and count as within one. If either end
        // is not in the index, the default true stays.
        if (source && target)
            entry.withinProject = tables.slots[size_t(entry.source)].projectKey
                                  == tables.slots[size_t(entry.target)].projectKey;
        entry.fromTheme = edge.kind.kind == DodorMapEdge::Kind::Case::parent && source && source->isTheme();
        tables.edges.push_back(entry);
    }

    tables.byId.resize(size_t(nodeCount));
    for (qsizetype i = 0; i < nodeCount; ++i)
        tables.byId[size_t(i)] = int(i);
    // Stable, so repeated ids keep graph order: ids b, a, a give 1, 2, 0.
    std::stable_sort(tables.byId.begin(), tables.byId.end(),
                     [&](int a, int b) { return graph.nodes.at(a).id < graph.nodes.at(b).id; });
    return tables;
}

bool DodorNetworkGraphTables::isFor(const DodorMapGraph &other, quint64 currentGeneration) const
{
    // Comparing addresses avoids walking the lists. Holding a copy makes a writer detach to new
    // storage and keeps the old address from being reused, so a changed list cannot pass as this
    // one. An equal list built separately does not match either.
    return generation == currentGeneration && graph.nodes.size() == other.nodes.size()
           && graph.edges.size() == other.edges.size() && graph.nodes.constData() == other.nodes.constData()
           && graph.edges.constData() == other.edges.constData();
}

} // namespace quorvel
