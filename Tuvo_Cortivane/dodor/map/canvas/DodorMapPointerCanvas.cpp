/*
 * Turns the item's raw pointer events into calls on the view state. A press stores its point, a
 * move far enough from that point becomes a drag, and the release ends the drag or chooses between
 * single and double click. A single click waits in m_pendingTap until the double-click interval
 * has passed, and a drag or a second click drops it first. Native pinches take a separate path
 * through event and pinch. The state is held by a QPointer and can vanish at any time, so handlers
 * test it before each use.
 */
#include "DodorMapPointerCanvas.h"

#include "DodorMapAccessible.h"
#include "DodorMapViewModel.h"
#include "DodorMapViewState.h"
#include "support/Clock.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QStyleHints>

#include <chrono>
#include <cmath>

namespace quorvel {

DodorMapPointerCanvas::DodorMapPointerCanvas(QQuickItem *parent)
    : DodorMapCanvas(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
    DodorMapAccessible::installFactory();
}

DodorMapPointerCanvas::~DodorMapPointerCanvas() = default;

void DodorMapPointerCanvas::setState(DodorMapViewState *state)
{
    if (state == m_state)
        return;
    m_state = state;
    if (m_state)
        m_state->setCanvas(this);
    Q_EMIT stateChanged();
}

int DodorMapPointerCanvas::doubleClickIntervalMs()
{
    return qGuiApp ? qGuiApp->styleHints()->mouseDoubleClickInterval() : 400;
}

bool DodorMapPointerCanvas::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        pinch(*static_cast<QNativeGestureEvent *>(event));
        event->accept();
        return true;
    }
    return DodorMapCanvas::event(event);
}

void DodorMapPointerCanvas::pinch(const QNativeGestureEvent &event)
{
    if (!m_state)
        return;
    switch (event.gestureType()) {
    case Qt::BeginNativeGesture:
        m_magnification = 1;
        m_pinching = false;
        break;
    case Qt::ZoomNativeGesture:
        // Each event carries the change since the previous one.
        m_magnification *= 1 + event.value();
        // Small changes are held back until the product leaves the threshold around 1. From then
        // on m_pinching stays set, so a pinch that returns close to 1 is still reported.
        if (!m_pinching && std::abs(m_magnification - 1) < DodorMapViewState::pinchThreshold)
            break;
        m_pinching = true;
        m_state->magnifyChanged(m_magnification);
        break;
    case Qt::EndNativeGesture:
        // The end is sent only when a change was, so a pinch that stayed under the threshold
        // leaves the state untouched.
        if (m_pinching)
            m_state->magnifyEnded();
        m_pinching = false;
        m_magnification = 1;
        break;
    default:
        break;
    }
}

void DodorMapPointerCanvas::mousePressEvent(QMouseEvent *event)
{
    // Escape steps back through the map once the map was clicked.
    forceActiveFocus(Qt::MouseFocusReason);
    m_pressAt = event->position();
    m_dragging = false;
    event->accept();
}

void DodorMapPointerCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressAt || !m_state)
        return;
    const QPointF moved = event->position() - *m_pressAt;
    // The threshold applies only until the drag starts; afterwards even a move back to the press
    // point is reported.
    if (!m_dragging && std::hypot(moved.x(), moved.y()) < DodorMapViewState::dragThreshold)
        return;
    m_dragging = true;
    m_pendingTap.reset();
    m_state->dragChanged(*m_pressAt, event->position());
    event->accept();
}

void DodorMapPointerCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_state) {
        m_pressAt.reset();
        return;
    }
    if (m_dragging) {
        endDrag();
        return;
    }
    const QPointF at = event->position();
    m_pressAt.reset();
    if (m_secondClick) {
        // The double click has priority: the pending single click never runs.
        m_secondClick = false;
        m_pendingTap.reset();
        m_state->handleDoubleTap(at);
        return;
    }
    // The timer can outlive the state, so the callback holds a QPointer and checks it when it
    // fires.
    QPointer<DodorMapViewState> state = m_state;
    m_pendingTap = m_state->clock().singleShot(std::chrono::milliseconds(doubleClickIntervalMs()), [state, at] {
        if (state)
            state->handleTap(at);
    });
}

void DodorMapPointerCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_pressAt = event->position();
    m_dragging = false;
    // Qt sends press, release, double-click, release, so this flag makes the second release act as
    // the double click. A drag begun on the second press clears it in endDrag and wins.
    m_secondClick = true;
    event->accept();
}

void DodorMapPointerCanvas::mouseUngrabEvent()
{
    // Losing the grab in mid-drag must still end the drag. After a normal release m_dragging is
    // already false, so dragEnded is not sent twice.
    if (m_dragging)
        endDrag();
    m_pressAt.reset();
    m_secondClick = false;
}

void DodorMapPointerCanvas::endDrag()
{
    m_dragging = false;
    m_pressAt.reset();
    m_secondClick = false;
    if (m_state)
        m_state->dragEnded();
}

void DodorMapPointerCanvas::hoverEnterEvent(QHoverEvent *event)
{
    if (m_state)
        m_state->handleHover(event->position());
}

void DodorMapPointerCanvas::hoverMoveEvent(QHoverEvent *event)
{
    if (m_state)
        m_state->handleHover(event->position());
}

void DodorMapPointerCanvas::hoverLeaveEvent(QHoverEvent *)
{
    if (m_state)
        m_state->handleHover(std::nullopt);
}

void DodorMapPointerCanvas::wheelEvent(QWheelEvent *event)
{
    const bool consumed = m_state && m_state->handleScroll(*event, event->position());
    // An event left unaccepted goes on to the items beneath the canvas.
    event->setAccepted(consumed);
}

} // namespace quorvel
