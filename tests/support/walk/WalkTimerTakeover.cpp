// QTimer's starts, taken over in the walk library alone (never in a test program), so a timer that has neither a
// parent nor a name can be told by the code that started it; starts made inside Qt Core itself do not come here
// (it calls its own functions directly).
#include "WalkWakes.h"

#include <QtCore/QTimer>

#include <dlfcn.h>
#include <execinfo.h>

namespace {

// The calls that led to the start, this one left out: a clock's sleep starts its timer inside QCoro, a few calls
// under the code that asked for it.
void tookStart(const QTimer *timer)
{
    if (timer->parent() || !timer->objectName().isEmpty())
        return;
    void *frames[8];
    const int count = backtrace(frames, 8);
    if (count > 2)
        walk::WalkWakes::tookTimerStart(timer, frames + 2, count - 2);
}

} // namespace

void QTimer::start(int msec)
{
    using Original = void (*)(QTimer *, int);
    static const auto original = reinterpret_cast<Original>(dlsym(RTLD_NEXT, "_ZN6QTimer5startEi"));
    tookStart(this);
    original(this, msec);
}

void QTimer::start()
{
    using Original = void (*)(QTimer *);
    static const auto original = reinterpret_cast<Original>(dlsym(RTLD_NEXT, "_ZN6QTimer5startEv"));
    tookStart(this);
    original(this);
}
