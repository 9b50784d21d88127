/*
 * Turns a window's pointer events, plus re-checks of the cursor position, into an inside flag or a
 * local point for one item. Events reach pointerEntered, pointerMoved and pointerLeft through the
 * window's event filter, while changes of geometry, visibility or window go through scheduleResync
 * and runResync to resync. Both paths end in the subclass's report, which stores the state and
 * signals when it differs from the last one.
 */
#include "InactiveWindowTracker.h"

#include "IslandTrace.h"

#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QEnterEvent>
#include <QtGui/QMouseEvent>
#include <QtQuick/QQuickWindow>

using namespace Qt::StringLiterals;

namespace quorvel {

InactiveWindowTracker::InactiveWindowTracker(QQuickItem *parent)
    : QQuickItem(parent)
{
    setClip(true);
    // Clicks pass to the items below.
    setAcceptedMouseButtons(Qt::NoButton);
    // Pointer movement arrives through the window's event filter instead, so the item needs no
    // hover delivery of its own.
    setAcceptHoverEvents(false);
}

InactiveWindowTracker::~InactiveWindowTracker()
{
    watchWindow(nullptr);
}

void InactiveWindowTracker::watchWindow(QQuickWindow *window)
{
    // The QPointer is null once the window has been destroyed, and then there is no filter left to
    // remove. The old window is let go before the new one is stored, so one window at most feeds
    // this item.
    if (m_window)
        m_window->removeEventFilter(this);
    for (const QMetaObject::Connection &connection : std::as_const(m_windowConnections))
        disconnect(connection);
    m_windowConnections.clear();
    m_window = window;
    if (!window)
        return;
    window->installEventFilter(this);
    // These four signals share one signature and fit one list; visibleChanged carries a bool and
    // is connected separately.
    for (auto signal : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
        m_windowConnections.append(connect(window, signal, this, [this] { scheduleResync(); }));
    m_windowConnections.append(connect(window, &QWindow::visibleChanged, this, [this] { scheduleResync(); }));
}

void InactiveWindowTracker::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        // The window is null when the item leaves its scene. The re-check queued next then finds
        // no window and hands resync no point, which clears the reported state.
        watchWindow(value.window);
        scheduleResync();
    } else if (change == ItemVisibleHasChanged) {
        scheduleResync();
    }
}

void InactiveWindowTracker::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    scheduleResync();
}

void InactiveWindowTracker::scheduleResync()
{
    if (m_resyncScheduled)
        return;
    m_resyncScheduled = true;
    QPointer<InactiveWindowTracker> self = this;
    // A zero timer fires from the event loop, so several changes in one turn are judged together
    // by their final geometry.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        // Cleared before the re-check runs, so a change made by a slot reacting to it can queue
        // another.
        self->m_resyncScheduled = false;
        self->runResync();
    });
}

QRectF InactiveWindowTracker::visibleRect() const
{
    if (!m_window || !isVisible() || !m_window->isVisible())
        return {};
    // Starts from the window's area in item coordinates. For a 100x50 item at (350, 0) in a
    // 400x300 window, that area starts at x = -350 and ends at x = 50, so 50x50 of the item is
    // left before the clipping parents cut further.
    QRectF visible = mapRectFromScene(QRectF(0, 0, m_window->width(), m_window->height())).intersected(boundingRect());
    for (const QQuickItem *ancestor = parentItem(); ancestor; ancestor = ancestor->parentItem()) {
        if (ancestor->clip())
            visible = visible.intersected(mapRectFromItem(ancestor, ancestor->boundingRect()));
    }
    return visible.isEmpty() ? QRectF() : visible;
}

bool InactiveWindowTracker::boundsContain(QPointF local) const
{
    // Half-open, as a tracking rectangle: the right and bottom edges are outside.
    return local.x() >= 0 && local.y() >= 0 && local.x() < width() && local.y() < height();
}

void InactiveWindowTracker::traceEntered(QStringView reader, QPointF scenePoint) const
{
    if (IslandTrace::enabled())
        IslandTrace::write(reader.toString() + u" mouseEntered at "_s + IslandTrace::text(scenePoint) + u" frame="_s
                           + IslandTrace::text(QRectF(position(), size())));
}

