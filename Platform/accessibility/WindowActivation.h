#pragma once

#include <QtCore/QtGlobal>

#include <optional>

struct xcb_connection_t;

namespace quorvel {

// Brings another program's window to the front, as a pager would ask the window manager to.
class WindowActivation
{
public:
    virtual ~WindowActivation() = default;
    // Asks for a top-level window of that process to become active; false when it has none.
    virtual bool activateProcess(qint32 pid) = 0;
    // The window manager has made a window of that process active and given it the keyboard focus, so
    // keys posted now reach it.
    virtual bool holdsKeyboard(qint32 pid) = 0;
};

// EWMH: the window manager's client list, each client's _NET_WM_PID, and a _NET_ACTIVE_WINDOW request
// with the source of a pager (2), which window managers honour without focus-stealing checks.
class X11WindowActivation final : public WindowActivation
{
public:
    X11WindowActivation(xcb_connection_t *connection, quint32 rootWindow);
    bool activateProcess(qint32 pid) override;
    bool holdsKeyboard(qint32 pid) override;

private:
    quint32 atom(const char *name);
    // The process of the window or of the nearest ancestor that names one.
    std::optional<qint32> ownerPid(quint32 window);

    xcb_connection_t *m_connection;
    quint32 m_root;
};

} // namespace quorvel
