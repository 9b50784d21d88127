#include "IdleFrames.h"

#include "EventWait.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtQuick/QQuickWindow>

#include <cstdio>
#include <ctime>

namespace quorvel::test {
namespace {

void collectRunning(const QObject *object, QStringList &running)
{
    for (const QObject *child : object->children()) {
        if (child->inherits("QQuickAbstractAnimation") && child->property("running").toBool()) {
            const QObject *owner = child->parent();
            while (owner && owner->objectName().isEmpty() && owner->parent())
                owner = owner->parent();
            running.append(QString::fromLatin1(child->metaObject()->className()) + QLatin1Char(' ') + child->objectName()
                           + QStringLiteral(" in ") + (owner ? owner->objectName() : QString()));
        }
        collectRunning(child, running);
    }
}

qint64 processorNanoseconds()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return qint64(used.tv_sec) * 1000000000 + used.tv_nsec;
}

} // namespace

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
    QElapsedTimer wall;
    wall.start();
    const qint64 processorBefore = processorNanoseconds();
    const QDeadlineTimer observed(observeMs);
    waitUntil([&] { return observed.hasExpired(); }, observeMs + 1000);
    result.drawn = frames;
    if (const qint64 elapsed = wall.nsecsElapsed(); elapsed > 0)
        result.processorShare = double(processorNanoseconds() - processorBefore) / double(elapsed);
    QObject::disconnect(counting);
    std::printf("idle for %d ms: %d frames, %.2f %% of one core\n", observeMs, result.drawn, result.processorShare * 100);
    collectRunning(window->contentItem(), result.running);
    collectRunning(window, result.running);
    return result;
}

} // namespace quorvel::test
