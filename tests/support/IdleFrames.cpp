#include "IdleFrames.h"

#include "EventWait.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtQuick/QQuickWindow>

namespace quorvel::test {

IdleFrames framesWhileIdle(QQuickWindow *window, int observeMs, int quietMs, int ceilingMs)
{
    IdleFrames result;
    if (!window)
        return result;
    int frames = 0;
    QElapsedTimer sinceFrame;
    sinceFrame.start();
    const QMetaObject::Connection counting = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        ++frames;
        sinceFrame.restart();
    });
    // The window draws on its render thread; a frame that is due comes within the quiet span.
    window->requestUpdate();
    result.settled = waitUntil([&] { return sinceFrame.elapsed() >= quietMs; }, ceilingMs);
    frames = 0;
    const QDeadlineTimer observed(observeMs);
    waitUntil([&] { return observed.hasExpired(); }, observeMs + 1000);
    result.drawn = frames;
    QObject::disconnect(counting);
    return result;
}

} // namespace quorvel::test
