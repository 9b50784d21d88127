#pragma once

#include "dodormap/DodorMapGraph.h"
#include "support/Color.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <optional>
#include <vector>

namespace quorvel {

class DodorMapCanvasEngine;

// What every frame of one graph needs of its nodes and edges, by position rather than by id: built once
// per graph (on its first frame) so a frame reads tables instead of hashing ids and edge names.
struct DodorNetworkGraphTables
{
    // One entry per distinct node id, in order of first appearance.
    struct Slot
    {
        QString id;
        const DodorMapNode *indexed = nullptr; // the engine's node of this id; none when it holds no such node
        std::optional<QString> projectKey;     // of the indexed node
        // The colour of the last node with this id (later ones win, as in a table by id).
        bool unfiled = false;
        std::optional<Color> parsed; // its hex colour, read once
        double hash = 0;             // hash fraction of the id
        double phase = 0;            // the engine's drift phase
        double amplitude = 3.4;      // the drift's reach
    };
    struct Edge
    {
        int source = -1;
        int target = -1;
        double r = 0; // hash fraction of the edge's id
        bool withinProject = true;
        bool fromTheme = false;
    };

    // What the tables were built from; the lists are shared, so a changed graph has other data.
    DodorMapGraph graph;
    quint64 generation = 0;
    QHash<QString, DodorMapNode> index; // the engine's node index, held so `Slot::indexed` stays valid

    QHash<QString, int> slotOf;
    std::vector<Slot> slots;
    std::vector<int> nodeSlot; // per graph node
    std::vector<Edge> edges;   // per graph edge
    std::vector<int> byId;     // graph nodes ordered by id, repeated ids in graph order

    static DodorNetworkGraphTables build(const DodorMapGraph &graph, const DodorMapCanvasEngine &engine,
                                         quint64 generation);
    // The same from an index and phases as the engine holds them for `graph`.
    static DodorNetworkGraphTables build(const DodorMapGraph &graph, const QHash<QString, DodorMapNode> &index,
                                         const QHash<QString, double> &phases, quint64 generation);
    bool isFor(const DodorMapGraph &other, quint64 currentGeneration) const;
    int slot(const QString &id) const { return slotOf.value(id, -1); }
};

// The project a node belongs to, for focus and edge looks; none for a note or task outside any project.
inline std::optional<QString> dodorNodeProjectKey(const DodorMapNode &node)
{
    switch (node.kind.kind) {
    case DodorMapNode::Kind::Case::project:
        return node.id;
    case DodorMapNode::Kind::Case::theme:
        return node.kind.parentId;
    case DodorMapNode::Kind::Case::document:
    case DodorMapNode::Kind::Case::task:
        return node.projectId;
    }
    return std::nullopt;
}

} // namespace quorvel
