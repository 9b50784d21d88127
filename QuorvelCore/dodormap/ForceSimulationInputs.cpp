/*
 * Builds the nodes and springs a simulation starts from out of a map graph. makeInputs() first
 * computes seed points, projects before the nodes that hang on them, then hands them to
 * makeNodes(), and finally lets makeSprings() turn edges into index pairs. The node list keeps the
 * graph's order, because the springs refer to nodes by their place in it. Directions come from
 * hashes of ids, so the same graph and tuning give the same start.
 */
#include "dodormap/ForceSimulation.h"

#include "support/StableHash.h"
#include "support/TextRules.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvel {

namespace {

// In radians, about 137.5 degrees; turning by it from rank to rank keeps projects from lining up
// on spokes.
constexpr double goldenAngle = 2.3999632297286535;
// XORed into a child's hash so that its direction is drawn apart from the bare hash that jitters a
// project's angle.
constexpr quint64 childDirectionMix = 0xcc623af8783354e7ULL;

// Index of the first node of each id: the same answers as firstDodorMapNodeWithId without a scan per lookup.
QHash<QString, qsizetype> firstIndexes(const QList<DodorMapNode> &nodes)
{
    QHash<QString, qsizetype> indexes;
    indexes.reserve(nodes.size());
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (!indexes.contains(nodes.at(i).id))
            indexes.insert(nodes.at(i).id, i);
    }
    return indexes;
}

} // namespace

ForceSimulation::Inputs ForceSimulation::makeInputs(const DodorMapGraph &graph, const SimTuning &tuning)
{
    // Projects on a golden-angle spiral, the largest at the origin.
    QList<const DodorMapNode *> projects;
    for (const DodorMapNode &node : graph.nodes) {
        if (node.isProject())
            projects.append(&node);
    }
    std::stable_sort(projects.begin(), projects.end(), [](const DodorMapNode *x, const DodorMapNode *y) {
        if (x->entryCount != y->entryCount)
            return x->entryCount > y->entryCount;
        return compareCanonical(x->id, y->id) < 0;
    });
    QHash<QString, QPointF> seeded;
    for (qsizetype rank = 0; rank < projects.size(); ++rank) {
        const DodorMapNode &project = *projects.at(rank);
        // With a growth of 100 and a base of 50, ranks 1 and 4 land 150 and 250 from the origin;
        // the square root packs later ranks closer in radius.
        const double radius = rank == 0 ? 0.0 : std::sqrt(double(rank)) * tuning.seedRadiusGrowth + tuning.seedBaseRadius;
        const double angle = double(rank) * goldenAngle
            + StableHash::millionths(StableHash::hash(project.id)) * tuning.seedAngleJitter;
        seeded.insert(project.id, QPointF(radius * std::cos(angle), radius * std::sin(angle)));
    }

    // Children on a ring around a parent seeded earlier in the pass; the others start at the origin.
    const QHash<QString, qsizetype> indexById = firstIndexes(graph.nodes);
    // One pass in graph order: a child whose parent is itself a child is placed when the parent
    // comes earlier in the list, and is left without a seed when it comes later.
    for (const DodorMapNode &node : graph.nodes) {
        if (node.isProject())
            continue;
        const auto parentPoint = seeded.constFind(node.kind.parentId);
        // makeNodes() puts a node without a seed at the origin; several of them there are parted
        // by the hashed directions in step().
        if (parentPoint == seeded.cend())
            continue;
        const auto parentIndex = indexById.constFind(node.kind.parentId);
        if (parentIndex == indexById.cend())
            continue;
        const DodorMapNode *parent = &graph.nodes.at(*parentIndex);
        const double theta =
            StableHash::millionths(StableHash::hash(node.id) ^ childDirectionMix) * 2 * std::numbers::pi;
        const double distance = parent->displayRadius + tuning.themeSeedRingPadding;
        seeded.insert(node.id, *parentPoint + QPointF(distance * std::cos(theta), distance * std::sin(theta)));
    }

    QHash<QString, qint64> childCounts;
    for (const DodorMapNode &node : graph.nodes) {
        if (!node.isProject())
            ++childCounts[node.kind.parentId];
    }

    // One node per graph node in graph order, so the graph's first index of an id is the node's index
    // (a repeated id is refused when the simulation is made).
    Inputs inputs;
    inputs.nodes = makeNodes(graph.nodes, tuning, seeded);
    inputs.springs = makeSprings(graph.edges, indexById, graph.nodes, tuning, childCounts);
    return inputs;
}

