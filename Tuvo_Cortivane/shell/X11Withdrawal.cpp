/*
 * Keeps a window that was just shown from staying invisible after the window manager lets go of
 * it. watchShow hangs one ShowWatch on the window, which notes the desktop and state asked for and
 * then follows the raw xcb events through a native event filter. A reparent to the root makes it
 * look for a lost map and map the window again. A WM_STATE of normal ends the watch, and so does
 * hiding the window.
 */
#include "X11Withdrawal.h"

#include "X11Connection.h"

#include <QtCore/QAbstractNativeEventFilter>
#include <QtCore/QCoreApplication>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtGui/QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>

namespace quorvel::X11Withdrawal {

namespace {

// The ICCCM's NormalState, compared with the first value of WM_STATE.
constexpr quint32 normalState = 1;

// A child of the window, so it cannot outlive it; the destructor takes the event filter out,
// whichever way the watch ends.
class ShowWatch final : public QObject, public QAbstractNativeEventFilter
{
public:
    static inline const QString name = QStringLiteral("x11ShowWatch");

    ShowWatch(QWindow *window, xcb_connection_t *connection)
        : QObject(window)
        , m_window(window)
        , m_connection(connection)
        , m_id(xcb_window_t(window->winId()))
        , m_wmState(x11Atom(connection, "WM_STATE"))
        , m_desktopAtom(x11Atom(connection, "_NET_WM_DESKTOP"))
        , m_stateAtom(x11Atom(connection, "_NET_WM_STATE"))
    {
        setObjectName(name);
        // What the window asked for at this show; a manager letting it go deletes both.
        m_desktop = x11Cardinals(connection, m_id, m_desktopAtom);
        m_state = x11Cardinals(connection, m_id, m_stateAtom);
        connect(window, &QWindow::visibleChanged, this, [this](bool visible) {
            if (!visible)
                deleteLater();
        });
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~ShowWatch() override
    {
        if (QCoreApplication *app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        // finish() only schedules the deletion, so events can still arrive before it; m_done makes
        // the watch deaf to them.
        if (type != "xcb_generic_event_t" || m_done)
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The top bit only marks an event another client sent: 0x95 & ~0x80 is 0x15, or 21,
        // XCB_REPARENT_NOTIFY.
        switch (event->response_type & ~0x80) {
        case XCB_REPARENT_NOTIFY: {
            const auto *reparent = reinterpret_cast<const xcb_reparent_notify_event_t *>(event);
            if (reparent->window == m_id && reparent->parent == x11Root(m_connection))
                mapAgainIfLost();
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            if (property->window == m_id && property->atom == m_wmState && isManaged())
                finish();
            break;
        }
        default:
            break;
        }
        // False passes the event on, so Qt still handles what the watch has looked at.
        return false;
    }

private:
    // A missing or empty WM_STATE counts as not managed, as does any state but normal.
    bool isManaged() const
    {
        const std::optional<QList<quint32>> state = x11Cardinals(m_connection, m_id, m_wmState);
        return state && !state->isEmpty() && state->first() == normalState;
    }

    void mapAgainIfLost()
    {
        if (!m_window || !m_window->isVisible())
            return;
        // The server is asked because Qt still takes the window for visible. No reply (the window
        // is gone) counts as not unmapped.
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, m_id), nullptr);
        const bool unmapped = attributes && attributes->map_state == XCB_MAP_STATE_UNMAPPED;
        std::free(attributes);
        if (!unmapped)
            return;
        // Read by the manager when it takes the window on again.
        if (m_desktop && !x11Cardinals(m_connection, m_id, m_desktopAtom))
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_id, m_desktopAtom, XCB_ATOM_CARDINAL, 32,
                                uint32_t(m_desktop->size()), m_desktop->constData());
        if (m_state && !x11Cardinals(m_connection, m_id, m_stateAtom))
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_id, m_stateAtom, XCB_ATOM_ATOM, 32,
                                uint32_t(m_state->size()), m_state->constData());
        // Mapped last: the server handles a connection's requests in order, so the properties are
        // back before the manager hears of the map.
        xcb_map_window(m_connection, m_id);
        xcb_flush(m_connection);
    }

    void finish()
    {
        m_done = true;
        deleteLater();
    }

    QPointer<QWindow> m_window;
    xcb_connection_t *m_connection;
    xcb_window_t m_id;
    xcb_atom_t m_wmState;
    xcb_atom_t m_desktopAtom;
    xcb_atom_t m_stateAtom;
    std::optional<QList<quint32>> m_desktop;
    std::optional<QList<quint32>> m_state;
    bool m_done = false;
};

} // namespace

void watchShow(QWindow *window)
{
    // Windows that bypass the manager are never taken on by one, so a watch on them would have
    // nothing to wait for.
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window || !window->handle() || (window->flags() & Qt::BypassWindowManagerHint))
        return;
    // Found by name: the watch has no meta-object of its own to be told apart by.
    delete window->findChild<QObject *>(ShowWatch::name, Qt::FindDirectChildrenOnly);
    new ShowWatch(window, connection);
}

} // namespace quorvel::X11Withdrawal
