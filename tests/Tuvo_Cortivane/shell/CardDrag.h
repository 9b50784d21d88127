#pragma once

#include "PanelDragHandle.h"

#include <QtCore/QCoreApplication>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

namespace quorvel::test {

// What dragging a floating card by a point of its background did: whether the press reached the shared
// drag handle, and how far the window moved once released and after one more pointer move.
struct CardDrag
{
    bool reachedHandle = false;
    QPoint released;
    QPoint afterRelease;
};

// Whether a drag handle among the visual children of `item` holds a press.
inline bool pressedHandleUnder(QQuickItem *item)
{
    if (auto *handle = qobject_cast<PanelDragHandle *>(item); handle && handle->isPressed())
        return true;
    for (QQuickItem *child : item->childItems()) {
        if (pressedHandleUnder(child))
            return true;
    }
    return false;
}

// A press at `at` (window coordinates), 20 moves of (3, 2) px on the screen, the release, then a further
// move: a card that let go stays at (60, 40).
inline CardDrag dragByBackground(QQuickWindow &window, QPoint at)
{
    CardDrag drag;
    const QPoint origin = window.position();
    const QPoint press = origin + at;
    // The pointer keeps its place on the screen while the window moves under it.
    const auto local = [&window](QPoint onScreen) { return onScreen - window.position(); };
    QTest::mousePress(&window, Qt::LeftButton, {}, at);
    drag.reachedHandle = pressedHandleUnder(window.contentItem());
    for (int step = 1; step <= 20; ++step)
        QTest::mouseMove(&window, local(press + QPoint(3 * step, 2 * step)));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, local(press + QPoint(60, 40)));
    drag.released = window.position() - origin;
    QTest::mouseMove(&window, local(press + QPoint(160, 120)));
    QCoreApplication::processEvents();
    drag.afterRelease = window.position() - origin;
    return drag;
}

} // namespace quorvel::test
