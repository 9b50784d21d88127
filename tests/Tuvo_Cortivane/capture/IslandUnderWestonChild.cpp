// Runs the capture island on weston's XWayland (QT_QPA_PLATFORM=xcb) in a Wayland session, over a window of the
// user's, and prints one "name value" line per fact.
#include "ChildIsland.h"
#include "EventWait.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QRasterWindow>
#include <QtQuick/QQuickWindow>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/QmlModulePlugins.h"

namespace {

using namespace std::chrono_literals;
using quorvel::test::waitUntil;

void print(const char *name, const char *value)
{
    std::printf("%s %s\n", name, value);
    std::fflush(stdout);
}

// A window the user works in, under the island.
class BelowWindow final : public QRasterWindow
{
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(), size()), QColor(0x30, 0x60, 0xc0)); }
};

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (!app.nativeInterface<QNativeInterface::QX11Application>()) {
        print("setup", "no X11 connection");
        return 2;
    }
    BelowWindow below;
    below.setFlags(Qt::Window | Qt::FramelessWindowHint);
    // As large as weston's free area, so that wherever weston places it, it lies under the island.
    below.setGeometry(0, 32, 1280, 768);
    below.show();
    if (!waitUntil([&] { return below.isExposed(); }, 20000)) {
        print("setup", "the window below did not show");
        return 3;
    }

    quorvel::test::ChildIsland shown;
    quorvel::QuickActionsPanelController &controller = shown.controller;
    quorvel::test::ManualClock &clock = shown.clock;
    QQuickWindow *island = shown.show();
    if (!island) {
        print("setup", "the island did not show");
        return 4;
    }
    // Seen on the screen the user looks at, which the first run's coach card waits for.
    print("displayed", waitUntil([&] { return controller.isDisplayed(); }, 5000) ? "yes" : "no");
    // At rest, the window that takes the clicks reaches no further down than the island it draws.
    clock.advance(1s);
    const auto *x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    const auto windowHeight = [&] {
        int height = -1;
        if (xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(
                x11->connection(), xcb_get_geometry(x11->connection(), xcb_window_t(island->winId())), nullptr)) {
            height = geometry->height;
            std::free(geometry);
        }
        return height;
    };
    const int drawnBottom = int(std::ceil(controller.surfaceFrame().bottom()));
    const bool fits = waitUntil([&] { return windowHeight() > 0 && windowHeight() <= drawnBottom + 12; }, 5000);
    print("window", fits ? "fits the island" : QByteArray("is " + QByteArray::number(windowHeight()) + " px tall under an island "
                                                          + QByteArray::number(drawnBottom) + " px tall").constData());
    return 0;
}
