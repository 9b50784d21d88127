#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QPoint>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace quorvel::test {

// The X server's own pointer moved by a client of its own (XTEST), as a user's hand would, and whether
// anybody (a window manager's move, a popup) still holds the pointer or the keyboard.
class XTestPointer
{
public:
    // `display` empty: $DISPLAY.
    explicit XTestPointer(const QByteArray &display = {})
        : m_connection(xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr))
        , m_root(xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root)
    {
    }
    ~XTestPointer() { xcb_disconnect(m_connection); }
    XTestPointer(const XTestPointer &) = delete;
    XTestPointer &operator=(const XTestPointer &) = delete;

    xcb_connection_t *connection() const { return m_connection; }
    xcb_window_t root() const { return m_root; }

    void moveTo(QPoint at) { fake(XCB_MOTION_NOTIFY, 0, m_root, at); }
    void press() { fake(XCB_BUTTON_PRESS, 1, XCB_NONE, {}); }
    void release() { fake(XCB_BUTTON_RELEASE, 1, XCB_NONE, {}); }

    // Whether this client could take the pointer and the keyboard now.
    bool pointerAndKeyboardFree()
    {
        xcb_grab_pointer_reply_t *pointer = xcb_grab_pointer_reply(
            m_connection,
            xcb_grab_pointer(m_connection, 0, m_root, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                             XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
            nullptr);
        const bool pointerFree = pointer && pointer->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(pointer);
        xcb_ungrab_pointer(m_connection, XCB_CURRENT_TIME);
        xcb_grab_keyboard_reply_t *keyboard = xcb_grab_keyboard_reply(
            m_connection, xcb_grab_keyboard(m_connection, 0, m_root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr);
        const bool keyboardFree = keyboard && keyboard->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(keyboard);
        xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
        sync();
        return pointerFree && keyboardFree;
    }

    // Where the window's top-left corner is on the root window.
    QPoint position(xcb_window_t window)
    {
        xcb_translate_coordinates_reply_t *reply = xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr);
        const QPoint at = reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint(-100000, -100000);
        std::free(reply);
        return at;
    }

private:
    void fake(uint8_t type, uint8_t detail, xcb_window_t root, QPoint at)
    {
        xcb_test_fake_input(m_connection, type, detail, XCB_CURRENT_TIME, root, qint16(at.x()), qint16(at.y()), 0);
        sync();
    }
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t *m_connection;
    xcb_window_t m_root;
};

} // namespace quorvel::test
