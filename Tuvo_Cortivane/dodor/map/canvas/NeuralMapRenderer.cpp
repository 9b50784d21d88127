/*
 * Copies the screen's frame input field by field into the network renderer's input, reducing the
 * focused area to a set of project ids on the way.
 */
#include "NeuralMapRenderer.h"

#include "dodormap/DodorMapCanvasEngine.h"

using namespace Qt::StringLiterals;

namespace quorvel {

QSet<QString> NeuralMapRenderer::focusedProjectIds(const std::optional<ThemeArea> &area)
{
    QSet<QString> ids;
    if (!area)
        return ids;
    // Two members of the same project add one id, and no area gives an empty set.
    for (const ThemeAreaMember &member : area->members)
        ids.insert(member.projectId.value_or(u"unfiled"_s));
    return ids;
}

DodorNetworkRenderInput NeuralMapRenderer::coreInput() const
{
    DodorNetworkRenderInput core;
    core.graph = input.graph;
    core.hoveredNodeId = input.hoveredNodeId;
    core.selectedNodeId = input.selectedNodeId;
    core.searchMatchIDs = input.searchMatchIDs;
    core.occludedRects = input.occludedRects;
    core.selectedDocumentIds = input.selectedDocumentIds;
    core.focusedProjectIDs = focusedProjectIds(input.focusedArea);
    core.marquee = input.marquee;
    core.isDark = input.isDark;
    core.animateSignals = input.animateSignals;
    core.compact = false;
    core.showsCentre = input.showsCentre;
    // The blend is read at the call, so each frame needs a fresh input; without an engine it is 1.
    core.emphasisBlend = engine ? engine->emphasisBlend : 1;
    return core;
}

} // namespace quorvel
