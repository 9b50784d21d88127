#pragma once

#include <QtCore/QHash>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <functional>
#include <optional>

namespace quorvel {

class TaskStore;

// "--demo-actions [page|toggle|race|add]" as the Actions page and the search palette read it. The
// demonstration itself fills the hooks at start-up; until then the views see no demonstration.
namespace ActionsDemo {

enum class Mode { page, toggle, race, add };

inline const QString tag = QStringLiteral("🧪 [actions-demo] ");

// The word after the first "--demo-actions"; page when it is last or not a mode word; none without it.
std::optional<Mode> modeIn(const QStringList &arguments);
// The run's mode, read once from the process's arguments.
const std::optional<Mode> &mode();

// Task id → its row's frame in the window's coordinates, while the row is on screen (ActionsDemoRowFrameReporter
// keeps it).
QHash<QUuid, QRectF> &rowFrames();

struct ClickTarget
{
    QUuid taskId;
    QPointF point;
};

// What the views ask of a running demonstration; an empty hook answers as a launch without one.
struct Hooks
{
    // The Actions page appeared: the demonstration's first start-up work, once per launch.
    std::function<void()> actionsPageAppeared;
    // The first open to-do task and the centre of its check box, while its row is on screen.
    std::function<std::optional<ClickTarget>()> checkboxTarget;
    // The demonstration's task store; null without a mode.
    std::function<TaskStore *()> store;
};
void installHooks(Hooks hooks);
const Hooks &hooks();

} // namespace ActionsDemo

} // namespace quorvel
