#include "ItemOnScreenWatch.h"

#include "X11Stacking.h"

#include <QtCore/QEvent>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

namespace quorvel {

ItemOnScreenWatch::ItemOnScreenWatch(QObject *parent)
    : QObject(parent)
{
    // X11 tells a covered window nothing: another program's window mapped, raised or made full screen.
    connect(&X11Stacking::shared(), &X11Stacking::stackingChanged, this, &ItemOnScreenWatch::update);
}

ItemOnScreenWatch::~ItemOnScreenWatch()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void ItemOnScreenWatch::setItem(QQuickItem *item)
{
    if (m_item == item)
        return;
    if (m_item)
        m_item->disconnect(this);
    m_item = item;
    if (item) {
        connect(item, &QQuickItem::visibleChanged, this, &ItemOnScreenWatch::update);
        connect(item, &QQuickItem::windowChanged, this, &ItemOnScreenWatch::followWindow);
        connect(item, &QObject::destroyed, this, &ItemOnScreenWatch::followWindow);
    }
    followWindow();
}

void ItemOnScreenWatch::followWindow()
{
    QQuickWindow *window = m_item ? m_item->window() : nullptr;
    if (window != m_window) {
        for (const QMetaObject::Connection &connection : std::as_const(m_windowConnections))
            disconnect(connection);
        m_windowConnections.clear();
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window;
        if (window) {
            m_windowConnections = {
                connect(window, &QWindow::visibilityChanged, this, &ItemOnScreenWatch::update),
                connect(window, &QWindow::visibleChanged, this, &ItemOnScreenWatch::update),
            };
            // Qt signals no change of exposure; the window's own events say it.
            window->installEventFilter(this);
        }
    }
    update();
}

bool ItemOnScreenWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Expose)
        update();
    return QObject::eventFilter(watched, event);
}

bool ItemOnScreenWatch::readOnScreen() const
{
    QQuickWindow *window = m_item ? m_item->window() : nullptr;
    if (!window || !m_item->isVisible() || !window->isVisible() || !window->isExposed()
        || window->visibility() == QWindow::Minimized || window->visibility() == QWindow::Hidden)
        return false;
    const QRect inWindow = m_item->mapRectToScene(QRectF(0, 0, m_item->width(), m_item->height())).toAlignedRect()
                               & QRect(QPoint(), window->size());
    if (inWindow.isEmpty())
        return false;
    return !X11Stacking::visibleRegion(window, inWindow, X11Stacking::Coverers::otherPrograms).isEmpty();
}

void ItemOnScreenWatch::update()
{
    const bool onScreen = readOnScreen();
    if (onScreen == m_onScreen)
        return;
    m_onScreen = onScreen;
    Q_EMIT onScreenChanged();
}

} // namespace quorvel
