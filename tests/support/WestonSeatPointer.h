#pragma once

#include "EventWait.h"
#include "XTestPointer.h"

#include <QtCore/QByteArray>
#include <QtCore/QPoint>
#include <QtCore/QRect>

#include <xcb/xcb.h>

#include <cstdlib>

namespace quorvel::test {

// weston's own pointer when it draws on a private X server and takes its seat from it (HeadlessWeston's
// seatWithXWayland): moved through XTEST on that server, read back where XWayland has it. weston moves its pointer
// by the X pointer's steps and stops it at its screen's edges, so the two drift apart: each move is corrected until
// XWayland reports the pointer where it was sent.
class WestonSeatPointer
{
public:
    // `seat`: the X server weston takes its seat from; `xwayland`: a connection to weston's XWayland.
    WestonSeatPointer(const QByteArray &seat, xcb_connection_t *xwayland, QSize screen = {1280, 800})
        : m_pointer(seat)
        , m_xwayland(xwayland)
        , m_screen(QPoint(), screen)
    {
    }

    // Sends weston's pointer to `target` (XWayland's coordinates); false if it never got there.
    bool moveTo(QPoint target)
    {
        if (!m_screen.contains(target))
            return false;
        for (int step = 0; step < 20; ++step) {
            const QPoint now = whereXWaylandHasIt();
            if (now == target)
                return true;
            QPoint next = m_seat + (target - now);
            // Beyond the seat's edge: sent to the other edge, weston's pointer stops at its own and the two meet again.
            if (!m_screen.contains(next))
                next = QPoint(next.x() < 0 ? m_screen.right() : next.x() > m_screen.right() ? 0 : next.x(),
                              next.y() < 0 ? m_screen.bottom() : next.y() > m_screen.bottom() ? 0 : next.y());
            m_seat = next;
            m_pointer.moveTo(m_seat);
            waitUntil([&] { return whereXWaylandHasIt() != now; }, 1000);
        }
        return whereXWaylandHasIt() == target;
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
    QPoint m_seat{-1, -1};
};

} // namespace quorvel::test
