/*
 * Measures whether the resting app is really idle, by frames drawn per window, processor time of
 * the whole process and timer wakes between begin() and end(). begin() takes the starting readings
 * and connects a frame counter to each window. end() takes the differences, holds them against the
 * ceilings and words the faults, with the static helpers naming what ran, what changed and which
 * threads were busy. Frame counts arrive on the render thread through shared atomics, while the
 * rest of the state is plain members. A frame fault is held over one begin() and end() pair, so
 * the object must be kept between the two looks.
 */
#include "WalkRest.h"

#include "WalkFrameCauses.h"
#include "WalkItems.h"
#include "WalkWakes.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QGuiApplication>
#include <QtQuick/QQuickWindow>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace walk {

WalkRest::WalkRest(int framesCeiling, double processorCeilingPercent, double liveProcessorCeilingPercent,
                   int wakesCeiling)
    : m_framesCeiling(framesCeiling)
    , m_processorCeiling(processorCeilingPercent)
    , m_liveProcessorCeiling(liveProcessorCeilingPercent)
    , m_wakesCeiling(wakesCeiling)
{
}

// Defined here, where WalkWakes is a complete type: the header only declares it, and the
// unique_ptr member needs the full type to delete it.
WalkRest::~WalkRest() = default;

bool WalkRest::settling(const QList<QQuickWindow *> &windows)
{
    // An endless animation has a negative `loops` (Animation.Infinite is -1), so it does not count
    // as settling. Waiting for it would not end, and the frame count is what judges it.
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

int WalkRest::liveFramesCeiling(QQuickWindow *window)
{
    // The app's marker is the attached object, a child of the item it marks; the walk is not linked with the app,
    // so it reads the marker's properties as the running app states them.
    int ceiling = 0;
    // A null or hidden window gives 0, which callers read as "not live".
    if (!window || !window->isVisible())
        return ceiling;
    const QList<QQuickItem *> items = visualItems(window->contentItem());
    // With several live markers the highest ceiling holds for the window: 12 and 20 give 20, not
    // their sum.
    for (QQuickItem *item : items) {
        for (QObject *child : item->children()) {
            if (child->inherits("quorvel::LiveDisplay") && child->property("live").toBool())
                ceiling = std::max(ceiling, child->property("framesCeiling").toInt());
        }
    }
    return ceiling;
}

bool WalkRest::showsLiveInput(const QList<QQuickWindow *> &windows)
{
    // A marker that is live but states a ceiling of 0 does not make its window live, here or in
    // end().
    return std::any_of(windows.cbegin(), windows.cend(), [](QQuickWindow *window) { return liveFramesCeiling(window) > 0; });
}

QString WalkRest::runningIn(QQuickWindow *window)
{
    // What asks for frames: animations, animators and repeating timers that run, each by the item it is on.
    QStringList running;
    const QList<QObject *> objects = window->findChildren<QObject *>();
    for (QObject *object : objects) {
        const bool animation = object->inherits("QQuickAbstractAnimation") || object->inherits("QQuickAnimatedImage");
        // A timer that fires once is left out, as it cannot keep a window drawing.
        const bool timer = object->inherits("QQmlTimer") && object->property("repeat").toBool();
        if ((!animation && !timer) || !object->property("running").toBool())
            continue;
        QString where;
        // An animation's parent may be another animation or a plain object, so the search climbs
        // to the nearest item. Without one, the path stays empty.
        for (QObject *up = object->parent(); up && where.isEmpty(); up = up->parent()) {
            if (auto *item = qobject_cast<QQuickItem *>(up))
                where = itemPath(item);
        }
        running.append(QString::fromLatin1(object->metaObject()->className()) + QStringLiteral(" on ") + where);
        if (running.size() >= 6)
            break;
    }
    // runningElsewhere() knows an idle window by the start of this text, so the two must be
    // changed together.
    return running.isEmpty() ? QStringLiteral("no animation or timer found") : running.join(QStringLiteral(", "));
}

QString WalkRest::runningElsewhere(QQuickWindow *window)
{
    // With the threaded render loop one animation driver serves every window, and a window that drew last asks
    // for the next frame while any animation of the app runs: hidden windows' and unseen items' count too.
    QStringList running;
    const QWindowList windows = QGuiApplication::allWindows();
    for (QWindow *other : windows) {
        // allWindows() also returns windows that are not Qt Quick's. The cast gives null for
        // those, and they are skipped.
        auto *quick = qobject_cast<QQuickWindow *>(other);
        if (!quick || quick == window)
            continue;
        const QString said = runningIn(quick);
        if (!said.startsWith(QStringLiteral("no animation")))
            running.append(windowName(quick) + (quick->isVisible() ? QString() : QStringLiteral(" (hidden)"))
                           + QStringLiteral(": ") + said);
    }
    return running.isEmpty() ? QStringLiteral("nothing") : running.join(QStringLiteral(" | "));
}

QString WalkRest::changedIn(QQuickWindow *window, const QHash<const QQuickItem *, QString> &before)
{
    QStringList changed;
    // Keys of `before` may point to items destroyed since, so they serve only for lookup. Paths
    // are read from the keys of `now`, whose items still exist. An item that appeared or vanished
    // meanwhile is not reported, as it has only one look.
    const QHash<const QQuickItem *, QString> now = itemLooks(window);
    for (auto look = now.cbegin(); look != now.cend(); ++look) {
        const auto was = before.constFind(look.key());
        if (was != before.cend() && *was != look.value())
            changed.append(itemPath(look.key()) + QStringLiteral(" (") + *was + QStringLiteral(" → ") + look.value() + u')');
        if (changed.size() >= 4)
            break;
    }
    return changed.isEmpty() ? QStringLiteral("no item's look") : changed.join(QStringLiteral(", "));
}

double WalkRest::processorSeconds()
{
    // User and system time of all the process's threads together, so several busy threads can
    // bring the share above 100 %. Seconds and microseconds are summed apart: 1 s 700000 µs and 0
    // s 500000 µs give 1 + 1.2 = 2.2.
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

QHash<qint64, std::pair<QString, qint64>> WalkRest::threadTicks()
{
    QHash<qint64, std::pair<QString, qint64>> ticks;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(tid + QStringLiteral("/stat")));
        // A thread may end between the listing and this read. It is then left out.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "<tid> (<name>) <state> …": the name may hold spaces, so the fields are read after its last ')'.
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        // Skipping ") " puts the state, the stat's third field, at index 0. A field's index is
        // therefore its number less three, and the 14th is at 11.
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        // utime and stime are the stat's 14th and 15th fields, the 12th and 13th after the name.
        if (fields.size() > 12)
            ticks.insert(tid.toLongLong(), {QString::fromUtf8(line.mid(open + 1, close - open - 1)), fields.at(11).toLongLong() + fields.at(12).toLongLong()});
    }
    return ticks;
}

