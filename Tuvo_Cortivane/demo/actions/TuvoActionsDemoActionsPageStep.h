#pragma once

#include <qcoro/qcorotask.h>

namespace quorvel {

class Clock;
class NotificationCenter;
class TuvoActionsDemoLog;

namespace TuvoActionsDemo {

class World;

// Step 20: the Actions page's model over the world keeps what Tuvo completed today in its own group with
// Undo, and shows each outcome of an Undo: reopened by hand, clicked twice, undone on another device,
// without a network, through the backend, changed since. `notices` is where the world's backend posts.
QCoro::Task<> actionsPageStep(World &world, TuvoActionsDemoLog &log, Clock &clock, NotificationCenter &notices);

} // namespace TuvoActionsDemo

} // namespace quorvel
