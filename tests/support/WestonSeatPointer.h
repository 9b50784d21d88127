#pragma once

#include "EventWait.h"
#include "XTestPointer.h"

#include <QtCore/QByteArray>
#include <QtCore/QPoint>
#include <QtCore/QRect>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>

namespace quorvel::test {

// weston's own pointer when it draws on a private X server and takes its seat from it (HeadlessWeston's
// seatWithXWayland): moved through XTEST on that server, read back where XWayland has it. weston's X back end
// takes the server's pointer motions as steps, which drift from where the server has it, but it puts its
// pointer where the server's pointer enters its window: each move leaves weston's window for a one-pixel
// window of this client's over its corner and enters it again at the target.
class WestonSeatPointer
{
public:
    // `seat`: the X server weston takes its seat from; `xwayland`: a connection to weston's XWayland.
    WestonSeatPointer(const QByteArray &seat, xcb_connection_t *xwayland, QSize screen = {1280, 800})
        : m_pointer(seat)
        , m_xwayland(xwayland)
        , m_screen(QPoint(), screen)
    {
        xcb_connection_t *connection = m_pointer.connection();
        m_outside = xcb_generate_id(connection);
        const uint32_t values[] = {1};
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_outside, m_pointer.root(), qint16(m_screen.right()),
                          qint16(m_screen.bottom()), 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                          XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(connection, m_outside);
        xcb_flush(connection);
    }
    ~WestonSeatPointer()
    {
        xcb_destroy_window(m_pointer.connection(), m_outside);
        xcb_flush(m_pointer.connection());
    }
    WestonSeatPointer(const WestonSeatPointer &) = delete;
    WestonSeatPointer &operator=(const WestonSeatPointer &) = delete;

    // Sends weston's pointer to `target` (XWayland's coordinates); false if it never got there.
    bool moveTo(QPoint target)
    {
        if (!m_screen.contains(target) || target == m_screen.bottomRight())
            return false;
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (whereXWaylandHasIt() == target)
                return true;
            sendTo(target);
            if (waitUntil([&] { return whereXWaylandHasIt() == target; }, 10000))
                return true;
        }
        return false;
    }
    // Sends it there once, unconfirmed: over a surface of weston's own (its lock screen) XWayland has no pointer.
    // Also input for weston, which wakes its screen and keeps it awake.
    void sendTo(QPoint target)
    {
        // Over weston's window whatever else was mapped since.
        const uint32_t above[] = {XCB_STACK_MODE_ABOVE};
        xcb_configure_window(m_pointer.connection(), m_outside, XCB_CONFIG_WINDOW_STACK_MODE, above);
        m_pointer.moveTo(m_screen.bottomRight());
        m_pointer.moveTo(target);
    }
    // Moves it from `from` to `to` in `steps` steps inside weston's window, as a hand does, each step confirmed
    // by `between` (which runs the waiting program's events). weston takes each as a step of its own pointer,
    // wherever XWayland has it (during weston's own moves XWayland has none).
    void stepTo(QPoint from, QPoint to, int steps, const std::function<void()> &between)
    {
        for (int step = 1; step <= steps; ++step) {
            m_pointer.moveTo(from + (to - from) * step / steps);
            between();
        }
    }
    // A hand's drag from `grip` by `travel`: a press, steps of 4 px until `follows()` says the window moves with the
    // pointer (weston took the move), the rest of the way in steps, and the release. `between` runs the waiting
    // program's events. False, the button let go, if the window never followed.
    bool drag(QPoint grip, QPoint travel, const std::function<bool()> &follows, const std::function<void()> &between)
    {
        press();
        QPoint hand = grip;
        const bool followed = waitUntil([&] {
            stepTo(hand, hand + QPoint(0, 4), 1, between);
            hand += QPoint(0, 4);
            return follows();
        }, 20000);
        if (followed)
            stepTo(hand, grip + travel, 20, between);
        release();
        return followed;
    }
    void press() { m_pointer.press(); }
    void release() { m_pointer.release(); }

    QPoint whereXWaylandHasIt() const
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_xwayland)).data->root;
        xcb_query_pointer_reply_t *reply = xcb_query_pointer_reply(m_xwayland, xcb_query_pointer(m_xwayland, root), nullptr);
        const QPoint at = reply ? QPoint(reply->root_x, reply->root_y) : QPoint(-1, -1);
        std::free(reply);
        return at;
    }

private:
    XTestPointer m_pointer;
    xcb_connection_t *m_xwayland;
    QRect m_screen;
    xcb_window_t m_outside = XCB_NONE;
};

} // namespace quorvel::test
