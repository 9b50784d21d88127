// Runs the capture island and cards hanging under it on a real X11 display with no compositing manager,
// over a red window, and prints one "name value" line per fact read back from the X server: what the
// screen shows around the island in each of its states (its window cut to the surface), a card hung again
// with other content, the recents bubble reopened over rows of the same height, the covered island handing
// over, a compositing manager (xcompmgr) coming and going; with "--no-window-manager" a window mapped over the island and its
// card, which rise above it without taking the keyboard.
#include "ChildSays.h"
#include "TestOutput.h"
#include "capture/island/IslandConditions.h"
#include "capture/island/IslandHangingPanel.h"
#include "capture/island/QuickActionsCoordinator.h"
#include "capture/island/QuickActionsPanelController.h"
#include "capture/island/QuickActionsWidgetState.h"
#include "preferences/InMemoryPreferences.h"
#include "shell/OpaquePanelShape.h"
#include "shell/X11Stacking.h"
#include "shell/X11WindowShape.h"

#include "ManualClock.h"
#include "OtherX11Program.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "app/QmlModulePlugins.h"

namespace {

constexpr quint32 behindColour = 0xd02020;

xcb_connection_t *qtConnection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

bool waitFor(const std::function<bool()> &condition, int ceilingMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ceilingMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

using quorvel::test::child::print;

QPoint serverPosition(QWindow &window)
{
    xcb_connection_t *connection = qtConnection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_translate_coordinates_reply_t *reply = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, xcb_window_t(window.winId()), root, 0, 0), nullptr);
    const QPoint at = reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint(-100000, -100000);
    std::free(reply);
    return at;
}

// What the screen shows in `area` (root coordinates).
QImage screenPixels(const QRect &area)
{
    xcb_connection_t *connection = qtConnection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_get_image_reply_t *reply = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, qint16(area.x()), qint16(area.y()), quint16(area.width()),
                      quint16(area.height()), ~0u),
        nullptr);
    if (!reply)
        return {};
    QImage copy = QImage(xcb_get_image_data(reply), area.width(), area.height(), area.width() * 4, QImage::Format_RGB32).copy();
    std::free(reply);
    return copy;
}

xcb_atom_t atomNamed(const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(qtConnection(), xcb_intern_atom(qtConnection(), 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

bool keptAbove(QWindow &window)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        qtConnection(), xcb_get_property(qtConnection(), 0, xcb_window_t(window.winId()), atomNamed("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64),
        nullptr);
    bool found = false;
    if (reply && reply->format == 32) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            found = found || atoms[i] == atomNamed("_NET_WM_STATE_ABOVE");
    }
    std::free(reply);
    return found;
}

// Asks the window manager to move `window` out of the layer kept on top, as a pager would.
void dropFromTopLayer(QWindow &window)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window.winId());
    event.type = atomNamed("_NET_WM_STATE");
    event.data.data32[0] = 0; // remove
    event.data.data32[1] = atomNamed("_NET_WM_STATE_ABOVE");
    event.data.data32[3] = 2;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(qtConnection())).data->root;
    xcb_send_event(qtConnection(), 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(qtConnection());
}

QRect boundsOf(const QList<QRect> &rectangles)
{
    QRect bounds;
    for (const QRect &part : rectangles)
        bounds |= part;
    return bounds;
}

// Pixels of `window`'s rectangle on screen outside `drawn` (window coordinates) that do not show the
// window behind; `drawn` itself must show something else than the window behind at its centre.
int strayPixels(QWindow &window, const QRect &drawn)
{
    const QRect frame(serverPosition(window), window.size());
    const QImage screen = screenPixels(frame);
    if (screen.isNull())
        return -1;
    int stray = 0;
    const QRect kept = drawn.adjusted(-1, -1, 1, 1);
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            if (!kept.contains(x, y) && (screen.pixel(x, y) & 0xffffff) != behindColour)
                ++stray;
        }
    }
    if (drawn.isEmpty() || (screen.pixel(drawn.center()) & 0xffffff) == behindColour)
        ++stray;
    return stray;
}

