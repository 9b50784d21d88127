#include "IslandDragFilter.h"

#include "QuickActionsPanelController.h"

#include "FloatingPanel.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <cmath>

namespace quorvel {

namespace {

// The topmost enabled, visible item under the point, deepest first, and whether some item on the way is
// a text field or a scrolling list.
bool hitsTextOrList(QQuickItem *item, QPointF scenePosition)
{
    const QList<QQuickItem *> children = item->childItems();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        QQuickItem *child = *it;
        if (!child->isVisible() || !child->isEnabled())
            continue;
        const QPointF local = child->mapFromScene(scenePosition);
        const bool inside = child->contains(local);
        if (!inside && child->clip())
            continue;
        if (inside && (child->inherits("QQuickTextInput") || child->inherits("QQuickTextEdit")
                       || child->inherits("QQuickFlickable")))
            return true;
        if (hitsTextOrList(child, scenePosition))
            return true;
    }
    return false;
}

} // namespace

IslandDragFilter::IslandDragFilter(QQuickWindow &window, QuickActionsPanelController &controller)
    : m_window(window)
    , m_controller(controller)
{
    m_window.installEventFilter(this);
}

IslandDragFilter::~IslandDragFilter()
{
    m_window.removeEventFilter(this);
}

bool IslandDragFilter::isDraggableBackground(QPointF windowPosition) const
{
    QQuickItem *content = m_window.contentItem();
    return content && !hitsTextOrList(content, windowPosition);
}

bool IslandDragFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &m_window || m_replaying)
        return false;
    if (m_movedByWindowManager) {
        switch (event->type()) {
        case QEvent::Leave:
            // The manager took the pointer for its move.
            m_pointerLeftForTheMove = true;
            return false;
        case QEvent::Enter:
        case QEvent::MouseMove:
            // Back with the window once the move is over (moves queued before the manager took the pointer are not).
            if (!m_pointerLeftForTheMove)
                return event->type() == QEvent::MouseMove;
            endWindowManagerMove();
            return event->type() == QEvent::MouseMove;
        case QEvent::MouseButtonRelease:
            // The release of the press (a manager that refused the move), or the one XWayland sends as the pointer
            // comes back.
            endWindowManagerMove();
            return true;
        case QEvent::MouseButtonPress:
            endWindowManagerMove();
            break;
        default:
            break;
        }
    }
    switch (event->type()) {
    case QEvent::Expose:
        if (onExposureChange)
            QMetaObject::invokeMethod(this, [this] { onExposureChange(); }, Qt::QueuedConnection);
        return false;
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || m_heldPress || !isDraggableBackground(mouse->position()))
            return false;
        m_heldPress.reset(static_cast<QMouseEvent *>(mouse->clone()));
        m_startPointer = mouse->globalPosition();
        m_startOrigin = m_window.position();
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_heldPress)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPointF pointer = mouse->globalPosition();
        const QPointF travel = pointer - m_startPointer;
        if (!m_dragging) {
            if (std::hypot(travel.x(), travel.y()) < dragThreshold)
                return true;
            m_dragging = true;
            m_controller.dragDidBegin();
            if (FloatingPanel::movesOnlyAsItMaps()) {
                m_movedByWindowManager = true;
                m_pointerLeftForTheMove = false;
                FloatingPanel::startManagerMove(&m_window);
                return true;
            }
        }
        m_controller.dragPanelTo(m_controller.constrainedDragOrigin(QPointF(m_startOrigin) + travel, pointer));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_heldPress || mouse->button() != Qt::LeftButton)
            return false;
        if (m_dragging) {
            m_heldPress.reset();
            m_dragging = false;
            m_controller.dragDidEnd();
            return true;
        }
        replay(*mouse);
        return true;
    }
    default:
        return false;
    }
}

void IslandDragFilter::endWindowManagerMove()
{
    m_movedByWindowManager = false;
    m_dragging = false;
    m_heldPress.reset();
    m_controller.windowManagerMoveDidEnd();
}

void IslandDragFilter::replay(const QMouseEvent &release)
{
    // A click: the island gets the press it was kept from, then the release. Both are made afresh, each
    // just before it is sent: an event takes the pointer's state when it is made, and a release made
    // before its press reached the scene would cancel the press.
    const std::unique_ptr<QMouseEvent> held = std::move(m_heldPress);
    m_replaying = true;
    QMouseEvent press(QEvent::MouseButtonPress, held->position(), held->scenePosition(), held->globalPosition(),
                      held->button(), held->buttons(), held->modifiers(), held->pointingDevice());
    QCoreApplication::sendEvent(&m_window, &press);
    QMouseEvent up(QEvent::MouseButtonRelease, release.position(), release.scenePosition(), release.globalPosition(),
                   release.button(), release.buttons(), release.modifiers(), release.pointingDevice());
    QCoreApplication::sendEvent(&m_window, &up);
    m_replaying = false;
}

} // namespace quorvel
