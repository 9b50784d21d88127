/*
 * Takes windows off the X server's screen when the watch reports a lock and maps them again at
 * unlock. Between the two, m_covered holds each window with the properties read before its unmap:
 * cover() adds entries, uncoverAll() empties the list and restores from it. While m_locked is set,
 * nativeEventFilter() passes windows that map later to cover() as well.
 */
#include "SessionLockCurtain.h"

#include "SessionLockWatch.h"
#include "X11Connection.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>

namespace quorvel {

SessionLockCurtain::SessionLockCurtain(SessionLockWatch &watch, QObject *parent)
    : QObject(parent)
{
    connect(&watch, &SessionLockWatch::lockedChanged, this, &SessionLockCurtain::lockedChanged);
    QCoreApplication::instance()->installNativeEventFilter(this);
    // The signal tells only of changes, so a lock already in force is taken up here.
    if (watch.isLocked())
        lockedChanged(true);
}

SessionLockCurtain::~SessionLockCurtain()
{
    // When the application deletes this as its child, instance() is already null.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

void SessionLockCurtain::install()
{
    if (!x11Connection())
        return;
    static SessionLockCurtain *curtain = new SessionLockCurtain(SessionLockWatch::shared(), qApp);
    Q_UNUSED(curtain);
}

bool SessionLockCurtain::covers(const QWindow &window)
{
    return window.isTopLevel()
        && (window.flags().testAnyFlags(Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint)
            || window.type() == Qt::ToolTip);
}

void SessionLockCurtain::lockedChanged(bool locked)
{
    if (locked == m_locked)
        return;
    m_locked = locked;
    if (!locked) {
        uncoverAll();
        return;
    }
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        // handle() is tested before cover() because winId() would create a native window for one
        // that has none.
        if (window->isVisible() && window->handle() && covers(*window))
            cover(window);
    }
}

void SessionLockCurtain::cover(QWindow *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    const auto id = xcb_window_t(window->winId());
    // A second entry would hold what is left of the properties after the unmap, and restoring it
    // would overwrite the first.
    if (std::any_of(m_covered.cbegin(), m_covered.cend(), [window](const Covered &covered) { return covered.window == window; }))
        return;
    // A manager letting the window go deletes these; they are written back before it maps again.
    m_covered.append({window, x11Cardinals(connection, id, x11Atom(connection, "_NET_WM_DESKTOP")),
                      x11Cardinals(connection, id, x11Atom(connection, "_NET_WM_STATE"))});
    xcb_unmap_window(connection, id);
    // What a client withdrawing its window tells the manager (ICCCM 4.1.4).
    if (!(window->flags() & Qt::BypassWindowManagerHint)) {
        xcb_unmap_notify_event_t event;
        std::memset(&event, 0, sizeof(event));
        event.response_type = XCB_UNMAP_NOTIFY;
        event.event = x11Root(connection);
        event.window = id;
        xcb_send_event(connection, 0, x11Root(connection),
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&event));
    }
    xcb_flush(connection);
}

void SessionLockCurtain::uncoverAll()
{
    xcb_connection_t *connection = x11Connection();
    // Emptied before the connection is checked, so no old entry makes cover() skip its window at
    // the next lock.
    const QList<Covered> covered = std::exchange(m_covered, {});
    if (!connection)
        return;
    const xcb_atom_t desktopAtom = x11Atom(connection, "_NET_WM_DESKTOP");
    const xcb_atom_t stateAtom = x11Atom(connection, "_NET_WM_STATE");
    for (const Covered &entry : covered) {
        // Hidden by its owner meanwhile: it stays off.
        QWindow *window = entry.window.data();
        if (!window || !window->isVisible() || !window->handle())
            continue;
        const auto id = xcb_window_t(window->winId());
        // A property with no saved value is left as it is.
        if (entry.desktop)
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktopAtom, XCB_ATOM_CARDINAL, 32,
                                uint32_t(entry.desktop->size()), entry.desktop->constData());
        if (entry.state)
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, stateAtom, XCB_ATOM_ATOM, 32,
                                uint32_t(entry.state->size()), entry.state->constData());
        // Where its owner last put it, which a manager taking it on again reads.
        const QRect frame = window->geometry();
        // Negative positions survive the cast: x = -10 goes out as 4294967286, whose low 16 bits
        // the server reads as -10.
        const uint32_t place[] = {uint32_t(frame.x()), uint32_t(frame.y())};
        xcb_configure_window(connection, id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
        xcb_map_window(connection, id);
    }
    xcb_flush(connection);
}

bool SessionLockCurtain::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    // lockedChanged() clears m_locked before uncoverAll() runs, so the maps made there are not
    // undone here.
    if (!m_locked || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks an event sent by another client: 147 without it is 19, a map notify.
    if ((event->response_type & ~0x80) != XCB_MAP_NOTIFY)
        return false;
    const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event);
    // Shown while locked: off again as it maps, and back with the rest at unlock.
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->handle() && xcb_window_t(window->winId()) == map->window && covers(*window)) {
            // With its old entry still listed, cover() would return early and leave the window on
            // screen; the new entry holds the properties of this latest map.
            m_covered.removeIf([window](const Covered &covered) { return covered.window == window; });
            cover(window);
            break;
        }
    }
    // Qt still gets the event and handles the map as usual.
    return false;
}

} // namespace quorvel
