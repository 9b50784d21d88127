// QTimer's starts, taken over in the walk library alone (never in a test program), so a timer that has neither a
// parent nor a name can be told by the function that started it; starts made inside Qt Core itself do not come here
// (it calls its own functions directly).
#include "WalkWakes.h"

#include <QtCore/QTimer>

#include <dlfcn.h>

void QTimer::start(int msec)
{
    using Original = void (*)(QTimer *, int);
    static const auto original = reinterpret_cast<Original>(dlsym(RTLD_NEXT, "_ZN6QTimer5startEi"));
    walk::WalkWakes::tookTimerStart(this, __builtin_return_address(0));
    original(this, msec);
}

void QTimer::start()
{
    using Original = void (*)(QTimer *);
    static const auto original = reinterpret_cast<Original>(dlsym(RTLD_NEXT, "_ZN6QTimer5startEv"));
    walk::WalkWakes::tookTimerStart(this, __builtin_return_address(0));
    original(this);
}
