#include "DodorMapExplorationRequest.h"

namespace quorvel {

ConstellationContext DodorMapExplorationRequest::context() const
{
    ConstellationContext context;
    // Shared with the network's list unless the graph holds nodes the network lacks.
    context.graph.nodes = network.nodes;
    if (!graphOnlyNodes.isEmpty())
        context.graph.nodes.append(graphOnlyNodes);
    context.graph.edges = network.edges;
    context.links = links;
    context.board = board;
    context.cards = cards;
    context.bridges = bridges;
    context.now = now;
    return context;
}

std::optional<DodorMapExploration> DodorMapExplorationRequest::build() const
{
    return DodorMapExploration::build(centerId, context(), filter, page, includeOtherProjects, pageCapacity);
}

} // namespace quorvel
