// Runs the capture island's window on a real X11 display (QT_QPA_PLATFORM=xcb) under the window manager
// the test started, and prints one "name value" line per fact, read back from the X server: the window's
// frame, stacking, desktop and focus, then an XTEST drag that is clamped and a drop near the top that
// docks again, with a card hanging under it that follows.
#include "ChildSays.h"
#include "capture/island/IslandHangingPanel.h"
#include "capture/island/face/IslandQuickNoteComposerState.h"
#include "capture/island/QuickActionsPanelController.h"
#include "capture/island/QuickActionsWidgetState.h"
#include "preferences/InMemoryPreferences.h"
#include "shell/X11Stacking.h"

#include "IslandPressReady.h"
#include "ChildIsland.h"
#include "ManualClock.h"
#include "XTestKeyboard.h"
#include "XTestPointer.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QRasterWindow>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>

#include <xcb/xcb.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "app/QmlModulePlugins.h"

namespace {

using quorvel::test::findItem;
using namespace std::chrono_literals;

xcb_connection_t *qtConnection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t root()
{
    return xcb_setup_roots_iterator(xcb_get_setup(qtConnection())).data->root;
}

xcb_atom_t atom(const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        qtConnection(), xcb_intern_atom(qtConnection(), 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

QList<quint32> property(xcb_window_t window, const char *name)
{
    xcb_flush(qtConnection());
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        qtConnection(), xcb_get_property(qtConnection(), 0, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
    QList<quint32> values;
    if (reply && reply->format == 32) {
        const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            values.append(data[i]);
    }
    std::free(reply);
    return values;
}

QPoint serverPosition(QWindow &window)
{
    xcb_connection_t *connection = qtConnection();
    xcb_flush(connection);
    xcb_translate_coordinates_reply_t *reply = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, xcb_window_t(window.winId()), root(), 0, 0), nullptr);
    if (!reply)
        return QPoint(-100000, -100000);
    const QPoint at(reply->dst_x, reply->dst_y);
    std::free(reply);
    return at;
}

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

// The window manager's client that holds our window (openbox reparents it into a frame).
bool isActive(QWindow &window)
{
    const QList<quint32> active = property(root(), "_NET_ACTIVE_WINDOW");
    return !active.isEmpty() && active.first() == quint32(window.winId());
}

int stackIndex(QWindow &window)
{
    return int(property(root(), "_NET_CLIENT_LIST_STACKING").indexOf(quint32(window.winId())));
}

using quorvel::test::child::print;

QString point(QPoint p)
{
    return QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (!qtConnection()) {
        std::printf("no X11 connection\n");
        return 2;
    }
    // A normal window the user works in, under the island's place.
    QRasterWindow normal;
    normal.setGeometry(100, 50, 600, 400);
    normal.show();
    normal.requestActivate();
    if (!waitFor([&] { return normal.isExposed() && isActive(normal); })) {
        std::printf("the normal window did not show\n");
        return 3;
    }

    QQmlEngine engine;
    quorvel::InMemoryPreferences preferences;
    quorvel::test::ManualClock clock;
    quorvel::IslandServices services;
    services.clock = &clock;
    services.createNote = [](QString, QString) -> QCoro::Task<> { co_return; };
    services.setIslandKeyFocus = [](bool focus) { quorvel::QuickActionsPanelController::setIslandKeyFocus(focus); };
    quorvel::QuickActionsPanelController controller(quorvel::QuickActionsPanelController::Setup{
        .engine = &engine, .preferences = &preferences, .clock = &clock, .screens = {}, .services = services});
    controller.show();
    QQuickWindow *island = controller.panel();
    if (!island || !waitFor([&] { return island->isExposed() && serverPosition(*island) == QPoint(252, 0); })) {
        std::printf("the island did not show\n");
        return 4;
    }
    waitFor([&] { return !property(xcb_window_t(island->winId()), "_NET_FRAME_EXTENTS").isEmpty(); });
    const QList<quint32> extents = property(xcb_window_t(island->winId()), "_NET_FRAME_EXTENTS");
    print("frame", extents == QList<quint32>{0, 0, 0, 0} ? QStringLiteral("none") : QStringLiteral("decorated"));
    const QList<quint32> state = property(xcb_window_t(island->winId()), "_NET_WM_STATE");
    print("above", state.contains(atom("_NET_WM_STATE_ABOVE")) ? QStringLiteral("yes") : QStringLiteral("no"));
    const QList<quint32> type = property(xcb_window_t(island->winId()), "_NET_WM_WINDOW_TYPE");
    print("type", type.value(0) == atom("_NET_WM_WINDOW_TYPE_DOCK") ? QStringLiteral("dock") : QStringLiteral("other"));
    print("desktop", QString::number(property(xcb_window_t(island->winId()), "_NET_WM_DESKTOP").value(0), 16));
    print("stacked", stackIndex(*island) > stackIndex(normal) ? QStringLiteral("above") : QStringLiteral("below"));
    print("placement", controller.placement());

    // Never active by itself; active once asked to take the keys, and not asked again after release.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    print("focus.before", isActive(*island) ? QStringLiteral("island") : QStringLiteral("other"));
    quorvel::QuickActionsPanelController::setIslandKeyFocus(true);
    const bool took = waitFor([&] { return isActive(*island); });
    print("focus.asked", took ? QStringLiteral("island") : QStringLiteral("other"));
    quorvel::QuickActionsPanelController::setIslandKeyFocus(false);
    print("focus.flag", island->flags().testFlag(Qt::WindowDoesNotAcceptFocus) ? QStringLiteral("refuses")
                                                                                : QStringLiteral("accepts"));
    normal.requestActivate();
    waitFor([&] { return isActive(normal); });

    // A card hanging under the island, 8 px below its surface (the resting pill, 14 high).
    QQmlComponent card(&engine);
    card.setData("import QtQuick\nRectangle { implicitHeight: 90; color: \"#303030\" }", QUrl(QStringLiteral("inline:card.qml")));
    quorvel::IslandHangingPanel hanging({QStringLiteral("recents-bubble"), 380, false}, engine);
    hanging.present(&controller, [&controller] { return controller.anchorBelowIsland(); }, &card);
    if (!hanging.panel() || !waitFor([&] { return hanging.panel()->isExposed() && serverPosition(*hanging.panel()) == QPoint(322, 22); })) {
        std::printf("the hanging card did not show\n");
        return 5;
    }
    // Over the island's surface (as a window manager's frame around it may reach), its card is a part of the
    // island, not a window covering it.
    QQuickWindow *cardWindow = hanging.panel();
    cardWindow->setPosition(serverPosition(*island));
    const bool overIt = waitFor([&] { return serverPosition(*cardWindow) == serverPosition(*island); })
        && waitFor([&] { return quorvel::X11Stacking::isStackedAbove(cardWindow, island); });
    print("under.card", !overIt ? QStringLiteral("not covered") : controller.isDisplayed() ? QStringLiteral("displayed")
                                                                                     : QStringLiteral("hidden"));
    cardWindow->setPosition(QPoint(322, 22));
    waitFor([&] { return serverPosition(*cardWindow) == QPoint(322, 22); });

    // A drag with the server's own pointer: far down and left is clamped 60 from the left edge.
    quorvel::test::XTestPointer pointer;
    // On the resting pill (96 × 14 at the top centre), the only part of the window that takes the pointer.
    const QPoint grip = serverPosition(*island) + QPoint(260, 7);
    pointer.moveTo(grip);
    // Under the pointer the island grows to its controls. The press waits for what it needs: the grown
    // island laid out and the server's input shape holding the grip (a press outside it would go through
    // to whatever lies beneath).
    const bool ready = waitFor([&] { return quorvel::test::islandReadyForPressAt(controller, grip - serverPosition(*island)); });
    print("grip", ready ? QStringLiteral("ready") : QStringLiteral("not ready"));
    pointer.press();
    for (int step = 1; step <= 10; ++step) {
        pointer.moveTo(grip + QPoint(-50 * step, 30 * step));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    const QPoint clamped(60 - 260, 300);
    // Qt hears of the move after the server made it.
    waitFor([&] { return serverPosition(*island) == clamped && controller.placement() == QStringLiteral("floating"); });
    print("dragged", point(serverPosition(*island)));
    print("dragging.placement", controller.placement());
    // Back up to 30 below the top and let go: it docks where it was dropped, at the top.
    pointer.moveTo(grip + QPoint(-100, 30));
    waitFor([&] { return serverPosition(*island) == QPoint(152, 30); });
    pointer.release();
    waitFor([&] { return serverPosition(*island) == QPoint(152, 0); });
    print("dropped", point(serverPosition(*island)));
    print("dropped.placement", controller.placement());
    // The pointer leaves, so the island rests as the pill again.
    pointer.moveTo(QPoint(900, 700));
    // The collapse waits its delay in virtual time once the exit is heard.
    waitFor([&] {
        clock.advance(300ms);
        return serverPosition(*hanging.panel()) == QPoint(222, 22);
    });
    print("hanging", point(serverPosition(*hanging.panel())));
    const QVariantMap saved = preferences.value(QStringLiteral("quickActionsWidget.topCenter")).toMap();
    print("saved", QStringLiteral("%1,%2").arg(saved.value(QStringLiteral("x")).toDouble()).arg(saved.value(QStringLiteral("y")).toDouble()));
    print("pointer", pointer.pointerAndKeyboardFree() ? QStringLiteral("free") : QStringLiteral("grabbed"));

    // The quick note: keys typed before it opens reach the window in front, not the island; once it is
    // open the field takes them; Escape closes it and the keyboard goes back.
    normal.requestActivate();
    waitFor([&] { return isActive(normal); });
    quorvel::test::XTestKeyboard keyboard(qtConnection());
    keyboard.chord({XK_q});
    keyboard.sync();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    quorvel::IslandQuickNoteComposerState &composer = *controller.widget()->composer();
    print("composer.before", composer.noteText().isEmpty() ? QStringLiteral("empty") : composer.noteText());
    composer.open();
    const bool focused = waitFor([&] {
        QQuickItem *field = findItem(island->contentItem(), QStringLiteral("islandQuickNoteField"));
        return isActive(*island) && field && field->hasActiveFocus();
    });
    print("composer.focus", focused ? QStringLiteral("field") : QStringLiteral("elsewhere"));
    keyboard.chord({XK_h});
    keyboard.chord({XK_i});
    waitFor([&] { return composer.noteText() == QStringLiteral("hi"); });
    print("composer.typed", composer.noteText());
    keyboard.chord({XK_Escape});
    waitFor([&] { return !composer.isOpen(); });
    print("composer.open", composer.isOpen() ? QStringLiteral("yes") : QStringLiteral("no"));
    const bool gaveBack = waitFor([&] { return isActive(normal); });
    print("composer.after", gaveBack ? QStringLiteral("other") : isActive(*island) ? QStringLiteral("island") : QStringLiteral("none"));
    print("composer.flag", island->flags().testFlag(Qt::WindowDoesNotAcceptFocus) ? QStringLiteral("refuses") : QStringLiteral("accepts"));
    clock.advance(1s);
    controller.hide();
    return 0;
}
