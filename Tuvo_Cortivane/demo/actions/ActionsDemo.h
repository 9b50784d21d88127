#pragma once

#include <QtCore/QHash>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include "ActionsDemoSwitch.h"

#include <optional>

class QQuickItem;

namespace quorvel {

class DemoTaskDataStore;
class DemoTuvoActionsBackend;
class TaskStore;

// "--demo-actions [page|toggle|race|add]": the Actions page over nine tasks held in memory with
// network-like waits, its rows reporting where they are so a probe can tick one. Nothing without the
// switch; nothing of it reaches the backend or the disk.
namespace ActionsDemo {

// The run's world, made on first use and kept until the process ends. `store` and `actionsBackend` are
// null without a mode.
DemoTaskDataStore &dataStore();
TaskStore *store();
DemoTuvoActionsBackend *actionsBackend();

// With a mode: the task views (the Actions page, its rows and sheets) use the demonstration's store and
// actions backend from here on. Called once at start-up, before the window loads.
void installTaskViews();

// The Actions page's first start-up work in a demo run: true once per launch.
bool claimStart();
// Sizes the window, then runs the mode's probe; page mode shows the page only.
QCoro::Task<> start(Mode mode, TaskStore &store);
// "--demo-window-width W" (2.5 s after launch) and "--demo-sidebar-width S" beside it.
QCoro::Task<> applyWindowSize(QStringList arguments);
// The first split view met depth first, the item itself before its children.
QQuickItem *findSplitView(QQuickItem *item);

// The 20 × 20 box over the check box of a row whose frame is `row` (window coordinates, top-left origin).
QRectF checkboxRect(const QRectF &row);
std::optional<QRectF> checkboxRect(const QUuid &taskId);

// The first open to-do task of the demonstration's store and the centre of its check box; none without
// the demonstration, without an open task, or while that task's row has no frame.
std::optional<ClickTarget> checkboxTarget();
std::optional<ClickTarget> checkboxTarget(const TaskStore &store, const QHash<QUuid, QRectF> &frames);

// Ticks the first open task and watches it leave the open list for good ("actions-toggle.txt"); with
// `race` a forced reload whose answer predates the tick is under way ("actions-race.txt").
QCoro::Task<> runToggleProbe(TaskStore &store, bool race);
// Ctrl+N, a typed task and Return: it must show under Today at once and be saved ("actions-add.txt").
QCoro::Task<> runAddProbe(TaskStore &store);

} // namespace ActionsDemo

} // namespace quorvel
