// Runs the capture island on weston's XWayland (QT_QPA_PLATFORM=xcb) in a Wayland session and prints one "name value"
// line per fact: with no argument over a window of the user's; "maximised": shown over another program's maximised
// window and clicked where it is drawn (weston's pointer moved on TUVO_SEAT_DISPLAY), read from the compositor's own
// screen; "drag": dragged, then where it is and what it saved; "pointer-drag": the same, dragged by weston's own
// pointer, then where it settled; "pointer-drag-near-the-top": the same, let go near the top of the screen;
// "pointer-drag-near-the-top-and-hide": hidden before it settled, then what it kept.
#include "ChildSays.h"
#include "ChildIsland.h"
#include "EventWait.h"
#include "HeadlessWeston.h"
#include "OtherX11Program.h"
#include "WestonSeatPointer.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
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
using quorvel::test::serverPosition;
using quorvel::test::waitUntil;

using quorvel::test::child::print;

// A window the user works in, under the island.
class BelowWindow final : public QRasterWindow
{
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(), size()), QColor(0x30, 0x60, 0xc0)); }
};
using quorvel::test::child::text;

// Counts the presses a window gets.
class Presses final : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::MouseButtonPress;
        return false;
    }
};

// The island shown over another program's maximised window: weston draws it there and a click where it is drawn
// reaches it.
int overMaximisedWindow()
{
    constexpr quint32 green = 0x20c040;
    quorvel::test::OtherX11Program other(QRect(0, 0, 800, 600), green);
    other.maximised();
    other.map();
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("screen.png"));
    const auto screen = [&] {
        QImage shot;
        if (!quorvel::test::HeadlessWeston::grabCompositorScreen(QProcessEnvironment::systemEnvironment(), picture))
            return QImage();
        shot.load(picture);
        return shot;
    };
    // Seen once the other window is drawn somewhere (weston maximises it as it maps).
    const QPoint elsewhere(640, 700);
    if (!waitUntil([&] {
            const QImage shot = screen();
            return !shot.isNull() && (shot.pixel(elsewhere) & 0xffffff) == green;
        }, 20000)) {
        print("setup", "the maximised window was not drawn");
        return 5;
    }
    quorvel::test::ChildIsland shown;
    QQuickWindow *island = shown.show();
    if (!island || !waitUntil([&] { return shown.controller.isDisplayed(); }, 20000)) {
        print("setup", "the island did not show");
        return 4;
    }
    Presses presses;
    island->installEventFilter(&presses);
    const QRect surface = shown.controller.surfaceFrame().toAlignedRect().translated(serverPosition(*island));
    // The share of the island's surface the screen shows in its own dark colours (the other window is light green;
    // the island's symbols and words are light too, so most of it, never all, is dark).
    const auto islandShare = [&] {
        const QImage shot = screen();
        if (shot.isNull())
            return -1.0;
        const QRect inside = surface.adjusted(surface.width() / 4, surface.height() / 4, -surface.width() / 4, -surface.height() / 4);
        int dark = 0;
        int all = 0;
        for (int y = inside.top(); y <= inside.bottom(); y += 2) {
            for (int x = inside.left(); x <= inside.right(); x += 2) {
                ++all;
                dark += qGray(shot.pixel(x, y)) < 60;
            }
        }
        return all ? double(dark) / all : -1.0;
    };
    double drawn = 0;
    const bool seen = waitUntil([&] { return (drawn = islandShare()) > 0.5; }, 20000);
    print("island", seen ? "drawn over the maximised window"
                         : QByteArray("seen on " + QByteArray::number(int(drawn * 100)) + "% of its surface").constData());
    quorvel::test::WestonSeatPointer pointer(qgetenv("TUVO_SEAT_DISPLAY"), other.connection());
    pointer.moveTo(surface.center());
    pointer.press();
    pointer.release();
    print("click", waitUntil([&] { return presses.count > 0; }, 20000) ? "reached the island" : "did not reach the island");
    return 0;
}

// A drag of the island: the window goes to the drop, and the place saved is the one it went to.
int dragged(quorvel::test::ChildIsland &shown, QQuickWindow &island)
{
    quorvel::QuickActionsPanelController &controller = shown.controller;
    const QPoint start = serverPosition(island);
    const QPoint drop = start + QPoint(-200, 250);
    controller.dragDidBegin();
    controller.dragPanelTo(QPointF(drop));
    controller.dragDidEnd();
    // Mapped anew there: the fresh window is at the drop before weston maps it, and at its frame's corner while weston
    // frames it, so only a shown window there counts.
    const bool went = waitUntil([&] { return island.isExposed() && serverPosition(island) == drop; }, 20000);
    print("window", went ? "went to the drop" : QByteArray("stayed at " + text(serverPosition(island))).constData());
    const QPointF where = quorvel::IslandGeometry::topCenterOf(QRectF(QPointF(serverPosition(island)), QSizeF(island.size())));
    const std::optional<QPointF> saved = controller.savedTopCenter();
    print("saved", !saved ? "nothing"
                   : *saved == where ? "where the window is"
                                     : QByteArray(text(*saved) + " while the window is at " + text(where)).constData());
    return 0;
}

