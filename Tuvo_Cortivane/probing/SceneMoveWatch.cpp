/*
 * Calls back when an ancestor of an item or its window changes position, by holding a connection
 * to each of them. The item's own moves are left to its owner.
 */
#include "SceneMoveWatch.h"

#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

namespace quorvel::EntryPageDemo {

void SceneMoveWatch::release()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
}

void SceneMoveWatch::watch(QQuickItem *item)
{
    // Dropping the old connections first keeps a repeated call from reporting each move twice, and
    // a null item then simply ends the watch.
    release();
    if (!item)
        return;
    const auto moved = [this] { m_moved(); };
    for (QQuickItem *above = item->parentItem(); above; above = above->parentItem()) {
        m_connections.append(QObject::connect(above, &QQuickItem::xChanged, above, moved));
        m_connections.append(QObject::connect(above, &QQuickItem::yChanged, above, moved));
        // A parent's reparenting changes the chain itself.
        m_connections.append(QObject::connect(above, &QQuickItem::parentChanged, item, [this, item] { watch(item); }));
    }
    // An item without a window gets no window connections, so its owner watches again once it
    // enters one.
    if (QQuickWindow *window = item->window()) {
        m_connections.append(QObject::connect(window, &QWindow::xChanged, item, moved));
        m_connections.append(QObject::connect(window, &QWindow::yChanged, item, moved));
    }
}

} // namespace quorvel::EntryPageDemo
