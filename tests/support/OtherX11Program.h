#pragma once

#include "shell/X11Connection.h"

#include <QtCore/QRect>
#include <QtGui/QImage>
#include <QtGui/QRegion>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace quorvel::test {

// Another program on the X display of $DISPLAY: one plain window of one colour, on a connection of its own.
class OtherX11Program
{
public:
    OtherX11Program(QRect frame, quint32 colour, bool overrideRedirect = false)
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const quint32 values[] = {colour, overrideRedirect ? 1u : 0u};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, qint16(frame.x()), qint16(frame.y()),
                          quint16(frame.width()), quint16(frame.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        sync();
    }
    ~OtherX11Program() { xcb_disconnect(m_connection); }
    OtherX11Program(const OtherX11Program &) = delete;
    OtherX11Program &operator=(const OtherX11Program &) = delete;

    // A desktop window: the window manager keeps it below everything.
    void desktop() { setAtom("_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DESKTOP"); }
    // Full screen at each mapping, as a terminal started full screen asks (the manager drops the state
    // of a window that is unmapped).
    void fullScreen() { m_fullScreen = true; }
    // Maximised at each mapping, as a terminal started maximised asks.
    void maximised() { m_maximised = true; }
    void map()
    {
        if (m_fullScreen)
            setAtom("_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN");
        if (m_maximised) {
            const xcb_atom_t states[] = {x11Atom(m_connection, "_NET_WM_STATE_MAXIMIZED_VERT"),
                                         x11Atom(m_connection, "_NET_WM_STATE_MAXIMIZED_HORZ")};
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, x11Atom(m_connection, "_NET_WM_STATE"),
                                XCB_ATOM_ATOM, 32, 2, states);
        }
        xcb_map_window(m_connection, m_window);
        sync();
    }
    void unmap()
    {
        xcb_unmap_window(m_connection, m_window);
        sync();
    }
    // The window manager has let go of the unmapped window (it erases WM_STATE then, and the full-screen
    // state with it): a mapping before that would lose the state it asks for.
    bool isWithdrawn() const
    {
        const xcb_atom_t state = x11Atom(m_connection, "WM_STATE");
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, m_window, state, state, 0, 2), nullptr);
        const bool withdrawn = !reply || xcb_get_property_value_length(reply) < 4
            || *static_cast<const quint32 *>(xcb_get_property_value(reply)) == 0;
        std::free(reply);
        return withdrawn;
    }
    void takeKeyboard()
    {
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, m_window, XCB_CURRENT_TIME);
        sync();
    }
    // As a program raises its own window (through the manager when one runs).
    void raise()
    {
        const quint32 above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(m_connection, m_window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        sync();
    }
    // Clicks over `hole` (window coordinates) reach what lies beneath, as over a frame's clear margin opened there.
    void passClicksOver(QRect hole, QSize size)
    {
        QList<xcb_rectangle_t> parts;
        for (const QRect &part : QRegion(QRect(QPoint(), size)) - QRegion(hole))
            parts.append({qint16(part.x()), qint16(part.y()), quint16(part.width()), quint16(part.height())});
        xcb_shape_rectangles(m_connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, m_window, 0, 0,
                             quint32(parts.size()), parts.constData());
        sync();
    }
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }
    xcb_window_t window() const { return m_window; }
    xcb_connection_t *connection() const { return m_connection; }

    // What the screen shows in `area` (root coordinates).
    QImage screenPixels(const QRect &area) const
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        xcb_get_image_reply_t *reply = xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, qint16(area.x()), qint16(area.y()),
                          quint16(area.width()), quint16(area.height()), ~0u),
            nullptr);
        if (!reply)
            return {};
        QImage copy =
            QImage(xcb_get_image_data(reply), area.width(), area.height(), area.width() * 4, QImage::Format_RGB32).copy();
        std::free(reply);
        return copy;
    }

private:
    void setAtom(const char *property, const char *value)
    {
        const xcb_atom_t atom = x11Atom(m_connection, value);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, x11Atom(m_connection, property), XCB_ATOM_ATOM,
                            32, 1, &atom);
        sync();
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_window = 0;
    bool m_fullScreen = false;
    bool m_maximised = false;
};

} // namespace quorvel::test