void InactiveWindowTracker::traceResync(QStringView reader, QPointF local, QRectF visible, bool inside) const
{
    if (IslandTrace::enabled())
        IslandTrace::write(reader.toString() + u" sync frame="_s + IslandTrace::text(QRectF(position(), size())) + u" visible="_s
                           + IslandTrace::text(visible) + u" local="_s + IslandTrace::text(local) + u" inside="_s
                           + (inside ? u"true"_s : u"false"_s));
}

void InactiveWindowTracker::runResync()
{
    const QRectF visible = visibleRect();
    if (!m_window || visible.isEmpty()) {
        resync(std::nullopt, {});
        return;
    }
    // No event carries a position here, so the cursor is asked for directly and mapped from screen
    // to window to item.
    const QPointF scene = m_window->mapFromGlobal(QCursor::pos());
    resync(mapFromScene(scene), visible);
}

bool InactiveWindowTracker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
        pointerEntered(static_cast<QEnterEvent *>(event)->scenePosition());
        break;
    case QEvent::MouseMove:
        pointerMoved(static_cast<QMouseEvent *>(event)->scenePosition());
        break;
    case QEvent::Leave:
        pointerLeft();
        break;
    default:
        break;
    }
    // Never consumed: the window delivers every event as before.
    return false;
}

AlwaysOnHoverReader::AlwaysOnHoverReader(QQuickItem *parent)
    : InactiveWindowTracker(parent)
{
}

void AlwaysOnHoverReader::pointerEntered(QPointF scenePoint)
{
    pointerMoved(scenePoint);
}

void AlwaysOnHoverReader::pointerMoved(QPointF scenePoint)
{
    const bool inside = isVisible() && boundsContain(mapFromScene(scenePoint));
    // Must come before report(), which overwrites m_isInside; the trace line marks the step from
    // outside to inside.
    if (inside && !m_isInside)
        traceEntered(u"hover", scenePoint);
    report(inside);
}

void AlwaysOnHoverReader::pointerLeft()
{
    report(false);
}

void AlwaysOnHoverReader::resync(std::optional<QPointF> local, QRectF visible)
{
    if (!local) {
        report(false);
        return;
    }
    // Both tests matter at the edges: QRectF::contains accepts a point on the right edge, so for a
    // fully visible item 100 wide, x = 100 passes it and is refused by boundsContain.
    const bool inside = visiblyContains(*local, visible);
    traceResync(u"hover", *local, visible, inside);
    report(inside);
}

void AlwaysOnHoverReader::report(bool inside)
{
    if (inside == m_isInside)
        return;
    // Stored before the signal, so a slot that reads isInside() gets the new value.
    m_isInside = inside;
    Q_EMIT changed(inside);
}

PointerLocationReader::PointerLocationReader(QQuickItem *parent)
    : InactiveWindowTracker(parent)
{
}

void PointerLocationReader::pointerEntered(QPointF scenePoint)
{
    // Traced for every entry into the window, even when the point lies outside the item.
    traceEntered(u"pointer", scenePoint);
    reportScenePoint(scenePoint);
}

void PointerLocationReader::pointerMoved(QPointF scenePoint)
{
    reportScenePoint(scenePoint);
}

void PointerLocationReader::reportScenePoint(QPointF scenePoint)
{
    const QPointF local = mapFromScene(scenePoint);
    if (isVisible() && boundsContain(local))
        report(local);
    else
        report(std::nullopt);
}

void PointerLocationReader::pointerLeft()
{
    report(std::nullopt);
}

void PointerLocationReader::resync(std::optional<QPointF> local, QRectF visible)
{
    if (!local) {
        report(std::nullopt);
        return;
    }
    const bool inside = visiblyContains(*local, visible);
    traceResync(u"pointer", *local, visible, inside);
    report(inside ? local : std::nullopt);
}

void PointerLocationReader::report(std::optional<QPointF> point)
{
    // Two empty optionals compare equal, so a leave after the pointer was already outside emits
    // nothing.
    if (point == m_last)
        return;
    m_last = point;
    Q_EMIT changed();
}

} // namespace quorvel
