/*
 * Keeps a window within its screen's work area. The setters, componentComplete() and a screen
 * change run fit() directly, and the event filter queues it once the window is exposed. fit() does
 * nothing until QML has finished setting properties (m_complete). Before exposure it picks the
 * opening size; the first run after it also places the window and sets m_placed, which ends the
 * opening phase.
 */
#include "WindowFit.h"

#include <QtCore/QEvent>
#include <QtGui/QScreen>
#include <QtGui/QWindow>

#include <algorithm>

namespace quorvel {

WindowFit::WindowFit(QObject *parent)
    : QObject(parent)
{
}

QSize WindowFit::room(const QRect &workArea, const QMargins &frame)
{
    // A 1280x720 work area with the assumed frame (2, 30, 2, 2) leaves 1276x688. A frame larger
    // than the area gives 0, not a negative size.
    return {std::max(0, workArea.width() - frame.left() - frame.right()),
            std::max(0, workArea.height() - frame.top() - frame.bottom())};
}

QSize WindowFit::fitted(const QSize &wanted, const QSize &room)
{
    return {std::min(wanted.width(), room.width()), std::min(wanted.height(), room.height())};
}

QPoint WindowFit::inside(const QPoint &frameTopLeft, const QSize &frameSize, const QRect &workArea)
{
    // The left edge is applied last, so it wins when the frame is too wide: with an area from 0 to
    // 1000, a 1200 wide frame at 50 goes to -200 and then to 0.
    const int x = std::max(workArea.left(), std::min(frameTopLeft.x(), workArea.left() + workArea.width() - frameSize.width()));
    const int y = std::max(workArea.top(), std::min(frameTopLeft.y(), workArea.top() + workArea.height() - frameSize.height()));
    return {x, y};
}

void WindowFit::setWindow(QWindow *window)
{
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window) {
        m_window->installEventFilter(this);
        connect(m_window, &QWindow::screenChanged, this, &WindowFit::fit);
    }
    Q_EMIT changed();
    fit();
}

void WindowFit::setPreferredSize(const QSize &size)
{
    if (size == m_preferred)
        return;
    m_preferred = size;
    Q_EMIT changed();
    fit();
}

void WindowFit::setMinimumSize(const QSize &size)
{
    if (size == m_minimum)
        return;
    m_minimum = size;
    Q_EMIT changed();
    fit();
}

void WindowFit::componentComplete()
{
    m_complete = true;
    fit();
}

QMargins WindowFit::frame() const
{
    // Margins that are all zero count as not yet known.
    const QMargins known = m_window->frameMargins();
    return known.isNull() ? assumedFrame() : known;
}

void WindowFit::fit()
{
    // Calls that come too early are simply dropped; componentComplete() calls again once the
    // properties are in.
    if (!m_complete || !m_window || !m_window->screen())
        return;
    const QRect workArea = m_window->screen()->availableGeometry();
    const QSize space = room(workArea, frame());
    // A QSize never set is invalid (-1, -1) and leaves the window's own limit alone.
    if (m_minimum.isValid())
        m_window->setMinimumSize(fitted(m_minimum, space));
    if (!m_window->isExposed() && !m_placed) {
        if (m_preferred.isValid())
            m_window->resize(fitted(m_preferred, space));
        return;
    }
    // As it opens (its frame now known) and on another screen: a window larger than the room shrinks to it.
    // Later the user may size and move it as they like.
    const QSize now = m_window->size();
    if (now.width() > space.width() || now.height() > space.height())
        m_window->resize(fitted(now, space));
    // A maximised or full-screen window keeps the place it was given, yet still counts as placed.
    if (!m_placed && !(m_window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        const QRect frameRect = m_window->frameGeometry();
        const QPoint place = inside(frameRect.topLeft(), frameRect.size(), workArea);
        if (place != frameRect.topLeft())
            m_window->setFramePosition(place);
    }
    // From here on the preferred size and the place are not applied again; a later run only sets
    // the minimum and shrinks what is too large.
    m_placed = true;
}

bool WindowFit::eventFilter(QObject *watched, QEvent *event)
{
    // Once mapped, the window manager's frame is known: the sizes are fitted again with it.
    if (watched == m_window && !m_placed && event->type() == QEvent::Expose && m_window->isExposed())
        QMetaObject::invokeMethod(this, &WindowFit::fit, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

} // namespace quorvel
