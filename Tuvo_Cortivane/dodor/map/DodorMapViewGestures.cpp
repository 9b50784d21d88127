// The map screen's pointer handlers: hover, click, double click, pan and marquee drags, pinch and wheel.
// Input over a floating surface belongs to the surface (the pinch excepted).
#include "DodorMapCanvas.h"
#include "DodorMapViewModel.h"
#include "DodorMapViewState.h"
#include "dodormap/DodorMapCanvasEngine.h"

#include <QtGui/QCursor>
#include <QtGui/QWheelEvent>

#include <cmath>

namespace quorvel {

namespace {

// A wheel notch is 120 eighths of a degree; touchpads on X11 send fractions of it.
constexpr int wheelNotch = 120;
// Canvas points panned per notch's worth of touchpad angle.
constexpr double pointsPerNotch = 30;

// Zero and negative multiples count as whole: 0, 120 and -240 pass, while 40 and -30 leave a
// non-zero remainder.
bool isWholeNotch(int angle)
{
    return angle % wheelNotch == 0;
}

} // namespace

bool DodorMapViewState::isOverSurface(QPointF point) const
{
    // The point and the frames must share the canvas's coordinates. QRectF::contains counts the
    // edges, so a point exactly on a panel's border is over it.
    for (const QRectF &frame : m_surfaceFrames) {
        if (frame.contains(point))
            return true;
    }
    return false;
}

std::optional<QString> DodorMapViewState::hitTestId(QPointF location) const
{
    // Nodes are hit in world coordinates, so the same pointer location can give another node once
    // the camera has moved.
    const QPointF world = m_engine->camera.worldPoint(location, m_viewport);
    const std::optional<DodorMapNode> node = m_engine->hitTest(world);
    return node ? std::optional(node->id) : std::nullopt;
}

// Emits without comparing, so handleHover does the check for a changed node before calling.
void DodorMapViewState::setCanvasHoveredNodeId(std::optional<QString> id)
{
    m_canvasHoveredNodeId = std::move(id);
    Q_EMIT hoverChanged();
}

void DodorMapViewState::setCursor(bool pointingHand)
{
    m_pointingHand = pointingHand;
    if (m_canvas)
        m_canvas->setCursor(pointingHand ? Qt::PointingHandCursor : Qt::ArrowCursor);
    Q_EMIT cursorChanged(pointingHand);
}

// No location means the pointer is gone, which clears hover and cursor at once. Panels are tested
// before nodes, so a node beneath a panel is not hovered.
void DodorMapViewState::handleHover(std::optional<QPointF> location)
{
    if (!location) {
        setCanvasHoveredNodeId(std::nullopt);
        setCursor(false);
        return;
    }
    if (isOverSurface(*location)) {
        // Only the first move onto a panel clears the hover; further moves over it emit nothing.
        if (m_canvasHoveredNodeId) {
            setCanvasHoveredNodeId(std::nullopt);
            setCursor(false);
        }
        return;
    }
    std::optional<QString> hit = hitTestId(*location);
    // Two empty optionals are equal, so moving over bare map ends here as well as moving within
    // one node.
    if (hit == m_canvasHoveredNodeId)
        return;
    const bool onNode = hit.has_value();
    setCanvasHoveredNodeId(std::move(hit));
    setCursor(onNode);
}

// With Control held, a click only toggles a note and leaves the centre alone. A plain click on a
// node replaces the note selection and centres the map.
void DodorMapViewState::handleTap(QPointF location)
{
    if (isOverSurface(location))
        return;
    const QPointF world = m_engine->camera.worldPoint(location, m_viewport);
    const std::optional<DodorMapNode> node = m_engine->hitTest(world);
    if (modifiers().testFlag(Qt::ControlModifier)) {
        if (node && node->isDocument())
            m_vm->toggleDocument(node->id);
        return;
    }
    if (!node) {
        // Bare map clears in two steps: the first click drops the selected notes, and a click with
        // none selected drops the selected node.
        if (!m_vm->selectedDocumentIds().isEmpty()) {
            m_vm->setSelectedDocumentIds({});
            m_vm->syncSelectedNode();
        } else {
            m_vm->setSelectedNodeId(std::nullopt);
        }
        return;
    }
    // A task is not centred itself; its parent is. The node is a copy, so it can still be read
    // after the centring below.
    const QString target = node->isTask() ? node->kind.parentId : node->id;
    m_vm->setSelectedDocumentIds({});
    m_vm->syncSelectedNode();
    const std::optional<DodorMapNode> known = m_vm->node(target);
    // A target the model cannot find leaves no node selected, though centring on it is still asked
    // for.
    m_vm->setSelectedNodeId(known ? std::optional(known->id) : std::nullopt);
    m_vm->centerOn(target, true);
    if (node->isDocument())
        m_vm->toggleDocument(node->id);
}

void DodorMapViewState::handleDoubleTap(QPointF location)
{
    if (isOverSurface(location))
        return;
    const QPointF world = m_engine->camera.worldPoint(location, m_viewport);
    const std::optional<DodorMapNode> node = m_engine->hitTest(world);
    if (!node)
        fitCurrentView(true, true);
    else if (node->isDocument())
        m_vm->openDocument(node->id);
    else
        m_vm->open(node->id);
}

// The start point decides ownership: a drag begun on the map carries on across a panel. The mode
// is chosen on the first change, so pressing or releasing Shift later does not switch between
// panning and marquee.
void DodorMapViewState::dragChanged(QPointF start, QPointF location)
{
    if (isOverSurface(start))
        return;
    if (m_dragMode.isNone()) {
        m_engine->stopCamera();
        m_dragMode = modifiers().testFlag(Qt::ShiftModifier) ? DragMode::marquee(start)
                                                             : DragMode::panning(m_engine->camera.offset);
    }
    switch (m_dragMode.kind) {
    case DragMode::Kind::panning:
        // Measured from the offset at the drag's start rather than summed per event: start offset
        // 10, a press at 100 and the pointer at 130 give 40, however many events came between.
        m_engine->camera.offset = m_dragMode.startOffset + (location - start);
        m_cameraMovedByUser = true;
        break;
    case DragMode::Kind::marquee:
        // Taking the smaller corner and absolute sizes keeps the rectangle valid in every
        // direction: from (200, 150) to (120, 190) it is at (120, 150), 80 wide and 40 high.
        m_marquee = QRectF(std::min(m_dragMode.origin.x(), location.x()), std::min(m_dragMode.origin.y(), location.y()),
                           std::abs(location.x() - m_dragMode.origin.x()),
                           std::abs(location.y() - m_dragMode.origin.y()));
        break;
    case DragMode::Kind::none:
        break;
    }
    Q_EMIT dragStateChanged();
}

void DodorMapViewState::dragEnded()
{
    if (m_dragMode.kind == DragMode::Kind::marquee && m_marquee) {
        QSet<QString> inside;
        for (const DodorMapNode &node : std::as_const(m_engine->graph.nodes)) {
            if (!node.isDocument())
                continue;
            // The marquee is in screen coordinates, so each note's world position goes through the
            // camera first. A note without a position is skipped.
            const std::optional<QPointF> position = m_engine->position(node.id);
            if (position && m_marquee->contains(m_engine->camera.screenPoint(*position, m_viewport)))
                inside.insert(node.id);
        }
        QSet<QString> documents;
        for (const QString &id : std::as_const(inside)) {
            // The ids come from the engine's graph; only those the model also resolves to a
            // document are selected.
            const std::optional<DodorMapNode> known = m_vm->node(id);
            if (known && known->isDocument())
                documents.insert(id);
        }
        if (!documents.isEmpty()) {
            // The marquee adds to the selection: a and b selected, b and c enclosed, gives a, b
            // and c. An empty marquee changes nothing.
            m_vm->setSelectedDocumentIds(m_vm->selectedDocumentIds() | documents);
            m_vm->syncSelectedNode();
        }
    }
    m_marquee.reset();
    // isMotionPaused reads the mode, so one left set would hold the network still after the drag.
    m_dragMode = {};
    Q_EMIT dragStateChanged();
}

void DodorMapViewState::magnifyChanged(double magnification)
{
    m_engine->stopCamera();
    // The magnification is relative to the scale at the pinch's start, so that scale is kept until
    // magnifyEnded; a base left behind would also keep motion paused.
    if (!m_magnifyBase)
        m_magnifyBase = m_engine->camera.scale;
    const double target = DodorMapCamera::clampedScale(*m_magnifyBase * magnification);
    m_cameraMovedByUser = true;
    // zoom takes a factor on the current scale: with base 1, magnification 1.5 and the camera
    // already at 1.2, it is 1.5 / 1.2 = 1.25.
    m_engine->camera.zoom(target / m_engine->camera.scale,
                          QPointF(m_viewport.width() / 2, m_viewport.height() / 2), m_viewport);
}

void DodorMapViewState::magnifyEnded()
{
    m_magnifyBase.reset();
}

// False leaves the event to the panel under it; true means the map has dealt with it, even when
// nothing moved.
bool DodorMapViewState::handleScroll(const QWheelEvent &event, QPointF point)
{
    if (isOverSurface(point))
        return false;
    const QPoint pixels = event.pixelDelta();
    const QPoint angle = event.angleDelta();
    // An event without any movement (some drivers send them) does nothing.
    if (pixels.isNull() && angle.isNull())
        return true;
    m_cameraMovedByUser = true;
    m_engine->stopCamera();
    const bool precise = !pixels.isNull() || event.phase() != Qt::NoScrollPhase;
    const bool fractionalNotch = !isWholeNotch(angle.x()) || !isWholeNotch(angle.y());
    // Touchpad-like input and purely sideways wheel turns pan; only whole vertical notches from a
    // phaseless event without pixels zoom.
    if (precise || fractionalNotch || angle.y() == 0) {
        // Pixel deltas are used as they are. Otherwise an angle of 40 pans 40 * 30 / 120 = 10
        // points.
        const QPointF delta = !pixels.isNull() ? QPointF(pixels) : QPointF(angle) * (pointsPerNotch / wheelNotch);
        m_engine->camera.offset += delta;
    } else {
        // Only the sign of the angle counts, so 240 zooms by the same factor as 120. The
        // reciprocal makes a notch up and a notch down multiply to 1.
        m_engine->camera.zoom(angle.y() > 0 ? wheelZoomFactor : 1 / wheelZoomFactor, point, m_viewport);
    }
    return true;
}

} // namespace quorvel
