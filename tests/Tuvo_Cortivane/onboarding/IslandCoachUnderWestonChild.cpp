// Runs the first-run coach card under the capture island on weston's XWayland (QT_QPA_PLATFORM=xcb) in a Wayland
// session, over the app's own maximised main window, and prints one "name value" line per fact. The pointer is
// weston's own, moved on the X server weston takes its seat from (TUVO_SEAT_DISPLAY).
#include "ChildSays.h"
#include "capture/island/IslandHangingPanel.h"
#include "capture/meeting/RecordingConsentAlert.h"
#include "shell/FloatingPanel.h"

#include "ChildIsland.h"
#include "EventWait.h"
#include "ChildIslandCoach.h"
#include "WestonSeatPointer.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QRasterWindow>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "app/QmlModulePlugins.h"

namespace {

using quorvel::test::findItem;
using quorvel::test::serverPosition;
using quorvel::test::waitUntil;

using quorvel::test::child::print;
using quorvel::test::child::text;

// The app's main window: it counts the presses it gets.
class MainWindow final : public QRasterWindow
{
public:
    int presses = 0;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(), size()), QColor(0xe0, 0xe0, 0xe0)); }
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (!app.nativeInterface<QNativeInterface::QX11Application>()) {
        print("setup", "no X11 connection");
        return 2;
    }
    MainWindow main;
    main.setTitle(QStringLiteral("Main window"));
    main.resize(1000, 700);
    main.showMaximized();
    if (!waitUntil([&] { return main.isExposed(); }, 20000)) {
        print("setup", "the main window did not show");
        return 3;
    }

    quorvel::test::ChildIslandCoach shown;
    quorvel::QuickActionsCoordinator &island = shown.island;
    std::unique_ptr<quorvel::IslandOnboardingCoordinator> &coach = shown.coach;
    quorvel::DictationTrial &trial = shown.trial;
    quorvel::SystemAudioProbe &probe = shown.probe;
    island.show();
    quorvel::QuickActionsPanelController &controller = *island.panelController();
    QQuickWindow *islandWindow = controller.panel();
    if (!islandWindow || !waitUntil([&] { return islandWindow->isExposed() && coach->isAvailable(); }, 20000)) {
        print("setup", "the island did not show");
        return 4;
    }

    // The pill at rest, as a first run finds it.
    waitUntil([&] { return !controller.surfaceFrame().isEmpty(); }, 20000);
    const QRectF resting = controller.surfaceFrame();

    quorvel::test::WestonSeatPointer pointer(qgetenv("TUVO_SEAT_DISPLAY"),
                                             app.nativeInterface<QNativeInterface::QX11Application>()->connection());
    // Clicks what `where` says, aimed again while it moves (the island opens under the pointer and carries the
    // card down with it); a point off the screen is a button not laid out yet.
    const auto click = [&](const std::function<QPoint()> &where) {
        const auto aim = [&] {
            QPoint at;
            waitUntil([&] { return (at = where()).x() >= 0; }, 5000);
            return at;
        };
        QPoint at = aim();
        for (int attempt = 0; attempt < 5; ++attempt) {
            pointer.moveTo(at);
            if (!waitUntil([&] { return where() != at; }, 500))
                break;
            at = aim();
        }
        pointer.press();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        pointer.release();
    };
    bool advanced = false;
    // Each beat hangs its card anew under the island, over the maximised main window, and its button takes the
    // click where it is drawn.
    const struct
    {
        quorvel::OnboardingBeat beat;
        const char *button;
        const char *name;
    } steps[] = {{quorvel::OnboardingBeat::meeting, "cardPrimary", "continue"},
                 {quorvel::OnboardingBeat::dictate, "cardSkip", "skip"}};
    for (const auto &step : steps) {
        advanced = false;
        coach->end();
        coach->begin(step.beat, quorvel::FirstRunTrials{&trial, nullptr, &probe}, [&] { advanced = true; },
                     [&] { advanced = true; });
        QQuickWindow *card = coach->panel() ? coach->panel()->panel() : nullptr;
        const auto expected = [&] {
            const std::optional<QPointF> anchor = controller.anchorBelowIsland();
            return anchor && card ? quorvel::IslandHangingPanel::frameFor(
                                        *anchor, card->size(), true, quorvel::QuickActionsPanelController::applicationScreens(),
                                        quorvel::IslandHangingPanel::managerFrameOf(card, islandWindow))
                                        .toRect()
                                        .topLeft()
                                  : QPoint(-1, -1);
        };
        const bool hangs = card && waitUntil([&] { return card->isExposed() && serverPosition(*card) == expected(); }, 20000);
        print("card", hangs ? QByteArray("under the island")
                            : QByteArray("at " + (card ? text(serverPosition(*card)) : "nowhere") + " for " + text(expected())));
        if (!card)
            return 5;
        // Found anew at each look: the card may build its content again while it settles.
        const auto button = [&]() -> QQuickItem * {
            QQuickItem *found = findItem(card->contentItem(), QString::fromLatin1(step.button));
            return found && found->isVisible() && found->width() > 0 ? found : nullptr;
        };
        if (!waitUntil([&] { return button() != nullptr; }, 20000)) {
            print(step.name, "no button");
            return 6;
        }
        const int pressesThen = main.presses;
        click([&] {
            QQuickItem *shown = button();
            return shown ? serverPosition(*card) + shown->mapToScene(QPointF(shown->width() / 2, shown->height() / 2)).toPoint()
                         : QPoint(-1, -1);
        });
        const bool took = waitUntil([&] { return advanced || main.presses > pressesThen; }, 20000) && advanced;
        if (!took) {
            xcb_connection_t *connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
            xcb_query_pointer_reply_t *under = xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr);
            QQuickItem *shown = button();
            std::fprintf(stderr, "%s missed: pointer %d,%d over %x; card %x at %s, island %x at %s, button at %s\n", step.name,
                         under ? under->root_x : -1, under ? under->root_y : -1, under ? under->child : 0u,
                         unsigned(card->winId()), text(serverPosition(*card)).constData(), unsigned(islandWindow->winId()),
                         text(serverPosition(*islandWindow)).constData(),
                         shown ? text(shown->mapToScene(QPointF(0, 0)).toPoint()).constData() : "none");
            std::free(under);
        }
        print(step.name, took ? "took the click"
                              : main.presses > pressesThen ? "went to the main window" : "reached nothing");
    }
    // The first beat, five times: with its card hanging under the island, the pointer on the pill is the island's
    // (no frame of the card lies over it), and the beat is done by hovering.
    int hovered = 0;
    for (int run = 0; run < 5; ++run) {
        coach->end();
        pointer.moveTo(QPoint(200, 700));
        // Each run from the island at rest, its pill as small as the first run finds it: the island closes once the
        // pointer left it and its delays ran out.
        if (!waitUntil([&] {
                if (const auto due = shown.clock.nextDueIn())
                    shown.clock.advance(*due);
                return controller.surfaceFrame() == resting;
            }, 20000)) {
            print("hover", "the island did not close");
            return 8;
        }
        coach->begin(quorvel::OnboardingBeat::island, quorvel::FirstRunTrials{&trial, nullptr, &probe}, [] {}, [] {});
        QQuickWindow *card = coach->panel() ? coach->panel()->panel() : nullptr;
        if (!card || !waitUntil([&] { return card->isExposed() && !controller.surfaceFrame().isEmpty(); }, 20000)) {
            print("hover", "no card");
            return 7;
        }
        // The card settles where it hangs (mapped again there) before the hand comes.
        const auto hangs = [&] {
            const std::optional<QPointF> anchor = controller.anchorBelowIsland();
            return anchor
                && serverPosition(*card)
                       == quorvel::IslandHangingPanel::frameFor(*anchor, card->size(), true,
                                                                quorvel::QuickActionsPanelController::applicationScreens(),
                                                                quorvel::IslandHangingPanel::managerFrameOf(card, islandWindow))
                              .toRect()
                              .topLeft();
        };
        if (!waitUntil(hangs, 20000))
            print("hover", "card not under the island");
        const QPoint pill = serverPosition(*islandWindow) + controller.surfaceFrame().center().toPoint();
        pointer.moveTo(pill);
        const auto done = [&] { return coach->coach().state().stage.kind() == quorvel::KeyCoachStage::Kind::delivered; };
        if (waitUntil(done, 10000))
            ++hovered;
        else {
            xcb_connection_t *connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
            xcb_query_pointer_reply_t *under = xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr);
            std::fprintf(stderr, "hover %d missed: pointer %d,%d over %x; card %x at %s, island %x at %s, pill at %s\n", run,
                         under ? under->root_x : -1, under ? under->root_y : -1, under ? under->child : 0u,
                         unsigned(card->winId()), text(serverPosition(*card)).constData(), unsigned(islandWindow->winId()),
                         text(serverPosition(*islandWindow)).constData(), text(pill).constData());
            std::free(under);
        }
    }
    print("hover", QByteArray::number(hovered) + " of 5");

    // The meeting beat asks for the recording's consent while its card hangs under the island: the dialog opens
    // where the card covers none of it, read from the frames the X server has for both windows.
    coach->end();
    coach->begin(quorvel::OnboardingBeat::meeting, quorvel::FirstRunTrials{&trial, nullptr, &probe}, [] {}, [] {});
    QQuickWindow *card = coach->panel() ? coach->panel()->panel() : nullptr;
    if (!card || !waitUntil([&] { return card->isExposed(); }, 20000)) {
        print("consent", "no card");
        return 9;
    }
    waitUntil([&] { return !quorvel::FloatingPanel::managerFrameMargins(card).isNull(); }, 20000);
    QQuickWindow *consent = quorvel::RecordingConsentAlert::present(shown.engine, &main, {}, {});
    if (!consent || !waitUntil([&] { return consent->isExposed(); }, 20000)) {
        print("consent", "no dialog");
        return 10;
    }
    const auto onScreen = [](QWindow &window) {
        return QRect(serverPosition(window), window.size());
    };
    const auto framed = [&](QWindow &window) {
        return onScreen(window).marginsAdded(quorvel::FloatingPanel::managerFrameMargins(&window));
    };
    // As the X server has it: a card unmapped is not on the screen.
    const auto mapped = [](QWindow &window) {
        xcb_connection_t *connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, xcb_window_t(window.winId())), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return viewable;
    };
    // Each window's own pixels lie under no part of the other's frame, or the card stands aside while it asks.
    const auto apart = [&] {
        return !mapped(*card)
            || (!framed(*card).intersects(onScreen(*consent)) && !framed(*consent).intersects(onScreen(*card)));
    };
    const bool clear = waitUntil([&] { return !quorvel::FloatingPanel::managerFrameMargins(consent).isNull() && apart(); }, 10000);
    print("consent", clear ? QByteArray("clear of the card")
                           : QByteArray("at " + text(framed(*consent).topLeft()) + " " + text(framed(*consent).bottomRight())
                                        + " with the card at " + text(framed(*card).topLeft()) + " "
                                        + text(framed(*card).bottomRight())));
    // Answered, the dialog goes and the card is seen again.
    consent->close();
    print("card", waitUntil([&] { return mapped(*card) && card->isExposed(); }, 20000) ? "back after the answer"
                                                                                       : "gone after the answer");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    coach->end();
    island.hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    coach.reset();
    return 0;
}