QString WalkRest::busiestThreads(const QHash<qint64, std::pair<QString, qint64>> &before, double seconds)
{
    const double perSecond = double(sysconf(_SC_CLK_TCK));
    QList<std::pair<double, QString>> used;
    const QHash<qint64, std::pair<QString, qint64>> now = threadTicks();
    for (auto thread = now.cbegin(); thread != now.cend(); ++thread) {
        // A thread started since `before` has no entry there and counts from 0 ticks. At 100 ticks
        // a second, 12 more ticks over 1.5 s are 0.12 s of processor time, or 8 %.
        const double percent = double(thread->second - before.value(thread.key()).second) / perSecond / seconds * 100.0;
        if (percent >= 1.0)
            used.append({percent, QStringLiteral("%1 %2 %").arg(thread->first).arg(percent, 0, 'f', 1)});
    }
    std::sort(used.begin(), used.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QStringList said;
    for (qsizetype index = 0; index < std::min<qsizetype>(4, used.size()); ++index)
        said.append(used.at(index).second);
    return said.isEmpty() ? QStringLiteral("none over 1 %") : said.join(QStringLiteral(", "));
}

void WalkRest::begin(const QList<QQuickWindow *> &windows)
{
    // Connections left by a begin() without its end() are cut first, or their lambdas would go on
    // running beside the new ones.
    for (const Counted &counted : std::as_const(m_counted))
        disconnect(counted.connection);
    m_counted.clear();
    // Started before any window is connected, since the lambda reads this clock from its first
    // frame on.
    m_wall->start();
    for (QQuickWindow *window : windows) {
        // The values follow the order of Counted's fields. The counters are shared pointers
        // because the lambda and the copy in the list must reach the same atomics, and a swap
        // still under way keeps them alive after the list is cleared.
        Counted counted{window,
                        windowName(window),
                        std::make_shared<std::atomic<int>>(0),
                        std::make_shared<std::atomic<qint64>>(0),
                        {},
                        itemLooks(window),
                        std::make_shared<WalkFrameCauses>(window),
                        liveFramesCeiling(window)};
        // Swapped on the render thread with the threaded loop: counted without a queue.
        counted.connection = connect(
            window, &QQuickWindow::frameSwapped, this,
            [frames = counted.frames, last = counted.lastFrame, wall = m_wall] {
                ++*frames;
                *last = wall->elapsed();
            },
            Qt::DirectConnection);
        m_counted.append(counted);
    }
    // Switched on for the length of the count; end() switches it off again.
    countUpdateCalls(true);
    m_wakes = std::make_unique<WalkWakes>();
    m_threadsAtBegin = threadTicks();
    // Read last, so that the processor time spent on the looks, causes and thread list above is
    // not charged to the app.
    m_processorAtBegin = processorSeconds();
}

bool WalkRest::quietFor(int ms) const
{
    // `lastFrame` starts at 0, so a window that has not drawn counts as quiet since begin(). With
    // `ms` 500 and a last frame at 300, this is false at 700 and true from 800. With no windows
    // counted, only the elapsed time decides.
    const qint64 now = m_wall->elapsed();
    if (now < ms)
        return false;
    return std::all_of(m_counted.cbegin(), m_counted.cend(),
                       [&](const Counted &counted) { return now - counted.lastFrame->load() >= ms; });
}

QString WalkRest::end(QStringList *faults)
{
    // At least one millisecond, as the shares and rates below divide by it.
    const double seconds = std::max<qint64>(1, m_wall->elapsed()) / 1000.0;
    countUpdateCalls(false);
    // Moved into a local, so it is freed on whichever return is taken. It is null if no begin()
    // came before, hence the checks below.
    const std::unique_ptr<WalkWakes> wakes = std::move(m_wakes);
    // What the count of causes spent is the walk's, not the app's.
    double spent = 0;
    for (const Counted &counted : std::as_const(m_counted))
        spent += counted.causes->spentSeconds();
    // Taken before the fault texts are built, whose searches through the windows cost time of
    // their own. For example, 0.30 s used, less 0.05 s spent by the walk, over 1 s is 25 %. The
    // subtraction may fall below zero, so it is held at 0.
    const double percent = std::max(0.0, processorSeconds() - m_processorAtBegin - spent) / seconds * 100.0;
    QStringList perWindow;
    QStringList found;
    bool drewOverTheCeiling = false;
    bool live = false;
    for (const Counted &counted : std::as_const(m_counted)) {
        // A count shorter than a second is not scaled up: 5 frames in 0.8 s stay 5 a second, not
        // 6.25, while 5 in 1.25 s are 4.
        disconnect(counted.connection);
        // Counted over about a second: a count up to the ceiling passes however the timer fell.
        const double perSecond = counted.frames->load() / std::max(1.0, seconds);
        perWindow.append(QStringLiteral("%1=%2").arg(counted.name).arg(counted.frames->load())
                         + (counted.liveCeiling > 0 ? QStringLiteral(" (live)") : QString()));
        live = live || counted.liveCeiling > 0;
        // A live marker can only raise the ceiling: with a general ceiling of 5, a marker of 3
        // still allows 5 and one of 20 allows 20.
        const int ceiling = counted.liveCeiling > 0 ? std::max(counted.liveCeiling, m_framesCeiling) : m_framesCeiling;
        // The pointer is null if the window was destroyed during the count. Its frames still stand
        // in the report line, but there is nothing left to describe a fault from.
        const bool overTheCeiling = perSecond > ceiling && counted.window;
        drewOverTheCeiling = drewOverTheCeiling || overTheCeiling;
        if (overTheCeiling)
            found.append(QStringLiteral("%1 drew %2 frames a second at rest%3 (running there: %4)")
                             .arg(counted.name)
                             .arg(perSecond, 0, 'f', 1)
                             .arg(counted.liveCeiling > 0 ? QStringLiteral(" over live input (%1 at most)").arg(ceiling) : QString())
                             .arg(runningIn(counted.window))
                         + QStringLiteral("; changed: ") + changedIn(counted.window, counted.looks)
                         + QStringLiteral("; ") + counted.causes->said() + QStringLiteral("; running elsewhere: ")
                         + runningElsewhere(counted.window));
    }
    // Each timer of the app's own clock is held to the ceiling (several slow ones may fall in one second); the rest of
    // what woke it is named with it. What feeds a live display (a recording's level every 50 ms) is held by its frames.
    const std::pair<int, QString> busiest = wakes ? wakes->busiestClockTimer() : std::pair<int, QString>{};
    // One live window lifts this check for the whole app. The fault goes straight to `faults` and
    // does not wait for a second look.
    if (!live && busiest.first / seconds > m_wakesCeiling)
        faults->append(QStringLiteral("a timer woke the app %1 times a second at rest: %2; all that woke it: %3")
                           .arg(busiest.first / seconds, 0, 'f', 1)
                           .arg(busiest.second, wakes->said()));
    if (percent > (live ? m_liveProcessorCeiling : m_processorCeiling))
        found.append(QStringLiteral("the app used %1 % of a core at rest%2 (frames %3; woken by %4; busiest threads: %5)")
                         .arg(percent, 0, 'f', 1)
                         .arg(live ? QStringLiteral(" over live input") : QString())
                         .arg(perWindow.join(u' '))
                         .arg(wakes ? wakes->said() : QString(), busiestThreads(m_threadsAtBegin, seconds)));
    m_counted.clear();
    const QString line = QStringLiteral("rest %1 s cpu %2 % frames %3 wakes %4 (%5)")
                             .arg(seconds, 0, 'f', 1)
                             .arg(percent, 0, 'f', 1)
                             .arg(perWindow.join(u' '))
                             .arg(wakes ? wakes->total() : 0)
                             .arg(wakes ? wakes->said() : QString());
    // Only frames over the ceiling ask for a second look; too much processor time alone is
    // reported at once. When both occur, the processor fault waits in `m_firstLook` with the frame
    // fault.
    if (!m_secondLookDue && drewOverTheCeiling) {
        m_secondLookDue = true;
        m_firstLook = found;
        return line + QStringLiteral("; a second look is due");
    }
    // The flag is cleared whatever the outcome, so the next rest starts with a first look.
    // Anything found now, frames or processor, also brings back the first look's faults, listed
    // ahead of the new ones.
    if (m_secondLookDue) {
        m_secondLookDue = false;
        const QStringList firstLook = std::exchange(m_firstLook, {});
        if (found.isEmpty())
            return line + QStringLiteral("; rested after a change that ended by itself: ")
                + firstLook.join(QStringLiteral(" | "));
        for (const QString &fault : firstLook)
            faults->append(QStringLiteral("(first look) ") + fault);
    }
    faults->append(found);
    return line;
}

} // namespace walk
