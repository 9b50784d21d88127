#pragma once

#include "shell/X11Connection.h"

#include <QtCore/QHash>
#include <QtCore/QList>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace quorvel::test {

// A reparenting window manager that acts only when told, so that a test decides what it has taken in when
// a client acts: on a connection of its own it takes the root's redirect, and each handleWaiting() answers
// the events that came since, in order, as a small manager does. It frames a window at its map request,
// marks it WM_STATE normal and keeps the desktop and state it asked for; at the window's unmap it lets it
// go (back on the root, WM_STATE withdrawn, desktop and state deleted), and ignores a map request that
// comes from inside a frame it has already given up, which is how a hide followed at once by a show can
// leave a window unmapped.
class ScriptedWindowManager
{
public:
    ScriptedWindowManager()
        : m_connection(xcb_connect(nullptr, nullptr))
        , m_root(xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root)
    {
        const quint32 mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_generic_error_t *error =
            xcb_request_check(m_connection, xcb_change_window_attributes_checked(m_connection, m_root, XCB_CW_EVENT_MASK, &mask));
        m_running = !error;
        std::free(error);
        m_wmState = atom("WM_STATE");
        m_desktop = atom("_NET_WM_DESKTOP");
        m_state = atom("_NET_WM_STATE");
    }
    ~ScriptedWindowManager() { xcb_disconnect(m_connection); }
    ScriptedWindowManager(const ScriptedWindowManager &) = delete;
    ScriptedWindowManager &operator=(const ScriptedWindowManager &) = delete;

    // False when another client manages the screen already.
    bool running() const { return m_running; }

    // Answers every event that reached the server before this call.
    void handleWaiting()
    {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            handle(event);
            std::free(event);
        }
        xcb_flush(m_connection);
    }

    // Framed, mapped and marked normal.
    bool manages(xcb_window_t window) const
    {
        if (!m_frames.contains(window))
            return false;
        const std::optional<QList<quint32>> state = x11Cardinals(m_connection, window, m_wmState);
        return state && !state->isEmpty() && state->first() == 1 && isViewable(window);
    }

    bool isViewable(xcb_window_t window) const
    {
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return viewable;
    }

    bool hasState(xcb_window_t window, const char *name) const
    {
        return x11Cardinals(m_connection, window, m_state).value_or(QList<quint32>()).contains(atom(name));
    }
    std::optional<QList<quint32>> desktop(xcb_window_t window) const { return x11Cardinals(m_connection, window, m_desktop); }

    xcb_atom_t atom(const char *name) const { return x11Atom(m_connection, name); }

private:
    void handle(const xcb_generic_event_t *event)
    {
        switch (event->response_type & ~0x80) {
        case XCB_MAP_REQUEST: {
            const auto *request = reinterpret_cast<const xcb_map_request_event_t *>(event);
            if (m_frames.contains(request->window))
                xcb_map_window(m_connection, request->window);
            else if (request->parent == m_root)
                manage(request->window);
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto *unmap = reinterpret_cast<const xcb_unmap_notify_event_t *>(event);
            if (m_frames.contains(unmap->window))
                letGo(unmap->window);
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
            if (m_frames.contains(message->window) && message->type == m_desktop)
                xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, message->window, m_desktop, XCB_ATOM_CARDINAL,
                                    32, 1, &message->data.data32[0]);
            break;
        }
        default:
            break;
        }
    }

    void manage(xcb_window_t window)
    {
        xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        if (!geometry)
            return;
        const xcb_window_t frame = xcb_generate_id(m_connection);
        const quint32 mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, frame, m_root, geometry->x, geometry->y, geometry->width,
                          geometry->height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        std::free(geometry);
        xcb_change_save_set(m_connection, XCB_SET_MODE_INSERT, window);
        xcb_reparent_window(m_connection, window, frame, 0, 0);
        const quint32 normal[] = {1, XCB_WINDOW_NONE};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, m_wmState, m_wmState, 32, 2, normal);
        xcb_map_window(m_connection, window);
        xcb_map_window(m_connection, frame);
        m_frames.insert(window, frame);
    }

    void letGo(xcb_window_t window)
    {
        const xcb_window_t frame = m_frames.take(window);
        xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, frame), nullptr);
        xcb_reparent_window(m_connection, window, m_root, geometry ? geometry->x : 0, geometry ? geometry->y : 0);
        std::free(geometry);
        xcb_change_save_set(m_connection, XCB_SET_MODE_DELETE, window);
        const quint32 withdrawn[] = {0, XCB_WINDOW_NONE};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, m_wmState, m_wmState, 32, 2, withdrawn);
        xcb_delete_property(m_connection, window, m_desktop);
        xcb_delete_property(m_connection, window, m_state);
        xcb_destroy_window(m_connection, frame);
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root;
    bool m_running = false;
    xcb_atom_t m_wmState = XCB_ATOM_NONE;
    xcb_atom_t m_desktop = XCB_ATOM_NONE;
    xcb_atom_t m_state = XCB_ATOM_NONE;
    // Each managed window's frame.
    QHash<xcb_window_t, xcb_window_t> m_frames;
};

} // namespace quorvel::test