// The island dragged by weston's own pointer (moved on TUVO_SEAT_DISPLAY) by `travel`: weston moves the window
// itself and it ends where the pointer took it. The place saved follows what weston reports, which may come later
// than the pointer's return and pass through places on the way; once those reports held still, an island let go
// away from the top stays there, and one let go near it docks at the top.
int draggedByThePointer(quorvel::test::ChildIsland &shown, QQuickWindow &island, QPoint travel, bool hiddenBeforeItSettled = false)
{
    using namespace std::chrono_literals;
    quorvel::QuickActionsPanelController &controller = shown.controller;
    const QPoint start = serverPosition(island);
    const QPoint grip = controller.surfaceFrame().toAlignedRect().translated(start).center();
    xcb_connection_t *xwayland = xcb_connect(nullptr, nullptr);
    quorvel::test::WestonSeatPointer pointer(qgetenv("TUVO_SEAT_DISPLAY"), xwayland);
    const auto runEvents = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); };
    const auto topCenterOf = [&](QPoint origin) {
        return quorvel::IslandGeometry::topCenterOf(QRectF(QPointF(origin), QSizeF(island.size())));
    };
    const auto savedThere = [&](QPoint origin) {
        const std::optional<QPointF> saved = controller.savedTopCenter();
        return !saved                         ? QByteArray("nothing")
               : *saved == topCenterOf(origin) ? QByteArray("where the window is")
                                               : QByteArray(text(*saved) + " while the window is at " + text(topCenterOf(origin)));
    };
    if (!pointer.moveTo(grip)) {
        print("setup", "the pointer did not reach the island");
        return 5;
    }
    if (!pointer.drag(grip, travel, [&] { return controller.isUserDragging() && serverPosition(island) != start; }, runEvents)) {
        print("move", controller.isUserDragging() ? "not carried out by weston" : "never began");
        return 0;
    }
    const QPoint expected = start + travel;
    const bool ended = waitUntil([&] { return !controller.isUserDragging(); }, 20000);
    const bool near = ended && waitUntil([&] {
        const QPoint at = serverPosition(island);
        return std::abs(at.x() - expected.x()) <= 12 && std::abs(at.y() - expected.y()) <= 12;
    }, 20000);
    print("window", !ended ? "never ended its move"
                           : near ? "went where the pointer took it"
                                  : QByteArray("is at " + text(serverPosition(island)) + " instead of " + text(expected)).constData());
    const QPoint droppedAt = serverPosition(island);
    waitUntil([&] { return controller.savedTopCenter() == topCenterOf(droppedAt); }, 20000);
    print("saved", savedThere(droppedAt).constData());
    if (hiddenBeforeItSettled) {
        // Signed out or quit at once: the place kept is the one it would have settled at.
        const QPointF docked = topCenterOf(QPoint(droppedAt.x(), start.y()));
        controller.hide();
        const std::optional<QPointF> saved = controller.savedTopCenter();
        print("kept", saved == docked ? "docked at the top"
                                      : QByteArray(text(saved.value_or(QPointF(-1, -1))) + " instead of " + text(docked)).constData());
        xcb_disconnect(xwayland);
        return 0;
    }
    // weston's reports held still.
    shown.clock.advance(1s);
    // Docked, it keeps the side it was let go at.
    const QPoint settledAt = controller.isDockedIntent() ? QPoint(droppedAt.x(), start.y()) : droppedAt;
    const bool stayed = waitUntil([&] { return island.isExposed() && serverPosition(island) == settledAt; }, 20000);
    print("settled", !stayed ? QByteArray("at " + text(serverPosition(island)) + " instead of " + text(settledAt)).constData()
                     : controller.isDockedIntent() ? "docked at the top"
                                                   : "where it was let go");
    print("saved", savedThere(settledAt).constData());
    xcb_disconnect(xwayland);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (!app.nativeInterface<QNativeInterface::QX11Application>()) {
        print("setup", "no X11 connection");
        return 2;
    }
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("maximised"))
        return overMaximisedWindow();
    if (!mode.isEmpty()) {
        quorvel::test::ChildIsland shown;
        QQuickWindow *island = shown.show();
        if (!island || !waitUntil([&] { return shown.controller.isDisplayed(); }, 20000)) {
            print("setup", "the island did not show");
            return 4;
        }
        if (mode == QLatin1String("pointer-drag"))
            return draggedByThePointer(shown, *island, QPoint(-200, 250));
        if (mode == QLatin1String("pointer-drag-near-the-top"))
            return draggedByThePointer(shown, *island, QPoint(-200, 24));
        if (mode == QLatin1String("pointer-drag-near-the-top-and-hide"))
            return draggedByThePointer(shown, *island, QPoint(-200, 24), true);
        return dragged(shown, *island);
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
