#include "IdleFrames.h"

#include "EventWait.h"
#include "SceneAtRest.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtQuick/QQuickWindow>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace quorvel::test {
namespace {

// Running animations and ticking busy signs.
bool keepsDrawing(const QObject *object)
{
    return (object->inherits("QQuickAbstractAnimation") && object->property("running").toBool())
        || (object->inherits("quorvel::OnScreenTicker") && object->property("ticking").toBool());
}

qint64 processorNanoseconds()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return qint64(used.tv_sec) * 1000000000 + used.tv_nsec;
}

// The frames a window swaps from now on, and how long since its last.
struct SwapCount
{
    explicit SwapCount(QQuickWindow *window)
    {
        sinceFrame.start();
        counting = QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] {
            ++frames;
            sinceFrame.restart();
        });
    }
    ~SwapCount() { QObject::disconnect(counting); }
    SwapCount(const SwapCount &) = delete;
    SwapCount &operator=(const SwapCount &) = delete;
    // Until the window drew nothing for `quietMs`; false if it never went quiet within `ceilingMs`.
    bool quiet(int quietMs, int ceilingMs)
    {
        return waitUntil([&] { return sinceFrame.elapsed() >= quietMs; }, ceilingMs);
    }

    int frames = 0;
    QElapsedTimer sinceFrame;
    QMetaObject::Connection counting;
};

} // namespace

IdleFrames framesWhileIdle(QQuickWindow *window, int observeMs, int quietMs, int ceilingMs)
{
    IdleFrames result;
    if (!window)
        return result;
    SwapCount count(window);
    // The window draws on its render thread; a frame that is due comes within the quiet span.
    window->requestUpdate();
    result.settled = count.quiet(quietMs, ceilingMs);
    count.frames = 0;
    QElapsedTimer wall;
    wall.start();
    const qint64 processorBefore = processorNanoseconds();
    const QDeadlineTimer observed(observeMs);
    waitUntil([&] { return observed.hasExpired(); }, observeMs + 1000);
    result.drawn = count.frames;
    if (const qint64 elapsed = wall.nsecsElapsed(); elapsed > 0)
        result.processorShare = double(processorNanoseconds() - processorBefore) / double(elapsed);
    std::printf("idle for %d ms: %d frames, %.2f %% of one core\n", observeMs, result.drawn, result.processorShare * 100);
    result.running = objectsInScene(window, keepsDrawing);
    return result;
}

int framesForOneChange(QQuickWindow *window, const std::function<void()> &change, int quietMs, int ceilingMs)
{
    if (!window)
        return -1;
    SwapCount count(window);
    window->requestUpdate();
    const bool still = count.quiet(quietMs, ceilingMs);
    count.frames = 0;
    change();
    // The change's first frame may come on a later turn: the quiet span counts from the change on.
    count.sinceFrame.restart();
    count.quiet(quietMs, ceilingMs);
    return still ? count.frames : -1;
}

double framesWhileFed(QQuickWindow *window, const std::function<void()> &feed, int everyMs, int observeMs, int quietMs,
                      int ceilingMs)
{
    if (!window)
        return -1;
    SwapCount count(window);
    window->requestUpdate();
    const bool still = count.quiet(quietMs, ceilingMs);
    QTimer feeding;
    feeding.setTimerType(Qt::PreciseTimer);
    QObject::connect(&feeding, &QTimer::timeout, feed);
    feeding.start(everyMs);
    // The first changes' frames are the display's way in, not its pace.
    const QDeadlineTimer warm(200);
    waitUntil([&] { return warm.hasExpired(); }, 1200);
    count.frames = 0;
    QElapsedTimer wall;
    wall.start();
    const QDeadlineTimer observed(observeMs);
    waitUntil([&] { return observed.hasExpired(); }, observeMs + 1000);
    const double perSecond = double(count.frames) * 1000.0 / double(std::max<qint64>(1, wall.elapsed()));
    feeding.stop();
    std::printf("fed every %d ms for %d ms: %.1f frames a second\n", everyMs, observeMs, perSecond);
    return still ? perSecond : -1;
}

} // namespace quorvel::test
