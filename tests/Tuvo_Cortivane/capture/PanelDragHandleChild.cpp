// Runs on a real X11 display (QT_QPA_PLATFORM=xcb): a frameless, always-on-top tool window with a drag
// handle over all of it, driven by mouse events at chosen screen positions. After each scenario it prints
// "<name> clicks=<n> drags=<n> moved=<dx>,<dy>", the move read back from the X server itself.
// With "--xtest" the pointer is the X server's own (XTEST, through the window manager that runs): a press,
// 20 moves, the release and one more move; it prints "xtest drags=<n> released=<dx>,<dy> after=<dx>,<dy>
// pointer=<free|grabbed>", the last telling whether another program could take the pointer afterwards.
#include "PanelDragHandle.h"
#include "XTestPointer.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtQuick/QQuickWindow>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

xcb_connection_t *qtConnection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Where the X server has the window's top-left corner, on the root window.
QPoint serverPosition(QWindow &window)
{
    xcb_connection_t *connection = qtConnection();
    xcb_flush(connection);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_translate_coordinates_reply_t *reply = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, xcb_window_t(window.winId()), root, 0, 0), nullptr);
    if (!reply)
        return QPoint(-100000, -100000);
    const QPoint at(reply->dst_x, reply->dst_y);
    std::free(reply);
    return at;
}

// Waits on the event loop for a condition, with a generous ceiling.
bool waitFor(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void send(QQuickWindow &window, QEvent::Type type, QPointF global)
{
    const QPointF local = global - QPointF(window.position());
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, local, global, button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &event);
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (!qtConnection()) {
        std::printf("no X11 connection\n");
        return 2;
    }
    QQuickWindow window;
    window.setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    window.setGeometry(200, 150, 240, 120);
    auto *handle = new quorvel::PanelDragHandle(window.contentItem());
    handle->setSize(QSizeF(240, 120));
    int clicks = 0;
    int drags = 0;
    QObject::connect(handle, &quorvel::PanelDragHandle::click, [&clicks] { ++clicks; });
    QObject::connect(handle, &quorvel::PanelDragHandle::dragEnded, [&drags] { ++drags; });
    window.show();
    if (!waitFor([&] { return window.isExposed() && serverPosition(window) == QPoint(200, 150); })) {
        std::printf("the window did not show\n");
        return 3;
    }

    if (QCoreApplication::arguments().contains(QStringLiteral("--xtest"))) {
        quorvel::test::XTestPointer pointer;
        const QPoint origin = serverPosition(window);
        const QPoint press = origin + QPoint(60, 40);
        pointer.moveTo(press);
        QCoreApplication::processEvents();
        pointer.press();
        // 20 moves of 3 px right and 2 px down: the window follows to (+60, +40).
        for (int step = 1; step <= 20; ++step) {
            pointer.moveTo(press + QPoint(3 * step, 2 * step));
            if (!waitFor([&] { return serverPosition(window) == origin + QPoint(3 * step, 2 * step); }))
                break;
        }
        pointer.release();
        waitFor([&] { return drags == 1; });
        const QPoint released = serverPosition(window) - origin;
        // A glued window would follow this move too.
        pointer.moveTo(press + QPoint(160, 120));
        QElapsedTimer settle;
        settle.start();
        waitFor([&] { return serverPosition(window) != origin + released || settle.elapsed() > 300; });
        const QPoint after = serverPosition(window) - origin;
        std::printf("xtest drags=%d released=%d,%d after=%d,%d pointer=%s\n", drags, released.x(), released.y(), after.x(),
                    after.y(), pointer.pointerAndKeyboardFree() ? "free" : "grabbed");
        std::fflush(stdout);
        return 0;
    }

    const auto scenario = [&](const char *name, const QList<QPointF> &offsets, QPoint expected) {
        clicks = 0;
        drags = 0;
        const QPoint origin = serverPosition(window);
        const QPointF press = QPointF(origin) + QPointF(60.5, 40.25);
        send(window, QEvent::MouseButtonPress, press);
        for (const QPointF &offset : offsets)
            send(window, QEvent::MouseMove, press + offset);
        // The window's move is a request to the server: wait until it reports the expected place.
        waitFor([&] { return serverPosition(window) == origin + expected; });
        send(window, QEvent::MouseButtonRelease, press + (offsets.isEmpty() ? QPointF() : offsets.last()));
        const QPoint moved = serverPosition(window) - origin;
        std::printf("%s clicks=%d drags=%d moved=%d,%d\n", name, clicks, drags, moved.x(), moved.y());
        std::fflush(stdout);
    };
    scenario("still", {}, QPoint(0, 0));
    scenario("within", {QPointF(1.5, 1.0), QPointF(2.9, 0.0), QPointF(0.0, -2.9)}, QPoint(0, 0));
    scenario("drag", {QPointF(2.0, 1.0), QPointF(6.0, 8.0)}, QPoint(6, 8));
    scenario("back", {QPointF(10.0, 0.0), QPointF(4.0, 2.0), QPointF(0.0, 0.0)}, QPoint(0, 0));
    scenario("far", {QPointF(-35.0, 120.0)}, QPoint(-35, 120));
    return 0;
}
