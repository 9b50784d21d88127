// The map screen's camera: set (eased or at once), zoom by a step about the free canvas, fit the view.
#include "DodorMapViewModel.h"
#include "DodorMapViewState.h"
#include "dodormap/DodorMapCanvasEngine.h"

#include <algorithm>

namespace quorvel {

namespace {

constexpr double quickResponse = 0.4;
constexpr double framingResponse = 0.75;
constexpr double centredTopInset = 115;
constexpr double topInset = 75;
constexpr double narrowBottomInset = 175;
constexpr double bottomInset = 135;
constexpr double narrowWidth = 620;
constexpr double smallestArea = 160;
constexpr double closeUpScaleFloor = 1.8;
constexpr double wholeDodorProjectMargin = 260;
constexpr double nodeMargin = 1;
constexpr double boxGrowthX = 75;
constexpr double boxGrowthY = 65;
constexpr double fitPadding = 20;

// Whether a node belongs to what the current view frames. Called for every node of a large map at each
// centring, so it compares in place rather than through copies of the ids.
bool belongsToFramedView(const DodorMapNode &node, const std::optional<DodorMapNode> &centre)
{
    if (!centre)
        return true;
    if (node.id == centre->id)
        return true;
    if (!node.isProject() && node.kind.parentId == centre->id)
        return true;
    return centre->isProject() && node.projectId && *node.projectId == centre->id;
}

} // namespace

void DodorMapViewState::setCamera(bool animated, bool quick, double scale, QPointF offset)
{
    const DodorMapCamera target{DodorMapCamera::clampedScale(scale), offset};
    if (animated && !m_reduceMotion) {
        m_engine->animateCamera(target, quick ? quickResponse : framingResponse);
        return;
    }
    m_engine->stopCamera();
    m_engine->camera = target;
    if (m_canvas)
        renderFrame();
}

DodorMapViewState::FramedView DodorMapViewState::framedView() const
{
    FramedView framed;
    // The engine indexes the first node of each id, the one a search of its graph finds; a centre the
    // graph lacks frames the whole map.
    if (const std::optional<QString> &centreId = m_vm->centerId()) {
        if (const auto indexed = m_engine->nodeIndex.constFind(*centreId); indexed != m_engine->nodeIndex.cend())
            framed.centre = *indexed;
    }
    const std::optional<DodorMapNode> &centre = framed.centre;
    const QHash<QString, QPointF> &positions = m_engine->positions;
    // A record centre is framed on its own place; its records only tell whether they have arrived.
    const bool boxed = !(centre && centre->isDocument() && positions.contains(centre->id));
    for (const DodorMapNode &node : std::as_const(m_engine->graph.nodes)) {
        if (!belongsToFramedView(node, centre))
            continue;
        const bool record = centre && node.isDocument();
        if (!boxed && (!record || framed.holdsRecords))
            continue;
        const auto position = positions.constFind(node.id);
        if (position == positions.cend())
            continue;
        framed.holdsRecords = framed.holdsRecords || record;
        if (!boxed)
            continue;
        const double half = node.isProject() && !centre ? wholeDodorProjectMargin : nodeMargin;
        const QRectF square(position->x() - half, position->y() - half, 2 * half, 2 * half);
        framed.box = framed.box.isNull() ? square : framed.box.united(square);
    }
    return framed;
}

void DodorMapViewState::zoomByStep(double factor)
{
    m_cameraMovedByUser = true;
    m_engine->stopCamera();
    const double x = isInspectorDocked() ? (m_viewport.width() - dockedInspectorWidth) / 2 : m_viewport.width() / 2;
    m_engine->camera.zoom(factor, QPointF(x, m_viewport.height() / 2), m_viewport);
    if (m_canvas)
        renderFrame();
}

void DodorMapViewState::fitCurrentView(bool animated, bool quick)
{
    fitView(animated, quick);
}

DodorMapViewState::FramedView DodorMapViewState::fitView(bool animated, bool quick)
{
    if (!(m_viewport.width() > 0) || m_engine->graph.nodes.isEmpty())
        return framedView();
    // The model's record positions as the last sync handed them over; rebuilding them on every resize
    // step would cost a graph build each time.
    const QHash<QString, QPointF> &positions = m_engine->positions;
    const FramedView framed = framedView();
    const std::optional<DodorMapNode> &centre = framed.centre;

    const double top = centre ? centredTopInset : topInset;
    const double bottom = m_viewport.width() < narrowWidth ? narrowBottomInset : bottomInset;
    double width = m_viewport.width();
    double shift = 0;
    if (isInspectorDocked()) {
        width -= dockedInspectorWidth;
        shift = dockedInspectorWidth / 2;
    }

    DodorMapCamera camera = m_engine->camera;
    if (centre && centre->isDocument() && positions.contains(centre->id)) {
        camera.scale = std::max(camera.scale, closeUpScaleFloor);
        camera.offset = -camera.scale * positions.value(centre->id);
    } else {
        QRectF box = framed.box;
        if (box.isNull()) {
            setCamera(animated, quick, camera.scale, camera.offset);
            m_didInitialFit = true;
            return framed;
        }
        box.adjust(-boxGrowthX, -boxGrowthY, boxGrowthX, boxGrowthY);
        const QSizeF area(std::max(width, smallestArea), std::max(m_viewport.height() - top - bottom, smallestArea));
        camera.fit(box, area, fitPadding);
    }
    camera.offset += QPointF(-shift, (top - bottom) / 2);
    setCamera(animated, quick, camera.scale, camera.offset);
    m_didInitialFit = true;
    m_cameraMovedByUser = false;
    return framed;
}

} // namespace quorvel
