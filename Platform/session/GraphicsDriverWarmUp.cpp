#include "GraphicsDriverWarmUp.h"

#include "DesktopSession.h"

#include <QtCore/QtGlobal>

#include <X11/Xlib.h>
#include <GL/glx.h>

#include <mutex>
#include <thread>
#include <utility>

namespace quorvel {

struct GraphicsDriverWarmUp::State
{
    std::mutex mutex;
    Display *display = nullptr;
    bool done = false;
    bool released = false;
};

namespace {

// The state is shared with the thread, which may still be choosing its configuration when the owner is gone.
void warmUp(QByteArray displayName, std::shared_ptr<GraphicsDriverWarmUp::State> state)
{
    Display *display = XOpenDisplay(displayName.constData());
    if (display) {
        // GLX's first use on a display loads the driver and makes its screen, as Qt's first window will.
        const int attributes[] = {GLX_RENDER_TYPE, GLX_RGBA_BIT, None};
        int count = 0;
        if (GLXFBConfig *configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count))
            XFree(configs);
    }
    const std::lock_guard lock(state->mutex);
    state->done = true;
    if (!state->released) {
        state->display = display;
        return;
    }
    // Qt's connection holds the driver by now: closing this one does not unload it.
    if (display)
        XCloseDisplay(display);
}

} // namespace

bool GraphicsDriverWarmUp::drawsOnXDisplay(const QByteArray &qtPlatform, const QByteArray &display, bool waylandSession)
{
    if (display.isEmpty())
        return false;
    if (qtPlatform.isEmpty())
        return !waylandSession;
    return qtPlatform == "xcb" || qtPlatform.startsWith("xcb:");
}

std::unique_ptr<GraphicsDriverWarmUp> GraphicsDriverWarmUp::startForThisProcess()
{
    const QByteArray display = qgetenv("DISPLAY");
    if (!drawsOnXDisplay(qgetenv("QT_QPA_PLATFORM"), display, DesktopSession::isWayland()))
        return nullptr;
    return std::make_unique<GraphicsDriverWarmUp>(display);
}

GraphicsDriverWarmUp::GraphicsDriverWarmUp(const QByteArray &display)
    : m_state(std::make_shared<State>())
{
    std::thread(warmUp, display, m_state).detach();
}

GraphicsDriverWarmUp::~GraphicsDriverWarmUp()
{
    release();
}

void GraphicsDriverWarmUp::release()
{
    Display *display = nullptr;
    {
        const std::lock_guard lock(m_state->mutex);
        if (m_state->released)
            return;
        m_state->released = true;
        if (!m_state->done)
            return;
        display = std::exchange(m_state->display, nullptr);
    }
    if (display)
        XCloseDisplay(display);
}

} // namespace quorvel