QList<SimNode> ForceSimulation::makeNodes(const QList<DodorMapNode> &graphNodes, const SimTuning &tuning,
                                          const QHash<QString, QPointF> &seededPositions)
{
    QList<SimNode> nodes;
    nodes.reserve(graphNodes.size());
    for (const DodorMapNode &graphNode : graphNodes) {
        // Fields not set below keep their defaults: no velocity, not pinned, on no ring.
        SimNode node;
        node.id = graphNode.id;
        node.position = seededPositions.value(graphNode.id, QPointF(0, 0));
        node.isProject = graphNode.isProject();
        switch (graphNode.kind.kind) {
        case DodorMapNode::Kind::Case::project:
            // With -100 as the base and -10 per entry, 9 entries give -100 + -10 * 3 = -130, so
            // the charge grows slower than the entry count.
            node.charge = tuning.chargeProject + tuning.projectChargePerEntry * std::sqrt(double(graphNode.entryCount));
            node.collisionRadius = graphNode.displayRadius + tuning.projectCollisionPadding;
            break;
        case DodorMapNode::Kind::Case::theme:
            node.charge = tuning.chargeTheme;
            node.collisionRadius = graphNode.displayRadius + tuning.themeCollisionPadding;
            break;
        case DodorMapNode::Kind::Case::document:
            node.charge = tuning.chargeDocument;
            node.collisionRadius = graphNode.displayRadius + tuning.themeCollisionPadding;
            break;
        case DodorMapNode::Kind::Case::task:
            node.charge = tuning.chargeTask;
            node.collisionRadius = graphNode.displayRadius + tuning.themeCollisionPadding;
            break;
        }
        nodes.append(std::move(node));
    }
    return nodes;
}

QList<SimSpring> ForceSimulation::makeSprings(const QList<DodorMapEdge> &graphEdges,
                                              const QHash<QString, qsizetype> &indexById,
                                              const QList<DodorMapNode> &graphNodes, const SimTuning &tuning,
                                              const QHash<QString, qint64> &childCounts)
{
    QList<SimSpring> springs;
    for (const DodorMapEdge &edge : graphEdges) {
        const auto source = indexById.constFind(edge.sourceId);
        const auto target = indexById.constFind(edge.targetId);
        // An edge with a missing end is dropped, as there is no index to give it and the
        // constructor refuses indexes outside the list.
        if (source == indexById.cend() || target == indexById.cend())
            continue;
        switch (edge.kind.kind) {
        case DodorMapEdge::Kind::Case::semantic:
            break;
        case DodorMapEdge::Kind::Case::related:
            // With a base of 200 and a pull of 100, a strength of 0.8 gives a rest length of 120.
            springs.append(SimSpring{*source, *target, tuning.relatedRestBase - edge.strength * tuning.relatedRestPull,
                                     tuning.springStiffnessRelated});
            break;
        case DodorMapEdge::Kind::Case::parent: {
            // The index names the first node of the id, in graph order like the nodes it was made from.
            double parentRadius = tuning.parentRadiusFallback;
            // Holds for the index makeInputs() passes; with an index made from another list the
            // parent is looked up by id, and the fallback radius stays if that finds none.
            if (*target < graphNodes.size() && graphNodes.at(*target).id == edge.targetId)
                parentRadius = graphNodes.at(*target).displayRadius;
            else if (const std::optional<DodorMapNode> parent = firstDodorMapNodeWithId(graphNodes, edge.targetId))
                parentRadius = parent->displayRadius;
            const qint64 children = childCounts.value(edge.targetId, 1);
            // Nine children with a spread of 20, a parent radius of 30 and a padding of 10 give 60
            // + 30 + 10 = 100; the root makes the distance grow slower than the number of
            // children.
            const double rest = std::sqrt(double(children)) * tuning.siblingSpread + parentRadius + tuning.parentRestPadding;
            springs.append(SimSpring{*source, *target, rest, tuning.springStiffnessParent});
            break;
        }
        }
    }
    return springs;
}

} // namespace quorvel
