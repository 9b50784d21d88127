#pragma once

#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>

#include <functional>

class QQuickItem;

namespace quorvel::EntryPageDemo {

// Tells a reporter when its place on the screen may have changed although its own geometry did not: an
// item above it moved or resized (a layout settling, a list scrolling) or its window moved.
class SceneMoveWatch
{
public:
    explicit SceneMoveWatch(std::function<void()> moved) : m_moved(std::move(moved)) { }
    ~SceneMoveWatch() { release(); }
    SceneMoveWatch(const SceneMoveWatch &) = delete;
    SceneMoveWatch &operator=(const SceneMoveWatch &) = delete;

    // Follows the items above `item` and its window as they are now; called again after a reparenting.
    void watch(QQuickItem *item);

private:
    void release();

    std::function<void()> m_moved;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace quorvel::EntryPageDemo
