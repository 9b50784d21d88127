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
    // Signals travel along the edges with the motion clock: a frame that animates them moves.
    if (m_last && !engine.isCameraAnimating() && !engine.emphasisAnimating && m_last->motionTime == engine.motionTime
        && m_last->camera == engine.camera && m_last->positions == engine.positions && sameInput(m_last->input, input))
        return false;
    m_last = Shown{input, engine.camera, engine.positions, engine.motionTime};
    return true;
}

} // namespace quorvel
