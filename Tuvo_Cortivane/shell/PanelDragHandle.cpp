#include "PanelDragHandle.h"

#include "FloatingPanel.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtQuick/QQuickWindow>

#include <cmath>
#include <utility>

namespace quorvel {

namespace {

bool compositorPlacesWindows()
{
    return QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

} // namespace

PanelDragHandle::PanelDragHandle(QQuickItem *parent)
    : QQuickItem(parent)
{
    // A press on an inactive panel already reaches the handle: Qt delivers the first click.
    setAcceptedMouseButtons(Qt::LeftButton);
}

void PanelDragHandle::mousePressEvent(QMouseEvent *event)
{
    QQuickWindow *host = window();
    if (!host) {
        event->ignore();
        return;
    }
    m_pressLocation = event->globalPosition();
    m_pressOrigin = host->position();
    m_moved = false;
    event->accept();
}

void PanelDragHandle::mouseMoveEvent(QMouseEvent *event)
{
    QQuickWindow *host = window();
    if (!host || !m_pressLocation || !m_pressOrigin || m_movedByWindowManager)
        return;
    const QPointF offset = event->globalPosition() - *m_pressLocation;
    if (!m_moved && std::hypot(offset.x(), offset.y()) < clickRadius)
        return;
    m_moved = true;
    if (compositorPlacesWindows()) {
        // The compositor runs the move from here and sends no more of this press.
        m_pressLocation.reset();
        m_pressOrigin.reset();
        host->startSystemMove();
        Q_EMIT dragEnded();
        return;
    }
    if (FloatingPanel::movesOnlyAsItMaps()) {
        // The manager moves a mapped window only by its own move: it runs it from here, and the release comes
        // once the pointer is back with the window, where the manager left it.
        m_movedByWindowManager = true;
        FloatingPanel::startManagerMove(host);
        return;
    }
    // Screen positions are whole pixels; the offset is rounded once, from the press, so it never drifts.
    host->setPosition(*m_pressOrigin + offset.toPoint());
}

void PanelDragHandle::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event);
    if (!m_pressLocation)
        return;
    m_pressLocation.reset();
    m_pressOrigin.reset();
    if (std::exchange(m_movedByWindowManager, false) && window())
        FloatingPanel::takeInManagerMove(window());
    if (m_moved)
        Q_EMIT dragEnded();
    else
        Q_EMIT click();
}

void PanelDragHandle::mouseUngrabEvent()
{
    // A grab taken away mid-press (a popup, the window hidden) ends the press without a release.
    m_pressLocation.reset();
    m_pressOrigin.reset();
    m_movedByWindowManager = false;
}

} // namespace quorvel
