/*
 * Small xcb helpers shared by the X11 code. Apart from x11Connection(), which may return null,
 * they need a valid connection, so callers test it first. x11Atom() and x11Cardinals() each wait
 * for the server's answer and free the reply.
 */
#pragma once

#include <QtCore/QList>
#include <QtGui/QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace quorvel {

// The app's own X connection; none off X11 (Wayland, offscreen).
inline xcb_connection_t *x11Connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

inline xcb_atom_t x11Atom(xcb_connection_t *connection, const char *name)
{
    // The 0 lets the server create an unknown name, so XCB_ATOM_NONE comes back only when the
    // request failed.
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

inline xcb_window_t x11Root(xcb_connection_t *connection)
{
    // The root of the first screen the server lists.
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// A property's 32-bit values (cardinals, atoms, windows); none when the window lacks it.
inline std::optional<QList<quint32>> x11Cardinals(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property)
{
    // Reads at most 64 values. The length is in bytes, so 12 bytes give 3 values; a 32-bit
    // property that exists but is empty gives an empty list, not nullopt.
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
    std::optional<QList<quint32>> values;
    if (reply && reply->format == 32 && reply->type != XCB_ATOM_NONE) {
        const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
        values = QList<quint32>(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

} // namespace quorvel
