#pragma once

// What the page benchmarks share: a window made from QML text and timed to its first drawn frame, the
// frame after a scroll step, and the process's resident memory.
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <time.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

namespace pageframes {

// Resident memory in megabytes, from the kernel's account of this process.
inline double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').constFirst().toDouble() / 1024.0;
    return -1;
}

inline QQuickItem *findNamed(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findNamed(child, name))
            return found;
    return nullptr;
}

struct ShownPage
{
    std::unique_ptr<QObject> root;
    QQuickWindow *window = nullptr;
    // From the start of the page's creation to its first drawn frame.
    double shownMilliseconds = -1;
    QString error;
};

// Creates the window `qml` describes and shows it, timed to its first frame.
inline ShownPage showPage(QQmlEngine &engine, const QByteArray &qml, const QUrl &url, const QVariantMap &properties = {})
{
    ShownPage page;
    QElapsedTimer elapsed;
    elapsed.start();
    QQmlComponent component(&engine);
    component.setData(qml, url);
    if (!QTest::qWaitFor([&] { return !component.isLoading(); }, 30000)) {
        page.error = QStringLiteral("the page did not load");
        return page;
    }
    if (!component.isReady()) {
        page.error = component.errorString();
        return page;
    }
    page.root.reset(component.createWithInitialProperties(properties));
    page.window = qobject_cast<QQuickWindow *>(page.root.get());
    if (!page.window) {
        page.error = QStringLiteral("the page is not a window");
        return page;
    }
    bool firstFrame = false;
    // Let go once this returns: later frames would write to a flag that no longer exists.
    const QMetaObject::Connection shown =
        QObject::connect(page.window, &QQuickWindow::frameSwapped, page.window, [&] { firstFrame = true; });
    page.window->show();
    const bool drawn = QTest::qWaitFor([&] { return firstFrame; }, 60000);
    QObject::disconnect(shown);
    if (!drawn) {
        page.error = QStringLiteral("no frame was drawn");
        return page;
    }
    page.shownMilliseconds = double(elapsed.nsecsElapsed()) / 1e6;
    return page;
}

// The user-interface thread's processor time so far, in milliseconds.
inline double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// What a frame after a change costs: the user-interface thread's own time from the change to the frame's
// swap (what it spends building rows, laying out and drawing; with the single-threaded render loop the
// drawing is on that thread too), and the time until the frame is on screen, waits for the frame's turn
// included. Negative when no frame came.
struct FrameCost
{
    double work = -1;
    double latency = -1;
};

inline FrameCost frameCostAfter(QQuickWindow *window, const std::function<void()> &change)
{
    bool drawn = false;
    double workEnd = 0;
    const QMetaObject::Connection done = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (!drawn)
            workEnd = threadMilliseconds();
        drawn = true;
    });
    QElapsedTimer elapsed;
    elapsed.start();
    const double workStart = threadMilliseconds();
    change();
    window->update();
    const bool ok = QTest::qWaitFor([&] { return drawn; }, 30000);
    QObject::disconnect(done);
    if (!ok)
        return {};
    return {workEnd - workStart, double(elapsed.nsecsElapsed()) / 1e6};
}

// One step of a wheel down a list view (back to its top at the end) and the frame that shows it.
inline FrameCost scrollStep(QQuickWindow *window, QQuickItem *list, double step)
{
    return frameCostAfter(window, [&] {
        const double top = list->property("originY").toDouble();
        const double last = top + list->property("contentHeight").toDouble() - list->height();
        double next = list->property("contentY").toDouble() + step;
        if (next > last)
            next = top;
        list->setProperty("contentY", next);
    });
}

struct Spread
{
    double mean = 0;
    double worst = 0;
    double p95 = 0;
};

inline Spread spreadOf(std::vector<double> values)
{
    Spread spread;
    if (values.empty())
        return spread;
    std::sort(values.begin(), values.end());
    spread.mean = std::accumulate(values.cbegin(), values.cend(), 0.0) / double(values.size());
    spread.worst = values.back();
    spread.p95 = values[std::min(values.size() - 1, values.size() * 95 / 100)];
    return spread;
}

} // namespace pageframes
