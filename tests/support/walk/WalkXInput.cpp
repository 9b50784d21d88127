/*
 * Turns pointer and key gestures into input on a private X connection that open() makes and the
 * object then owns. Each pointer gesture starts with move(), adds button() events where it needs
 * them, and ends in sync(). With a seat set, moves and button 1 go through it, while other buttons
 * and the keys still go out on this connection. The window queries ask the server afresh on each
 * call, so they hold no state.
 */
#include "WalkXInput.h"

#include "../WestonSeatPointer.h"
#include "../XTestKeyboard.h"

#include <QtCore/QDeadlineTimer>
#include <QtGui/QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>

#include <poll.h>

#include <cstdlib>

namespace walk {

std::unique_ptr<WalkXInput> WalkXInput::open()
{
    if (QGuiApplication::platformName() != u"xcb")
        return nullptr;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    // xcb_connect reports failure through an error state on the object it returns, and that object
    // still has to be released with xcb_disconnect.
    if (!connection || xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    xcb_test_get_version_reply_t *version =
        xcb_test_get_version_reply(connection, xcb_test_get_version(connection, 2, 2), nullptr);
    const bool hasTest = version != nullptr;
    std::free(version);
    if (!hasTest) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<WalkXInput>(new WalkXInput(connection));
}

WalkXInput::WalkXInput(xcb_connection_t *connection)
    : m_connection(connection)
    , m_root(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root)
    , m_keyboard(std::make_unique<quorvel::test::XTestKeyboard>(connection))
{
    const QByteArray seat = qgetenv("TUVO_WALK_SEAT_DISPLAY");
    if (!seat.isEmpty()) {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        m_seat = std::make_unique<quorvel::test::WestonSeatPointer>(seat, connection,
                                                                    QSize(screen->width_in_pixels, screen->height_in_pixels));
        // Every move of the server's pointer wakes the wait for the compositor's to arrive (raw motion on the root
        // comes whatever window the pointer is over).
        std::free(xcb_input_xi_query_version_reply(connection, xcb_input_xi_query_version(connection, 2, 2), nullptr));
        struct
        {
            xcb_input_event_mask_t head;
            uint32_t mask;
        } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_MOTION};
        // The mask must sit directly behind its header, because the request sends the two as one
        // block and the header's length of 1 counts 32-bit mask words.
        xcb_input_xi_select_events(connection, m_root, 1, &selection.head);
        xcb_flush(connection);
    }
}

WalkXInput::~WalkXInput()
{
    // The keyboard uses this connection, so it goes first; left to ordinary member destruction, it
    // would outlive the disconnect.
    m_keyboard.reset();
    xcb_disconnect(m_connection);
}

quint32 WalkXInput::topWindowAt(QPoint at) const
{
    // Translating from the root to itself leaves the point unchanged; the call is made for the
    // reply's child, the root's child window containing that point.
    xcb_translate_coordinates_reply_t *reply = xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, m_root, m_root, qint16(at.x()), qint16(at.y())), nullptr);
    const quint32 child = reply ? reply->child : 0;
    std::free(reply);
    return child;
}

std::optional<QPoint> WalkXInput::onScreen(quint32 window, QPoint local) const
{
    xcb_translate_coordinates_reply_t *reply = xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_root, qint16(local.x()), qint16(local.y())), nullptr);
    const std::optional<QPoint> at = reply ? std::optional(QPoint(reply->dst_x, reply->dst_y)) : std::nullopt;
    std::free(reply);
    return at;
}

quint32 WalkXInput::topWindowOf(quint32 window) const
{
    // With window 30 inside frame 20 under the root, the first pass climbs to 20 and the second
    // returns it. A failed query counts as no parent and returns the window reached so far; more
    // than eight levels give 0.
    for (int depth = 0; depth < 8 && window; ++depth) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
        const quint32 parent = tree ? tree->parent : 0;
        std::free(tree);
        if (!parent || parent == m_root)
            return window;
        window = parent;
    }
    return 0;
}

void WalkXInput::move(QPoint at)
{
    if (m_seat) {
        // The compositor places its pointer where the seat's enters its window: sent again until XWayland has it
        // there (the compositor and XWayland are other processes, so a short wait here holds up nothing of theirs).
        for (int attempt = 0; attempt < 5; ++attempt) {
            m_seat->sendTo(at);
            const QDeadlineTimer tried(2000);
            while (!tried.hasExpired()) {
                if (m_seat->whereXWaylandHasIt() == at)
                    return;
                waitForPointerMotion(tried);
            }
        }
        return;
    }
    // Detail 0 makes the coordinates absolute. The request may stay buffered until sync().
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, qint16(at.x()), qint16(at.y()), 0);
}

void WalkXInput::waitForPointerMotion(const QDeadlineTimer &until)
{
    // Motions a reply was read behind are queued already: the pointer is asked again at once.
    bool queued = false;
    // While waiting for a reply, xcb may already have read events off the socket into its own
    // queue. poll() cannot see those and could sleep through a motion that has arrived.
    while (xcb_generic_event_t *event = xcb_poll_for_queued_event(m_connection)) {
        std::free(event);
        queued = true;
    }
    if (queued)
        return;
    // Any traffic ends the wait, not just motion, so move() checks the position again after each
    // return. The clamp matters because poll() takes a negative timeout as endless.
    pollfd server{xcb_get_file_descriptor(m_connection), POLLIN, 0};
    ::poll(&server, 1, int(std::max<qint64>(0, until.remainingTime())));
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
        std::free(event);
}

void WalkXInput::button(int button, bool down)
{
    if (m_seat && button == 1) {
        if (down)
            m_seat->press();
        else
            m_seat->release();
        return;
    }
    xcb_test_fake_input(m_connection, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, uint8_t(button), XCB_CURRENT_TIME,
                        XCB_NONE, 0, 0, 0);
}

void WalkXInput::sync()
{
    // The focus itself is of no interest: a reply comes only once the server has processed this
    // connection's earlier requests, so waiting for it also flushes them.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

void WalkXInput::hover(QPoint at)
{
    move(at);
    sync();
}

void WalkXInput::click(QPoint at)
{
    move(at);
    button(1, true);
    button(1, false);
    sync();
}

void WalkXInput::drag(QPoint from, QPoint to)
{
    move(from);
    button(1, true);
    // In steps, as a hand moves: a drag handler starts only past its threshold.
    for (int step = 1; step <= 6; ++step)
        move(from + (to - from) * step / 6);
    button(1, false);
    sync();
}

void WalkXInput::wheel(QPoint at, int notches)
{
    move(at);
    // X reports wheel notches as button clicks, so -3 becomes three press and release pairs of
    // button 4, and 0 only moves the pointer.
    const int button = notches < 0 ? 4 : 5;
    for (int notch = 0; notch < std::abs(notches); ++notch) {
        this->button(button, true);
        this->button(button, false);
    }
    sync();
}

void WalkXInput::type(const QString &letters)
{
    m_keyboard->type(letters);
}

void WalkXInput::key(quint32 keysym)
{
    m_keyboard->chord({keysym});
    sync();
}

} // namespace walk
