// Runs the capture island on an X display whose desktop has a panel along the top (QT_QPA_PLATFORM=xcb), placed
// where the app places it, and prints one "name value" line per fact: where its window's top lies, whether it grows
// under the server's pointer, and whether a press there reaches it. With "--dock-panel" it first shows the island, then maps a panel of its own that reserves the top 32 px with a
// strut, as a desktop's panel starting late does; with "--placement-only" it stops after the top.
#include "ChildSays.h"
#include "ChildIsland.h"
#include "EventWait.h"
#include "IslandPressReady.h"
#include "XTestPointer.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtQuick/QQuickWindow>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/QmlModulePlugins.h"

namespace {

using namespace std::chrono_literals;
using quorvel::test::waitUntil;

using quorvel::test::child::print;

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

// A desktop's top panel: another client's dock window over the top 32 px, reserving them with its struts.
class TopPanel
{
public:
    explicit TopPanel(int width)
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const xcb_window_t window = xcb_generate_id(m_connection);
        const quint32 background = 0x202020;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, uint16_t(width), 32, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &background);
        const xcb_atom_t dock = atom(m_connection, "_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom(m_connection, "_NET_WM_WINDOW_TYPE"),
                            XCB_ATOM_ATOM, 32, 1, &dock);
        const quint32 strut[] = {0, 0, 32, 0};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom(m_connection, "_NET_WM_STRUT"),
                            XCB_ATOM_CARDINAL, 32, 4, strut);
        const quint32 partial[] = {0, 0, 32, 0, 0, 0, 0, 0, 0, quint32(width - 1), 0, 0};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom(m_connection, "_NET_WM_STRUT_PARTIAL"),
                            XCB_ATOM_CARDINAL, 32, 12, partial);
        xcb_map_window(m_connection, window);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    ~TopPanel() { xcb_disconnect(m_connection); }

private:
    xcb_connection_t *m_connection;
};

// Counts the presses that reach a window.
class PressCount final : public QObject
{
public:
    int presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const auto *x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) {
        print("setup", "no X11 connection");
        return 2;
    }
    const bool dockPanel = app.arguments().contains(QStringLiteral("--dock-panel"));
    const bool placementOnly = app.arguments().contains(QStringLiteral("--placement-only"));
    quorvel::test::ChildIsland shown;
    quorvel::QuickActionsPanelController &controller = shown.controller;
    quorvel::test::ManualClock &clock = shown.clock;
    QQuickWindow *island = shown.show();
    if (!island) {
        print("setup", "the island did not show");
        return 3;
    }
    std::unique_ptr<TopPanel> panel;
    if (dockPanel)
        panel = std::make_unique<TopPanel>(QGuiApplication::primaryScreen()->geometry().width());

    quorvel::test::XTestPointer pointer;
    // Where the server has the island's window, once it stopped moving below the panel's band.
    const bool under = waitUntil([&] { return pointer.position(xcb_window_t(island->winId())).y() >= 32; }, 20000);
    const QPoint at = pointer.position(xcb_window_t(island->winId()));
    print("top", under ? QByteArray::number(at.y()) : QByteArray("covered by the panel at ") + QByteArray::number(at.y()));

    if (placementOnly) {
        clock.advance(1s);
        controller.hide();
        return 0;
    }
    PressCount presses;
    island->installEventFilter(&presses);
    // On the resting pill (96 × 14 at the top centre).
    const QPoint grip = at + QPoint(island->width() / 2, 7);
    pointer.moveTo(grip);
    const bool grown = waitUntil([&] { return quorvel::test::islandReadyForPressAt(controller, grip - at); }, 20000);
    print("hover", grown ? "grows" : "nothing");
    pointer.press();
    pointer.release();
    const bool taken = waitUntil([&] { return presses.presses > 0; }, 10000);
    print("click", taken ? "taken" : "lost");
    pointer.moveTo(QPoint(5, 600));
    clock.advance(1s);
    controller.hide();
    return 0;
}
