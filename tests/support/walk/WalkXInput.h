#pragma once

// The walk's hand on the window system: pointer moves, clicks, drags, the wheel and keys sent to the X server
// through XTEST by a connection of the walk's own, so they reach the app as a user's do (through the server, the
// window manager and Qt's event queue), not as events Qt is handed directly. Only where the app runs on X11.
// Where TUVO_WALK_SEAT_DISPLAY names the X server a compositor takes its seat from (weston's X back end), the
// pointer is the compositor's own, moved there, so every press passes the compositor's input routing too.
#include <QtCore/QPoint>
#include <QtCore/QString>

#include <memory>
#include <optional>

struct xcb_connection_t;
class QDeadlineTimer;

namespace quorvel::test {
class WestonSeatPointer;
class XTestKeyboard;
}

namespace walk {

class WalkXInput
{
public:
    // None where the app does not run on X11 or the server has no XTEST.
    static std::unique_ptr<WalkXInput> open();
    ~WalkXInput();

    WalkXInput(const WalkXInput &) = delete;
    WalkXInput &operator=(const WalkXInput &) = delete;

    // Points are on the screen (the root window).
    void hover(QPoint at);
    void click(QPoint at);
    void drag(QPoint from, QPoint to);
    // `notches` up (< 0) or down (> 0).
    void wheel(QPoint at, int notches);
    void type(const QString &letters);
    // The window straight under the root that the server shows at `at` (its stacking, not Qt's list), or 0.
    quint32 topWindowAt(QPoint at) const;
    // The window straight under the root that holds `window` (a manager's frame, or the window itself).
    quint32 topWindowOf(quint32 window) const;
    // Where the server shows the point `local` of `window` on the screen. Qt's own idea can lag behind a manager
    // that moves its frame without telling the window (weston's), so a hand that must land there asks the server.
    std::optional<QPoint> onScreen(quint32 window, QPoint local) const;
    void key(quint32 keysym);

private:
    explicit WalkXInput(xcb_connection_t *connection);
    void move(QPoint at);
    // Until the server's pointer next moves, or `until`.
    void waitForPointerMotion(const QDeadlineTimer &until);
    void button(int button, bool down);
    void sync();

    xcb_connection_t *m_connection;
    quint32 m_root = 0;
    std::unique_ptr<quorvel::test::XTestKeyboard> m_keyboard;
    std::unique_ptr<quorvel::test::WestonSeatPointer> m_seat;
};

} // namespace walk
