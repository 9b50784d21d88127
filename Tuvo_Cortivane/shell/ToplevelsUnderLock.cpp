#include "ToplevelsUnderLock.h"

#include "X11Connection.h"
#include "X11Stacking.h"
#include "session/DesktopSession.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>

#include <xcb/xcb.h>

namespace quorvel {

namespace {

// Written while the window is unmapped: the manager reads the type at the map.
void typeAsNormal(QWindow &window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window.handle() || !window.isTopLevel() || window.type() == Qt::Window)
        return;
    const xcb_atom_t type = x11Atom(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t normal = x11Atom(connection, "_NET_WM_WINDOW_TYPE_NORMAL");
    if (type == XCB_ATOM_NONE || normal == XCB_ATOM_NONE)
        return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()), type, XCB_ATOM_ATOM, 32, 1,
                        &normal);
    xcb_flush(connection);
}

} // namespace

bool ToplevelsUnderLock::applies()
{
    return x11Connection() && DesktopSession::isWayland() && !X11Stacking::windowManagerKeepsAbove();
}

void ToplevelsUnderLock::install()
{
    if (!x11Connection() || !DesktopSession::isWayland())
        return;
    static ToplevelsUnderLock *cover = [] {
        auto *made = new ToplevelsUnderLock(qApp);
        qApp->installEventFilter(made);
        return made;
    }();
    Q_UNUSED(cover);
}

bool ToplevelsUnderLock::eventFilter(QObject *watched, QEvent *event)
{
    // A window's Show comes before Qt maps it, after every type Qt or the app wrote.
    if (event->type() == QEvent::Show && watched->isWindowType() && applies())
        typeAsNormal(*static_cast<QWindow *>(watched));
    return false;
}

} // namespace quorvel
