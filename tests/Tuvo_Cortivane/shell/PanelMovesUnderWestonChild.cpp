// Floating panels moved while they are shown, on weston's XWayland (QT_QPA_PLATFORM=xcb) in a Wayland session, whose
// manager places a window only as it maps it; one "name value" line per fact: the meeting companion collapsed to
// its pill and expanded again keeps its top right corner, and a card shown again elsewhere (as the HUDs and the
// meeting cards are) goes there; "companion-drag": the companion dragged by its handle with weston's own pointer
// (moved on TUVO_SEAT_DISPLAY) ends where the pointer took it and keeps that place. Where each window is, is read
// from the X server.
#include "ReadyTask.h"
#include "ChildSays.h"
#include "ChildIsland.h"
#include "EventWait.h"
#include "ManualClock.h"
#include "WestonSeatPointer.h"
#include "../capture/StandInCaptureCoordinator.h"

#include "dictation/DictationCoordinator.h"
#include "meetings/CompanionKeyPanel.h"
#include "meetings/CompanionPanelGeometry.h"
#include "meetings/MeetingCompanionPanelController.h"
#include "recorder/meeting/MeetingCompanionSession.h"
#include "preferences/InMemoryPreferences.h"
#include "shell/FloatingPanel.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QRasterWindow>
#include <QtQml/QQmlEngine>

#include <cstdio>
#include <cstdlib>

#include "app/QmlModulePlugins.h"

namespace {

using quorvel::test::serverPosition;
using quorvel::test::waitUntil;

using quorvel::test::child::print;
using quorvel::test::child::text;

// The window's top right corner where the X server has it.
QPoint topRightOnServer(QWindow &window)
{
    return serverPosition(window) + QPoint(window.width(), 0);
}

class Card final : public QRasterWindow
{
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(), size()), QColor(0xff, 0x80, 0x00)); }
};

// The first item of the class named `className` at or under `item`.
QQuickItem *findItemOf(QQuickItem *item, const char *className)
{
    if (!item)
        return nullptr;
    if (item->inherits(className))
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItemOf(child, className))
            return found;
    }
    return nullptr;
}

// Dragged by its handle with weston's pointer, the companion ends where the pointer took it, and its top right
// corner there is the place kept.
int draggedCompanion(quorvel::MeetingCompanionPanelController &controller, quorvel::InMemoryPreferences &preferences,
                     quorvel::test::ManualClock &clock)
{
    quorvel::CompanionKeyPanel *panel = controller.panel();
    QQuickItem *handle = findItemOf(panel->contentItem(), "quorvel::PanelDragHandle");
    if (!handle) {
        print("setup", "the companion has no drag handle");
        return 5;
    }
    const QPoint start = serverPosition(*panel);
    // In the margin above the header, where no control takes the press.
    const QPoint grip = start + handle->mapToScene(QPointF(handle->width() / 2, 6)).toPoint();
    // Left and down, within the work area, where the companion needs no clamping.
    const QPoint travel(-400, 80);
    xcb_connection_t *xwayland = xcb_connect(nullptr, nullptr);
    quorvel::test::WestonSeatPointer pointer(qgetenv("TUVO_SEAT_DISPLAY"), xwayland);
    const auto runEvents = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); };
    if (!pointer.moveTo(grip)) {
        print("setup", "the pointer did not reach the handle");
        return 6;
    }
    if (!pointer.drag(grip, travel, [&] { return serverPosition(*panel) != start; }, runEvents)) {
        print("move", "not carried out by weston");
        xcb_disconnect(xwayland);
        return 0;
    }
    const QPoint expected = start + travel;
    const bool near = waitUntil([&] {
        const QPoint at = serverPosition(*panel);
        return QGuiApplication::mouseButtons() == Qt::NoButton && std::abs(at.x() - expected.x()) <= 12
            && std::abs(at.y() - expected.y()) <= 12;
    }, 20000);
    print("companion", near ? QByteArray("went where the pointer took it")
                            : "is at " + text(serverPosition(*panel)) + " instead of " + text(expected));
    // The companion settles where the window system reports it, a while after the last move.
    QString corner;
    const bool kept = waitUntil([&] {
        clock.advance(std::chrono::milliseconds(50));
        corner = quorvel::CompanionPanelGeometry::pointText(QPointF(topRightOnServer(*panel)));
        return preferences.value(quorvel::MeetingCompanionPanelController::topRightKey).toString() == corner;
    }, 20000);
    print("kept", kept ? QByteArray("where it went")
                       : preferences.value(quorvel::MeetingCompanionPanelController::topRightKey).toString().toUtf8()
                             + " while its top right is at " + corner.toUtf8());
    xcb_disconnect(xwayland);
    return 0;
}

// Collapsed and expanded, the companion changes its width and keeps its top right corner: it moves each time.
// "companion-drag": dragged instead.
int companion(bool dragged)
{
    QQmlEngine engine;
    quorvel::test::StandInCaptureCoordinator coordinator;
    coordinator.isMeeting = true;
    quorvel::DictationCoordinator dictation;
    quorvel::InMemoryPreferences preferences;
    quorvel::test::ManualClock clock;
    quorvel::MeetingCompanionSession session;
    quorvel::MeetingCompanionPanelController::Setup setup;
    setup.engine = &engine;
    setup.coordinator = &coordinator;
    setup.dictation = &dictation;
    setup.preferences = &preferences;
    setup.clock = &clock;
    setup.arguments = {QStringLiteral("tuvo-cortivane")};
    setup.readClipboardText = [] { return quorvel::test::readyText({}); };
    quorvel::MeetingCompanionPanelController controller(std::move(setup));
    controller.show(&session);
    QWindow *panel = controller.panel();
    if (!panel || !waitUntil([&] { return panel->isExposed() && serverPosition(*panel) == panel->position(); }, 20000)) {
        print("setup", "the companion did not show where it was put");
        return 3;
    }
    if (dragged)
        return draggedCompanion(controller, preferences, clock);
    const QPoint corner = topRightOnServer(*panel);
    const auto keepsCorner = [&](const char *step) {
        const bool kept = waitUntil([&] { return topRightOnServer(*panel) == corner && serverPosition(*panel) == panel->position(); }, 20000);
        print(step, kept ? QByteArray("keeps its top right")
                         : "has its top right at " + text(topRightOnServer(*panel)) + " instead of " + text(corner));
    };
    const int expandedWidth = panel->width();
    controller.collapse();
    if (!waitUntil([&] { return panel->width() != expandedWidth; }, 20000)) {
        print("setup", "the companion did not collapse");
        return 4;
    }
    keepsCorner("collapsed");
    controller.expand();
    keepsCorner("expanded");
    return 0;
}

// A shown card shown again elsewhere goes there.
int card()
{
    Card card;
    card.resize(320, 140);
    quorvel::FloatingPanel::show(&card, QPoint(80, 560), quorvel::FloatingPanel::Layer::overFullScreen);
    if (!waitUntil([&] { return card.isExposed() && serverPosition(card) == QPoint(80, 560); }, 20000)) {
        print("setup", "the card did not show where it was put");
        return 3;
    }
    const QPoint elsewhere(600, 300);
    quorvel::FloatingPanel::show(&card, elsewhere, quorvel::FloatingPanel::Layer::overFullScreen);
    const bool went = waitUntil([&] { return card.isExposed() && serverPosition(card) == elsewhere; }, 20000);
    print("card", went ? QByteArray("went where it was shown again") : "stayed at " + text(serverPosition(card)));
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
    if (mode == QLatin1String("card"))
        return card();
    return companion(mode == QLatin1String("companion-drag"));
}