void saveScreen(const QString &name)
{
    const QString folder = quorvel::test::testOutputFolder();
    screenPixels(QRect(0, 0, 1024, 500)).save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// The window is cut to what it draws now, and the screen shows the red window everywhere else, once
// what it draws has stopped moving (its entrance and growth are animated).
QString cutState(QQuickWindow &window, const QString &picture)
{
    QRect drawn;
    QRect lastDrawn;
    QElapsedTimer still;
    still.start();
    int stray = -1;
    const bool settled = waitFor([&] {
        drawn = boundsOf(quorvel::OpaquePanelShape::drawnRectangles(&window));
        if (drawn != lastDrawn) {
            lastDrawn = drawn;
            still.restart();
        }
        const QList<QRect> shape = quorvel::X11WindowShape::bounding(&window);
        if (!quorvel::OpaquePanelShape::isCut(&window) || drawn.isEmpty() || boundsOf(shape) != drawn)
            return false;
        stray = strayPixels(window, drawn);
        return stray == 0 && still.elapsed() > 600;
    });
    saveScreen(picture);
    if (settled)
        return QStringLiteral("cut");
    return QStringLiteral("stray=%1 drawn=%2,%3 %4x%5").arg(stray).arg(drawn.x()).arg(drawn.y()).arg(drawn.width()).arg(drawn.height());
}

QQmlComponent *card(QQmlEngine &engine, const char *name, int height, const char *colour)
{
    auto *component = new QQmlComponent(&engine, &engine);
    component->setData(QStringLiteral("import QtQuick\nItem { objectName: \"%1\"; implicitHeight: %2\n"
                                      "  Rectangle { anchors.fill: parent; radius: 14; color: \"%3\" } }")
                           .arg(QLatin1String(name))
                           .arg(height)
                           .arg(QLatin1String(colour))
                           .toUtf8(),
                       QUrl(QStringLiteral("inline:%1.qml").arg(QLatin1String(name))));
    return component;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (!qtConnection()) {
        std::printf("no X11 connection\n");
        return 2;
    }
    const bool managed = !app.arguments().contains(QStringLiteral("--no-window-manager"));
    // The program behind everything, in a colour the app never draws.
    quorvel::test::OtherX11Program behind(QRect(0, 0, 1024, 768), behindColour, false);
    behind.desktop();
    behind.map();

    QQmlEngine engine;
    quorvel::InMemoryPreferences preferences;
    quorvel::test::ManualClock clock;
    quorvel::IslandServices services;
    services.clock = &clock;
    services.createNote = [](QString, QString) -> QCoro::Task<> { co_return; };
    std::function<void(quorvel::IslandInputs &)> state = [](quorvel::IslandInputs &) {};
    bool handling = false;
    quorvel::QuickActionsCoordinator coordinator(nullptr);
    coordinator.setServices({
        .makeController =
            [&] {
                return std::make_unique<quorvel::QuickActionsPanelController>(quorvel::QuickActionsPanelController::Setup{
                    .engine = &engine,
                    .preferences = &preferences,
                    .clock = &clock,
                    .screens = {},
                    .services = services,
                    .adjustInputs = [&state](quorvel::IslandInputs &in) { state(in); },
                });
            },
        .setWidgetHandling = [&handling](bool on) { handling = on; },
        .startOnboarding = {},
    });
    coordinator.show();
    quorvel::QuickActionsPanelController *controller = coordinator.panelController();
    QQuickWindow *island = controller ? controller->panel() : nullptr;
    if (!island || !waitFor([&] { return island->isExposed() && !controller->surfaceFrame().isEmpty(); })) {
        std::printf("the island did not show\n");
        return 4;
    }
    const auto show = [&](std::function<void(quorvel::IslandInputs &)> change) {
        state = std::move(change);
        controller->widget()->refresh();
    };
    quorvel::IslandHangingPanel onboarding({QStringLiteral("onboarding-card"), 392, true}, engine);
    QQmlComponent *first = card(engine, "firstStepCard", 120, "#2050c0");
    QQmlComponent *second = card(engine, "secondStepCard", 200, "#20a050");
    const auto anchor = [&coordinator] {
        return coordinator.panelController() ? coordinator.panelController()->anchorBelowIsland() : std::nullopt;
    };

    if (!managed) {
        onboarding.present(controller, anchor, first);
        if (!onboarding.panel() || !waitFor([&] { return onboarding.panel()->isExposed(); })) {
            std::printf("the card did not show\n");
            return 5;
        }
        // Another program's window over the island and its card, holding the keyboard.
        quorvel::test::OtherX11Program terminal(QRect(0, 0, 1024, 400), 0x202020, false);
        terminal.map();
        terminal.takeKeyboard();
        const bool islandAbove = waitFor([&] {
            return quorvel::X11Stacking::visibleRegion(island, controller->surfaceFrame().toAlignedRect())
                == QRegion(controller->surfaceFrame().toAlignedRect());
        });
        print("island", islandAbove ? QStringLiteral("above") : QStringLiteral("covered"));
        const QRect wholeCard(QPoint(), onboarding.panel()->size());
        const bool cardAbove =
            waitFor([&] { return quorvel::X11Stacking::visibleRegion(onboarding.panel(), wholeCard) == QRegion(wholeCard); });
        print("card", cardAbove ? QStringLiteral("above") : QStringLiteral("covered"));
        xcb_get_input_focus_reply_t *focus = xcb_get_input_focus_reply(qtConnection(), xcb_get_input_focus(qtConnection()), nullptr);
        print("keyboard", focus && focus->focus == terminal.window() ? QStringLiteral("terminal") : QStringLiteral("elsewhere"));
        std::free(focus);
        print("displayed", coordinator.isIslandDisplayed() ? QStringLiteral("yes") : QStringLiteral("no"));
        onboarding.dismiss();
        coordinator.hide();
        return 0;
    }

    // The island in each of its states: its window holds nothing but the surface.
    print("pill", cutState(*island, QStringLiteral("island-cut-pill")));
    show([](quorvel::IslandInputs &in) { in.pinsIslandOpen = true; });
    print("expanded", cutState(*island, QStringLiteral("island-cut-expanded")));
    show([](quorvel::IslandInputs &in) { in.voice = quorvel::VoiceCaptureCoordinator::PhaseState::recording; });
    print("recording", cutState(*island, QStringLiteral("island-cut-recording")));
    show([](quorvel::IslandInputs &in) {
        in.callInIsland = true;
        in.hasCallSession = true;
        in.isCallCompact = true;
    });
    print("call", cutState(*island, QStringLiteral("island-cut-call")));
    show([](quorvel::IslandInputs &) {});
    waitFor([&] { return controller->widget()->isPill(); });

    // A card, then another one in the same window: the cut follows the content shown now.
    onboarding.present(controller, anchor, first);
    if (!onboarding.panel() || !waitFor([&] { return onboarding.panel()->isExposed(); })) {
        std::printf("the card did not show\n");
        return 5;
    }
    print("card.first", cutState(*onboarding.panel(), QStringLiteral("card-first")));
    onboarding.dismiss();
    onboarding.present(controller, anchor, second);
    waitFor([&] { return onboarding.panel()->isExposed() && onboarding.panel()->height() == 200; });
    print("card.second", cutState(*onboarding.panel(), QStringLiteral("card-second")));
    const bool cardOverIsland = waitFor([&] { return quorvel::X11Stacking::isStackedAbove(onboarding.panel(), island); });
    print("card.stacked", cardOverIsland ? QStringLiteral("above") : QStringLiteral("below"));
    // The manager loses the card's place on top (a card shown again while its last hiding was still being
    // handled comes back in the normal layer, under the island): the card takes its layer back.
    dropFromTopLayer(*onboarding.panel());
    const bool layerBack = waitFor([&] {
        return keptAbove(*onboarding.panel()) && quorvel::X11Stacking::isStackedAbove(onboarding.panel(), island);
    });
    print("card.layer-lost", layerBack ? QStringLiteral("above") : QStringLiteral("below"));

    // Another account: the island's window is built again, and the card hung again stays above it.
    onboarding.dismiss();
    coordinator.hide();
    coordinator.show();
    controller = coordinator.panelController();
    island = controller->panel();
    waitFor([&] { return island->isExposed() && !controller->surfaceFrame().isEmpty(); });
    onboarding.present(controller, anchor, first);
    const bool rehungAbove = waitFor([&] {
        return onboarding.panel()->isExposed() && quorvel::X11Stacking::isStackedAbove(onboarding.panel(), island);
    });
    print("card.rehung", rehungAbove ? QStringLiteral("above") : QStringLiteral("below"));
    print("card.rehung.cut", cutState(*onboarding.panel(), QStringLiteral("card-rehung")));
    onboarding.dismiss();

    // The recents bubble opened three times over rows of the same height: as tall as its rows each time.
    quorvel::IslandHangingPanel bubble({QStringLiteral("recents-bubble"), 380, false}, engine);
    QQmlComponent *rows = card(engine, "recentRowsBubble", 90, "#303036");
    for (int opening = 1; opening <= 3; ++opening) {
        bubble.present(controller, anchor, rows);
        waitFor([&] { return bubble.panel() && bubble.panel()->isExposed() && bubble.panel()->height() == 90; }, 5000);
        const QString name = QStringLiteral("bubble.%1").arg(opening);
        print(qPrintable(name), QStringLiteral("%1 %2").arg(bubble.panel() ? bubble.panel()->height() : 0)
                                    .arg(cutState(*bubble.panel(), QStringLiteral("bubble-%1").arg(opening))));
        bubble.dismiss();
    }

    // A full-screen program over the island: it is not displayed, and the panels of their own take over.
    quorvel::test::OtherX11Program terminal(QRect(0, 0, 1024, 768), 0x202020, false);
    terminal.fullScreen();
    terminal.map();
    const bool handedOver = waitFor([&] { return !coordinator.isIslandDisplayed() && !handling; });
    print("covered", handedOver ? QStringLiteral("handed-over") : QStringLiteral("still-island"));
    terminal.unmap();
    const bool back = waitFor([&] { return coordinator.isIslandDisplayed() && handling; });
    print("uncovered", back ? QStringLiteral("island") : QStringLiteral("handed-over"));
    // A window over the island that lets clicks through where the island is drawn, as weston's clear frame margin
    // with the opening the app makes there: the island still shows and answers, and stays in charge.
    {
        const QRect surface = controller->surfaceFrame().toAlignedRect();
        const QRect onScreen(island->mapToGlobal(surface.topLeft()), surface.size());
        const QRect frame = onScreen.adjusted(-40, -40, 40, 40);
        quorvel::test::OtherX11Program margin(frame, 0x202020, true);
        margin.passClicksOver(onScreen.translated(-frame.topLeft()), frame.size());
        // The island weighs each restack as it is heard; this connection comes after the island's own.
        int restacks = 0;
        const QMetaObject::Connection heard =
            QObject::connect(&quorvel::X11Stacking::shared(), &quorvel::X11Stacking::stackingChanged, [&restacks] { ++restacks; });
        margin.map();
        const bool shown = quorvel::X11Stacking::visibleRegion(island, surface) == QRegion(surface);
        const bool kept = waitFor([&] { return restacks > 0; }) && coordinator.isIslandDisplayed() && handling;
        QObject::disconnect(heard);
        print("clear-margin", shown && kept ? QStringLiteral("island") : QStringLiteral("handed-over"));
    }

    // A compositing manager comes (xcompmgr): the window is whole again, and the screen around its surface
    // still shows the window behind, as without one; it goes: cut again.
    QProcess compositor;
    compositor.start(QStringLiteral("xcompmgr"), {QStringLiteral("-n")});
    if (!compositor.waitForStarted(10000)) {
        print("compositor", QStringLiteral("xcompmgr did not start (scripts/setup installs it)"));
        return 6;
    }
    int stray = -1;
    const bool whole = waitFor([&] {
        if (quorvel::OpaquePanelShape::isCut(island)
            || quorvel::X11WindowShape::bounding(island) != QList<QRect>{QRect(QPoint(), island->size())})
            return false;
        stray = strayPixels(*island, boundsOf(quorvel::OpaquePanelShape::drawnRectangles(island)));
        return stray == 0;
    });
    saveScreen(QStringLiteral("island-composited"));
    print("compositor", whole ? QStringLiteral("whole") : QStringLiteral("stray=%1").arg(stray));
    compositor.terminate();
    compositor.waitForFinished(5000);
    print("compositor.gone", cutState(*island, QStringLiteral("island-cut-again")));
    coordinator.hide();
    return 0;
}
