// Floating panels moved while they are shown, on weston's XWayland (QT_QPA_PLATFORM=xcb) in a Wayland session, whose
// manager places a window only as it maps it; one "name value" line per fact: the meeting companion collapsed to
// its pill and expanded again keeps its top right corner, and a card shown again elsewhere (as the HUDs and the
// meeting cards are) goes there. Where each window is, is read from the X server.
#include "ChildIsland.h"
#include "EventWait.h"
#include "ManualClock.h"
#include "../capture/StandInCaptureCoordinator.h"

#include "dictation/DictationCoordinator.h"
#include "meetings/CompanionKeyPanel.h"
#include "meetings/MeetingCompanionPanelController.h"
#include "recorder/meeting/MeetingCompanionSession.h"
#include "preferences/InMemoryPreferences.h"
#include "shell/FloatingPanel.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QRasterWindow>
#include <QtQml/QQmlEngine>

#include <cstdio>

#include "app/QmlModulePlugins.h"

namespace {

using quorvel::test::serverPosition;
using quorvel::test::waitUntil;

void print(const char *name, const QByteArray &value)
{
    std::printf("%s %s\n", name, value.constData());
    std::fflush(stdout);
}

QByteArray text(QPoint point)
{
    return QByteArray::number(point.x()) + ',' + QByteArray::number(point.y());
}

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

// Collapsed and expanded, the companion changes its width and keeps its top right corner: it moves each time.
int companion()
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
    setup.primaryButtonHeld = [] { return false; };
    setup.clipboardText = [] { return QString(); };
    quorvel::MeetingCompanionPanelController controller(std::move(setup));
    controller.show(&session);
    QWindow *panel = controller.panel();
    if (!panel || !waitUntil([&] { return panel->isExposed() && serverPosition(*panel) == panel->position(); }, 20000)) {
        print("setup", "the companion did not show where it was put");
        return 3;
    }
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
    return mode == QLatin1String("card") ? card() : companion();
}
