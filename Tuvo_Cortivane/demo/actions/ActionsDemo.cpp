/*
 * Sets up the demonstration's task store and actions backend, routes the task views to them, and
 * starts the probe the mode asks for. The world is built lazily on first use and shared by all the
 * accessors, so installTaskViews, claimStart and the check box lookups see the same store. A start
 * sizes the window before any probe runs. Check box targets come from the frames the rows report,
 * so they exist only for rows that have a frame.
 */
#include "ActionsDemo.h"

#include "DemoTaskDataStore.h"
#include "DemoTuvoActionsBackend.h"
#include "ProbeFrame.h"
#include "WindowSnapshot.h"
#include "TuvoActionsDemoTasks.h"

#include "TaskViewServices.h"
#include "analytics/AnalyticsService.h"
#include "support/Clock.h"
#include "support/NotificationCenter.h"
#include "support/UuidSource.h"
#include "tasks/TaskStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QScopeGuard>
#include <QtQml/QQmlListReference>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <memory>

namespace quorvel::ActionsDemo {

namespace {

constexpr Clock::Duration windowSizeDelay{2500};

// The store is built with the analytics service and the backend with the action tasks, so each
// member comes after the one it is built from.
struct World
{
    SilentAnalyticsService analytics;
    std::unique_ptr<TaskStore> store;
    std::unique_ptr<TuvoActionsDemoTasks> actionTasks;
    std::unique_ptr<DemoTuvoActionsBackend> backend;
};

World &world()
{
    // Built once and never deleted, so references handed out stay valid even while other statics
    // are destroyed at exit. The mode is looked at only during this first call; without one, the
    // three pointers stay null.
    static World *made = [] {
        auto *built = new World;
        if (mode()) {
            built->store = std::make_unique<TaskStore>(
                TaskStore::Collaborators{dataStore(), Clock::system(), UuidSource::system(), built->analytics});
            built->store->setReportsAnalytics(false);
            built->actionTasks = std::make_unique<TuvoActionsDemoTasks>(QUuid::createUuid(), QList<JournalTask>{},
                                                                         Clock::system());
            built->backend = std::make_unique<DemoTuvoActionsBackend>(QUuid::createUuid(), QUuid::createUuid(),
                                                                      *built->actionTasks, Clock::system(),
                                                                      NotificationCenter::shared());
        }
        return built;
    }();
    return *made;
}

// Shortest text that reads back exactly, always with a decimal: 900.0, 912.5.
QString decimalText(double value)
{
    // Very large values come out in exponent form, such as 1e+20, and take no suffix, since
    // 1e+20.0 would not read back as a number.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

QString sizeText(const QSize &size)
{
    return QStringLiteral("{%1, %2}").arg(decimalText(size.width()), decimalText(size.height()));
}

QList<QQuickItem *> panesOf(QQuickItem *split)
{
    QList<QQuickItem *> panes;
    const QQmlListReference listed(split, "panes");
    // The reference is invalid when the item has no list property of that name, and the child
    // items are used instead. A list that exists but is empty gives an empty result, not the child
    // items.
    if (listed.isValid()) {
        for (qsizetype at = 0; at < listed.count(); ++at)
            if (auto *pane = qobject_cast<QQuickItem *>(listed.at(at)))
                panes.append(pane);
        return panes;
    }
    return split->childItems();
}

} // namespace

DemoTaskDataStore &dataStore()
{
    // Made apart from the world, so the data store exists without a mode too, when the task store
    // is null.
    static DemoTaskDataStore *store = new DemoTaskDataStore(Clock::system());
    return *store;
}

TaskStore *store()
{
    return world().store.get();
}

DemoTuvoActionsBackend *actionsBackend()
{
    return world().backend.get();
}

void installTaskViews()
{
    if (!mode())
        return;
    // The page mode's picture shows the window at the size asked for, whenever the page comes up.
    if (launchNumber(QCoreApplication::arguments(), QStringLiteral("--demo-window-width")))
        WindowSnapshot::holdPicture();
    // Copies the app's services as they stand at the first call and swaps in the demonstration's
    // store, user and backend. Later calls would install this same object again.
    static TaskViewServices *services = [] {
        const TaskViewServices &app = appTaskViews();
        return new TaskViewServices{*store(),
                                    app.collaboration,
                                    app.clock,
                                    app.notifications,
                                    [] { return dataStore().currentUserId(); },
                                    []() -> std::optional<SharedUserInfo> { return std::nullopt; },
                                    app.zone,
                                    actionsBackend(),
                                    app.preferences};
    }();
    setAppTaskViews(services);
}

bool claimStart()
{
    static bool started = false;
    if (started || !mode() || !store())
        return false;
    // Set only once the checks above have passed, so a refused call does not use up the single
    // claim.
    started = true;
    return true;
}

QCoro::Task<> start(Mode chosen, TaskStore &taskStore)
{
    // The size comes first because a probe clicks at coordinates taken from the row frames. With a
    // window width given, its 2.5 s wait adds to the probe's own 5 s, so a toggle clicks no sooner
    // than 7.5 s after this call.
    co_await applyWindowSize(QCoreApplication::arguments());
    switch (chosen) {
    case Mode::toggle:
        co_await runToggleProbe(taskStore, false);
        break;
    case Mode::race:
        co_await runToggleProbe(taskStore, true);
        break;
    case Mode::add:
        co_await runAddProbe(taskStore);
        break;
    case Mode::page:
        break;
    }
}

QCoro::Task<> applyWindowSize(QStringList arguments)
{
    const std::optional<double> width = launchNumber(arguments, QStringLiteral("--demo-window-width"));
    if (!width)
        co_return;
    // Ends the hold that installTaskViews takes for the same switch. As a guard it runs on each
    // way out from here, including a missing window or split view, so the picture cannot stay
    // held.
    const auto released = qScopeGuard([] { WindowSnapshot::releasePicture(); });
    co_await Clock::system().sleep(windowSizeDelay);
    QQuickWindow *window = probeMainWindow();
    if (!window)
        co_return;
    // The fraction is cut off: 912.5 sets 912. The printed line shows the width the window then
    // reports.
    window->setWidth(int(*width));
    window->contentItem()->ensurePolished();
    // A Qt window's minimum size is its content's: there is no frame inside it to tell apart.
    printProbeLine(tag + QStringLiteral("window width %1 (minSize %2, contentMinSize %2)")
                             .arg(decimalText(window->width()), sizeText(window->minimumSize())));
    const std::optional<double> sidebar = launchNumber(arguments, QStringLiteral("--demo-sidebar-width"));
    if (!sidebar)
        co_return;
    QQuickItem *split = findSplitView(window->contentItem());
    if (!split)
        co_return;
    split->setProperty("sidebarWidth", *sidebar);
    const QList<QQuickItem *> panes = panesOf(split);
    // A layout may be waiting for the next frame to apply the new sidebar width; polishing the
    // parents now lets it settle before the pane widths are read.
    for (QQuickItem *pane : panes)
        if (pane->parentItem())
            pane->parentItem()->ensurePolished();
    // With no panes both figures print as -1.0; with a single pane both show that pane's width.
    printProbeLine(tag + QStringLiteral("sidebar %1, detail %2")
                             .arg(decimalText(panes.isEmpty() ? -1 : panes.first()->width()),
                                  decimalText(panes.isEmpty() ? -1 : panes.last()->width())));
}

QQuickItem *findSplitView(QQuickItem *item)
{
    if (!item)
        return nullptr;
    // The window's own split is the named sidebar and detail row; a page may hold a Controls SplitView.
    if (item->objectName() == QStringLiteral("mainSplitView") || item->inherits("QQuickSplitView"))
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findSplitView(child))
            return found;
    return nullptr;
}

QRectF checkboxRect(const QRectF &row)
{
    // A row at (100, 200) gives a box from (114, 210) to (134, 230), whose centre, the point to
    // click, is (124, 220).
    return QRectF(row.x() + 14, row.y() + 10, 20, 20);
}

std::optional<QRectF> checkboxRect(const QUuid &taskId)
{
    const auto found = rowFrames().constFind(taskId);
    if (found == rowFrames().constEnd())
        return std::nullopt;
    return checkboxRect(*found);
}

std::optional<ClickTarget> checkboxTarget()
{
    if (!store())
        return std::nullopt;
    return checkboxTarget(*store(), rowFrames());
}

std::optional<ClickTarget> checkboxTarget(const TaskStore &taskStore, const QHash<QUuid, QRectF> &frames)
{
    for (const JournalTask &task : taskStore.todoListTasks()) {
        if (task.isCompleted)
            continue;
        // Only the first open task is tried.
        const auto frame = frames.constFind(task.id);
        // Gives up instead of moving on: if the first open task has no frame, the answer is none
        // even when a later open task has one.
        if (frame == frames.constEnd())
            return std::nullopt;
        return ClickTarget{task.id, checkboxRect(*frame).center()};
    }
    return std::nullopt;
}

} // namespace quorvel::ActionsDemo
