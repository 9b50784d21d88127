#include "WalkRest.h"

#include "WalkItems.h"

#include <QtQuick/QQuickWindow>

#include <sys/resource.h>

#include <algorithm>

namespace walk {

WalkRest::WalkRest(int framesCeiling, double processorCeilingPercent)
    : m_framesCeiling(framesCeiling)
    , m_processorCeiling(processorCeilingPercent)
{
}

bool WalkRest::settling(const QList<QQuickWindow *> &windows)
{
    for (QQuickWindow *window : windows) {
        const QList<QObject *> objects = window->findChildren<QObject *>();
        for (QObject *object : objects) {
            if (object->inherits("QQuickAbstractAnimation") && object->property("running").toBool()
                && object->property("loops").toInt() > 0)
                return true;
        }
    }
    return false;
}

bool WalkRest::showsLiveInput(const QList<QQuickWindow *> &windows)
{
    for (QQuickWindow *window : windows) {
        const QList<QQuickItem *> items = visualItems(window->contentItem());
        for (QQuickItem *item : items) {
            if (QString::fromLatin1(item->metaObject()->className()).startsWith(QStringLiteral("CaptureWaveBars"))
                && item->isVisible() && window->isVisible())
                return true;
        }
    }
    return false;
}

QString WalkRest::runningIn(QQuickWindow *window)
{
    // What asks for frames: animations, animators and repeating timers that run, each by the item it is on.
    QStringList running;
    const QList<QObject *> objects = window->findChildren<QObject *>();
    for (QObject *object : objects) {
        const bool animation = object->inherits("QQuickAbstractAnimation") || object->inherits("QQuickAnimatedImage");
        const bool timer = object->inherits("QQmlTimer") && object->property("repeat").toBool();
        if ((!animation && !timer) || !object->property("running").toBool())
            continue;
        QString where;
        for (QObject *up = object->parent(); up && where.isEmpty(); up = up->parent()) {
            if (auto *item = qobject_cast<QQuickItem *>(up))
                where = itemPath(item);
        }
        running.append(QString::fromLatin1(object->metaObject()->className()) + QStringLiteral(" on ") + where);
        if (running.size() >= 6)
            break;
    }
    return running.isEmpty() ? QStringLiteral("no animation or timer found") : running.join(QStringLiteral(", "));
}

QHash<const QQuickItem *, QString> WalkRest::looksOf(QQuickWindow *window)
{
    QHash<const QQuickItem *, QString> looks;
    const QList<QQuickItem *> items = visualItems(window->contentItem());
    for (const QQuickItem *item : items) {
        if (!item->isVisible())
            continue;
        looks.insert(item, QStringLiteral("%1,%2 %3x%4 o%5 r%6 %7")
                               .arg(item->x())
                               .arg(item->y())
                               .arg(item->width())
                               .arg(item->height())
                               .arg(item->opacity())
                               .arg(item->rotation())
                               .arg(itemText(item)));
    }
    return looks;
}

QString WalkRest::changedIn(QQuickWindow *window, const QHash<const QQuickItem *, QString> &before)
{
    QStringList changed;
    const QHash<const QQuickItem *, QString> now = looksOf(window);
    for (auto look = now.cbegin(); look != now.cend(); ++look) {
        const auto was = before.constFind(look.key());
        if (was != before.cend() && *was != look.value())
            changed.append(itemPath(look.key()) + QStringLiteral(" (") + *was + QStringLiteral(" → ") + look.value() + u')');
        if (changed.size() >= 4)
            break;
    }
    return changed.isEmpty() ? QStringLiteral("no item's place, size, opacity or text") : changed.join(QStringLiteral(", "));
}

double WalkRest::processorSeconds()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void WalkRest::begin(const QList<QQuickWindow *> &windows)
{
    m_counted.clear();
    for (QQuickWindow *window : windows) {
        Counted counted{window, windowName(window), std::make_shared<std::atomic<int>>(0), {}, looksOf(window)};
        // Swapped on the render thread with the threaded loop: counted without a queue.
        counted.connection = connect(window, &QQuickWindow::frameSwapped, this, [frames = counted.frames] { ++*frames; },
                                     Qt::DirectConnection);
        m_counted.append(counted);
    }
    m_processorAtBegin = processorSeconds();
    m_wall.start();
}

QString WalkRest::end(QStringList *faults)
{
    const double seconds = std::max<qint64>(1, m_wall.elapsed()) / 1000.0;
    const double percent = (processorSeconds() - m_processorAtBegin) / seconds * 100.0;
    QStringList perWindow;
    for (const Counted &counted : std::as_const(m_counted)) {
        disconnect(counted.connection);
        // Counted over about a second: a count up to the ceiling passes however the timer fell.
        const double perSecond = counted.frames->load() / std::max(1.0, seconds);
        perWindow.append(QStringLiteral("%1=%2").arg(counted.name).arg(counted.frames->load()));
        if (perSecond > m_framesCeiling && counted.window)
            faults->append(QStringLiteral("%1 drew %2 frames a second at rest (running there: %3)")
                               .arg(counted.name)
                               .arg(perSecond, 0, 'f', 1)
                               .arg(runningIn(counted.window))
                           + QStringLiteral("; changed: ") + changedIn(counted.window, counted.looks));
    }
    if (percent > m_processorCeiling)
        faults->append(QStringLiteral("the app used %1 % of a core at rest").arg(percent, 0, 'f', 1));
    m_counted.clear();
    return QStringLiteral("rest %1 s cpu %2 % frames %3").arg(seconds, 0, 'f', 1).arg(percent, 0, 'f', 1).arg(perWindow.join(u' '));
}

} // namespace walk
