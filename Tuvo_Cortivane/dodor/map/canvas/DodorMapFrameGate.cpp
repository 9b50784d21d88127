#include "DodorMapFrameGate.h"

#include "dodormap/DodorMapCanvasEngine.h"

namespace quorvel {

namespace {

bool sameInput(const DodorNetworkRenderInput &a, const DodorNetworkRenderInput &b)
{
    return a.graph == b.graph && a.hoveredNodeId == b.hoveredNodeId && a.selectedNodeId == b.selectedNodeId
           && a.searchMatchIDs == b.searchMatchIDs && a.occludedRects == b.occludedRects
           && a.selectedDocumentIds == b.selectedDocumentIds && a.focusedProjectIDs == b.focusedProjectIDs
           && a.marquee == b.marquee && a.isDark == b.isDark && a.animateSignals == b.animateSignals
           && a.compact == b.compact && a.showsCentre == b.showsCentre && a.emphasisBlend == b.emphasisBlend;
}

} // namespace

bool DodorMapFrameGate::admit(const DodorNetworkRenderInput &input, const DodorMapCanvasEngine &engine)
{
    // The motion clock drifts the nodes and sends signals along their edges: a frame that animates them moves.
    // A map without a node (empty, or its dodor could not be read) has nothing the clock moves.
    const bool motionMoved = m_last && m_last->motionTime != engine.motionTime && !input.graph.nodes.isEmpty();
    if (m_last && !engine.isCameraAnimating() && !engine.emphasisAnimating && !motionMoved
        && m_last->camera == engine.camera && m_last->positions == engine.positions && sameInput(m_last->input, input))
        return false;
    m_last = Shown{input, engine.camera, engine.positions, engine.motionTime};
    return true;
}

} // namespace quorvel
