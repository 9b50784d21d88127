// QEventLoop::exec, taken over in the walk library alone (never in a test program), so a loop the app runs inside
// its own on the user-interface thread (a dialog's or a menu's exec, a wait for an answer) is seen by the watchdog:
// the pings it answers meanwhile would hide the wait.
#include "WalkWatchdog.h"

#include <QtCore/QEventLoop>

#include <dlfcn.h>

int QEventLoop::exec(ProcessEventsFlags flags)
{
    using Original = int (*)(QEventLoop *, ProcessEventsFlags);
    static const auto original =
        reinterpret_cast<Original>(dlsym(RTLD_NEXT, "_ZN10QEventLoop4execE6QFlagsINS_17ProcessEventsFlagEE"));
    const bool nested = walk::WalkWatchdog::nestedLoopBegins();
    const int code = original(this, flags);
    if (nested)
        walk::WalkWatchdog::nestedLoopEnds();
    return code;
}
