#pragma once

#include <QtCore/QDateTime>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class Clock;
class TuvoActionsDemoLog;

namespace TuvoActionsDemo {

// 2026-10-`day` at `hour`:00 in Europe/Sofia.
QDateTime octoberDate(int day, int hour);

// The width the app's compact task row draws for an overdue, high-priority task from a note, with the
// reminder, laid out offscreen at `offeredWidth`; 0 when the row cannot be made.
QCoro::Task<double> compactRowWidth(std::optional<QDateTime> remindAt, double offeredWidth, Clock &clock);

// Step 19: the reminder badge of a task row on a pinned clock, its spoken label, and the compact row's
// width with and without the longest badge. Touches nothing of the world.
QCoro::Task<> taskRowStep(TuvoActionsDemoLog &log, Clock &clock);

} // namespace TuvoActionsDemo

} // namespace quorvel
