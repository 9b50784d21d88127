#include "FloatingPanel.h"

#include "OpaquePanelShape.h"
#include "X11Connection.h"
#include "X11Stacking.h"
#include "X11Withdrawal.h"
#include "session/DesktopSession.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtQuick/QQuickWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace quorvel::FloatingPanel {

namespace {

constexpr quint32 allDesktops = 0xFFFFFFFF;

xcb_atom_t desktopAtom(xcb_connection_t *connection)
{
    return x11Atom(connection, "_NET_WM_DESKTOP");
}

void putOnAllDesktops(QWindow *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    const xcb_atom_t atom = desktopAtom(connection);
    if (atom == XCB_ATOM_NONE)
        return;
    const auto id = xcb_window_t(window->winId());
    // Read by the window manager when the window maps…
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    // …and asked of it for a window that is already mapped.
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof(message));
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = atom;
    message.data.data32[0] = allDesktops;
    message.data.data32[1] = 1; // a normal application
    xcb_send_event(connection, 0, x11Root(connection), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
}

// Raises its window again whenever another program's window covers some of it (under a Wayland
// compositor's X window manager, any managed window, the app's own too). Menus, tooltips and screen lockers
// (windows that bypass the manager themselves) are left above.
class AboveKeeper final : public QObject
{
public:
    static inline const QString name = QStringLiteral("aboveKeeper");

    explicit AboveKeeper(QWindow *window)
        : QObject(window)
        , m_window(window)
        , m_coverers(DesktopSession::isWayland() ? X11Stacking::Coverers::managedWindows
                                                 : X11Stacking::Coverers::otherProgramsNotOverlays)
    {
        setObjectName(name);
        connect(&X11Stacking::shared(), &X11Stacking::stackingChanged, this, &AboveKeeper::keepAbove);
    }

    void keepAbove()
    {
        if (!m_window->isVisible() || !m_window->handle())
            return;
        const QRect whole(QPoint(), m_window->size());
        if (X11Stacking::visibleRegion(m_window, whole, m_coverers) != QRegion(whole))
            X11Stacking::raise(m_window);
    }

private:
    QWindow *m_window;
    X11Stacking::Coverers m_coverers;
};

// Whether a panel of `layer` shown now bypasses the window manager.
bool bypassesWindowManager(Layer layer)
{
    if (!x11Connection())
        return false;
    switch (layer) {
    case Layer::aboveOthers:
        return false;
    case Layer::overTheApp:
        // Only where the manager cannot keep the panel above: one that can also gives it the keyboard.
        return DesktopSession::isWayland() && !X11Stacking::windowManagerKeepsAbove();
    case Layer::overFullScreen:
        return true;
    }
    return false;
}

} // namespace

QPoint bottomCentre(const QRect &available, const QSize &size, int bottomOffset)
{
    const int x = available.x() + (available.width() - size.width()) / 2;
    const int y = available.y() + available.height() - bottomOffset - size.height();
    return {x, y};
}

QPoint topRight(const QRect &available, const QSize &size, int margin)
{
    return {available.x() + available.width() - margin - size.width(), available.y() + margin};
}

void show(QWindow *window, QPoint position, Layer layer, const std::function<void()> &beforeMapping)
{
    if (!window)
        return;
    Qt::WindowFlags flags = window->flags() | Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
        | Qt::WindowDoesNotAcceptFocus;
    const bool bypass = bypassesWindowManager(layer);
    if (bypass)
        flags |= Qt::BypassWindowManagerHint;
    window->setFlags(flags);
    window->setPosition(position);
    window->create();
    putOnAllDesktops(window);
    OpaquePanelShape::attach(qobject_cast<QQuickWindow *>(window));
    if (beforeMapping)
        beforeMapping();
    window->show();
    window->raise();
    if (!bypass)
        X11Withdrawal::watchShow(window);
    // Found by name: the keeper has no meta-object of its own to be told apart by.
    if (bypass && !window->findChild<QObject *>(AboveKeeper::name, Qt::FindDirectChildrenOnly))
        (new AboveKeeper(window))->keepAbove();
}

bool takesKeyboard(Layer layer)
{
    return !(bypassesWindowManager(layer) && DesktopSession::isWayland());
}

bool mappingTakesKeyboard()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"))
        && QGuiApplication::applicationState() != Qt::ApplicationActive;
}

bool isOnAllDesktops(QWindow *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window || !window->handle())
        return false;
    const xcb_atom_t atom = desktopAtom(connection);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, xcb_window_t(window->winId()), atom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    const bool all = reply && xcb_get_property_value_length(reply) >= 4
        && *static_cast<const quint32 *>(xcb_get_property_value(reply)) == allDesktops;
    std::free(reply);
    return all;
}

} // namespace quorvel::FloatingPanel
