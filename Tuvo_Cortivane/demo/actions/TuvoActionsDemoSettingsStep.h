#pragma once

#include <qcoro/qcorotask.h>

namespace quorvel {

class Clock;
class DemoTuvoActionsBackend;
class TuvoActionsDemoLog;

namespace TuvoActionsDemo {

// Step 21: the Tuvo Actions switch over the demo's backend shows and saves only the server's setting:
// a failed read blocks saving, reads show the server's value, a save sends exactly it, a failed save
// puts the switch back.
QCoro::Task<> settingsStep(DemoTuvoActionsBackend &backend, TuvoActionsDemoLog &log, Clock &clock);

} // namespace TuvoActionsDemo

} // namespace quorvel
