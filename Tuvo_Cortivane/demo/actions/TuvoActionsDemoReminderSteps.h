#pragma once

#include <qcoro/qcorotask.h>

namespace quorvel {

class Clock;
class TuvoActionsDemoLog;
class UserNotificationCenter;

namespace TuvoActionsDemo {

class World;

// Steps 15 to the last, in the run's order after the note page's steps.
QCoro::Task<> remindersToSettingsSteps(World &world, TuvoActionsDemoLog &log, Clock &clock);

// Steps 15 to 18b: the app's reminder scheduler over an in-memory centre and the world, proving which
// tasks get a reminder on this computer, Snooze and Done online and offline, the reminder buttons on the
// app's notification centre, and what the scheduler leaves alone while offline, before the list loads
// and while the sign-in restores. No desktop notification is shown.
QCoro::Task<> remindersStep(World &world, TuvoActionsDemoLog &log, Clock &clock);

// Steps 15 to 17: which tasks get a reminder, Snooze and Done with their offline and refused forms.
QCoro::Task<> onThisComputerSteps(World &world, TuvoActionsDemoLog &log, Clock &clock);

// Step 18: registers the app's categories on `center` as launch does and checks what it reads back.
void categoryStep(TuvoActionsDemoLog &log, UserNotificationCenter &center);

// Step 18b: a fresh scheduler over a staged session, through four passes.
QCoro::Task<> launchAndOfflineStep(World &world, TuvoActionsDemoLog &log, Clock &clock);

} // namespace TuvoActionsDemo

} // namespace quorvel
