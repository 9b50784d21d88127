// Qt Quick's two requests to draw, taken over in the walk library alone (never in a test program, where every
// test would go through them), so a count can say who asked a window to draw.
#include "WalkFrameCauses.h"

#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <dlfcn.h>

// Taken over from Qt Quick while the walk library is loaded, so a count can say who asked a window to draw; calls
// made inside Qt Quick itself do not come here (it calls its own functions directly).
void QQuickItem::update()
{
    using Original = void (*)(QQuickItem *);
    static const auto original = reinterpret_cast<Original>(dlsym(RTLD_NEXT, "_ZN10QQuickItem6updateEv"));
    walk::tookUpdate(window(), this, __builtin_return_address(0));
    original(this);
}

void QQuickWindow::update()
{
    using Original = void (*)(QQuickWindow *);
    static const auto original = reinterpret_cast<Original>(dlsym(RTLD_NEXT, "_ZN12QQuickWindow6updateEv"));
    walk::tookUpdate(this, nullptr, __builtin_return_address(0));
    original(this);
}
