/*
 * Tracks the owner of one X selection and reports when it appears or goes. The constructor
 * subscribes to XFixes selection events and reads the owner once; from then on nativeEventFilter()
 * calls update() for each matching event. update() asks the server again instead of trusting the
 * event, and emits presenceChanged() only on a real change.
 */
#include "CompositingManagerWatch.h"

#include "X11Connection.h"

#include <QtGui/QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>

namespace quorvel {

CompositingManagerWatch::CompositingManagerWatch()
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    m_selection = x11Atom(connection, "_NET_WM_CM_S0");
    if (xfixes && xfixes->present && m_selection != XCB_ATOM_NONE) {
        // XFixes expects a client to announce its version before other requests. The reply is not
        // needed, only freed, but waiting for it completes the exchange.
        std::free(xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 5, 0), nullptr));
        m_selectionNotify = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
        xcb_xfixes_select_selection_input(connection, x11Root(connection), m_selection,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                              | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                              | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        xcb_flush(connection);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    // Events tell only of later changes, so the present owner is read here.
    update();
}

CompositingManagerWatch &CompositingManagerWatch::shared()
{
    static CompositingManagerWatch *watch = new CompositingManagerWatch;
    return *watch;
}

void CompositingManagerWatch::update()
{
    xcb_connection_t *connection = x11Connection();
    // Without a connection or an atom, m_present keeps its initial true.
    if (!connection || m_selection == XCB_ATOM_NONE)
        return;
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, m_selection), nullptr);
    const bool present = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    if (present == m_present)
        return;
    m_present = present;
    Q_EMIT presenceChanged(present);
}

bool CompositingManagerWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    // m_selectionNotify stays 0 when no events were asked for.
    if (eventType != "xcb_generic_event_t" || !m_selectionNotify)
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    // The top bit marks events sent by another client, so it is masked off before comparing.
    if ((event->response_type & 0x7f) != m_selectionNotify)
        return false;
    if (reinterpret_cast<xcb_xfixes_selection_notify_event_t *>(event)->selection == m_selection)
        update();
    return false;
}

} // namespace quorvel
