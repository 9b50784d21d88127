// What drawing the large map costs the render thread, through the real scene graph: the whole map in a
// 1920×1080 window redrawn every frame while its motion runs. Run it on the desktop it is meant for, or
// under Xvfb (xvfb-run -s "-screen 0 1920x1080x24"), where the window is drawn in software; prints the
// render thread's time per frame (sync, render and swap) and the gap between frames, after a warm-up.

#include "BuiltWith.h"

#include "DodorMapLargeMap.h"

#include "dodor/map/canvas/DodorMapCanvas.h"
#include "dodor/map/canvas/DodorMapCanvasScene.h"
#include "dodormap/DodorMapCanvasEngine.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMetaObject>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtQuick/QQuickWindow>

#include <ctime>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

using namespace quorvel;
using namespace dodor_large_map;

namespace {

constexpr int kWarmUpFrames = 30;
constexpr int kMeasuredFrames = 150;

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

} // namespace

int main(int argc, char **argv)
{
    printBuiltWith();
    QGuiApplication app(argc, argv);
    const QSize size(1920, 1080);
    QQuickWindow window;
    window.resize(size);
    DodorMapCanvas canvas(window.contentItem());
    canvas.setSize(size);
    fillLargeMap(canvas, size);

    QElapsedTimer clock;
    clock.start();
    std::mutex lock;
    std::vector<double> renderMs;
    std::vector<double> gapMs;
    std::atomic<qint64> syncStarted = 0;
    std::atomic<qint64> syncStartedCpu = 0;
    std::vector<double> renderCpuMs;
    const auto threadCpu = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    };
    const auto processCpu = [] {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    };
    qint64 processCpuFrom = 0;
    qint64 lastSwap = -1;
    int swapped = 0;
    // Both on the render thread: from the sync that hands the frame over to the swap that shows it.
    QObject::connect(&window, &QQuickWindow::beforeSynchronizing, &window,
                     [&] {
                         syncStarted = clock.nsecsElapsed();
                         syncStartedCpu = threadCpu();
                     }, Qt::DirectConnection);
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
        const qint64 now = clock.nsecsElapsed();
        std::lock_guard guard(lock);
        if (++swapped == kWarmUpFrames)
            processCpuFrom = processCpu();
        if (swapped > kWarmUpFrames) {
            renderMs.push_back(double(now - syncStarted) / 1e6);
            renderCpuMs.push_back(double(threadCpu() - syncStartedCpu) / 1e6);
            if (lastSwap >= 0)
                gapMs.push_back(double(now - lastSwap) / 1e6);
        }
        lastSwap = now;
    }, Qt::DirectConnection);

    double now = 1;
    int frames = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &canvas, [&] {
        if (++frames >= kWarmUpFrames + kMeasuredFrames) {
            QCoreApplication::quit();
            return;
        }
        now += 1.0 / 60;
        canvas.engine()->step(now);
        canvas.requestFrame();
    }, Qt::QueuedConnection);
    window.show();
    canvas.requestFrame();
    QTimer::singleShot(120000, &app, &QCoreApplication::quit);
    app.exec();

    std::lock_guard guard(lock);
    const double processCpuMs = double(processCpu() - processCpuFrom) / 1e6 / double(std::max<size_t>(renderMs.size(), 1));
    qsizetype triangles = 0;
    for (const auto &pass : canvas.lastScene().batches) {
        for (const DodorCanvasBatch &batch : pass)
            triangles += batch.indexCount() / 3;
    }
    std::printf("Whole map at %dx%d (%d projects, %d folders, %d notes, %d edges), %zu frames: render thread "
                "median %.1f ms (its processor time %.1f), 90th %.1f, longest %.1f; processor time a frame, all threads %.1f; gap between frames median %.1f, longest %.1f; "
                "%lld vertices, %lld triangles\n",
                size.width(), size.height(), kProjects, kFolders, kNotes, kEdges, renderMs.size(),
                percentile(renderMs, 0.5), percentile(renderCpuMs, 0.5), percentile(renderMs, 0.9),
                percentile(renderMs, 1), processCpuMs,
                percentile(gapMs, 0.5), percentile(gapMs, 1), (long long)canvas.lastScene().vertexCount(),
                (long long)triangles);
    return renderMs.empty() ? 1 : 0;
}
