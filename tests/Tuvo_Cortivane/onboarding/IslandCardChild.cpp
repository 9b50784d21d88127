// Runs the first-run coach card under the capture island on a real X11 display (QT_QPA_PLATFORM=xcb)
// under the window manager the test started, and prints one "name value" line per fact read back from
// the X server: where the card hangs, that it follows an XTEST drag of the island, and that it never takes
// the keyboard until its key field is clicked, giving it back on Escape.
#include "capture/island/IslandHangingPanel.h"
#include "capture/island/QuickActionsCoordinator.h"
#include "capture/island/QuickActionsPanelController.h"
#include "capture/meeting/RecordingConsentAlert.h"
#include "capture/meeting/SystemAudioPrimer.h"
#include "shell/ModuleWindow.h"
#include "dictation/DictationCoordinator.h"
#include "onboarding/trials/DictationTrial.h"
#include "onboarding/island/IslandOnboardingCoordinator.h"
#include "onboarding/steps/SystemAudioProbe.h"
#include "preferences/InMemoryPreferences.h"
#include "shell/OpaquePanelShape.h"
#include "shell/X11Stacking.h"
#include "shell/X11WindowShape.h"

#include "IslandPressReady.h"
#include "ChildIslandCoach.h"
#include "ChildIsland.h"
#include "ManualClock.h"
#include "XTestKeyboard.h"
#include "XTestPointer.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QRasterWindow>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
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

bool waitFor(const std::function<bool()> &condition, int limitMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMs)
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

// The root child holding `window` (the manager's frame, or the window itself when nobody manages it).
xcb_window_t topLevel(xcb_window_t window)
{
    xcb_connection_t *connection = qtConnection();
    for (int depth = 0; depth < 16; ++depth) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        const xcb_window_t parent = tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
        std::free(tree);
        if (parent == root() || parent == XCB_WINDOW_NONE)
            return window;
        window = parent;
    }
    return window;
}

// Where each window stands, printed with a failed look: the manager's list and the server's own order.
void reportStacking(const char *what, const QList<std::pair<const char *, QWindow *>> &windows)
{
    xcb_connection_t *connection = qtConnection();
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root()), nullptr);
    QList<xcb_window_t> order;
    if (tree) {
        const xcb_window_t *children = xcb_query_tree_children(tree);
        order = QList<xcb_window_t>(children, children + xcb_query_tree_children_length(tree));
    }
    std::free(tree);
    std::fprintf(stderr, "%s:", what);
    for (const auto &[name, window] : windows) {
        const xcb_window_t id = xcb_window_t(window->winId());
        const xcb_window_t top = topLevel(id);
        const QRect whole(QPoint(), window->size());
        std::fprintf(stderr, " %s{listed %d, framed %d, server %lld, exposed %d, uncovered %d}", name, stackIndex(*window),
                     top != id, static_cast<long long>(order.indexOf(top)), window->isExposed(),
                     quorvel::X11Stacking::visibleRegion(window, whole) == QRegion(whole));
    }
    std::fprintf(stderr, "\n");
}

void print(const char *name, const QString &value)
{
    std::printf("%s %s\n", name, qPrintable(value));
    std::fflush(stdout);
}

// The card's frame as the hanging panel places it from the island's anchor now.
QRect expectedCard(quorvel::QuickActionsPanelController &controller, QWindow &card)
{
    const std::optional<QPointF> anchor = controller.anchorBelowIsland();
    if (!anchor)
        return {};
    return quorvel::IslandHangingPanel::frameFor(*anchor, card.size(), true,
                                                 quorvel::QuickActionsPanelController::applicationScreens())
        .toRect();
}

bool hangs(quorvel::QuickActionsPanelController &controller, QWindow &card)
{
    const QRect expected = expectedCard(controller, card);
    return card.isExposed() && !expected.isEmpty() && serverPosition(card) == expected.topLeft();
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (!qtConnection()) {
        std::printf("no X11 connection\n");
        return 2;
    }
    QRasterWindow normal;
    normal.setGeometry(100, 200, 600, 400);
    normal.show();
    normal.requestActivate();
    if (!waitFor([&] { return normal.isExposed() && isActive(normal); })) {
        std::printf("the normal window did not show\n");
        return 3;
    }

    quorvel::test::ChildIslandCoach shown;
    quorvel::QuickActionsCoordinator &island = shown.island;
    std::unique_ptr<quorvel::IslandOnboardingCoordinator> &coach = shown.coach;
    quorvel::DictationTrial &trial = shown.trial;
    quorvel::SystemAudioProbe &probe = shown.probe;
    quorvel::test::ManualClock &clock = shown.clock;
    QQmlEngine &engine = shown.engine;
    island.show();
    quorvel::QuickActionsPanelController &controller = *island.panelController();
    QQuickWindow *islandWindow = controller.panel();
    if (!islandWindow || !waitFor([&] { return islandWindow->isExposed() && coach->isAvailable(); })) {
        std::printf("the island did not show\n");
        return 4;
    }
    coach->begin(quorvel::OnboardingBeat::dictate, quorvel::FirstRunTrials{&trial, nullptr, &probe}, {}, {});
    QQuickWindow *card = coach->panel() ? coach->panel()->panel() : nullptr;
    if (!card || !waitFor([&] { return hangs(controller, *card); })) {
        std::printf("the card did not hang under the island\n");
        return 5;
    }
    print("card", QStringLiteral("under-island"));
    print("card.width", QString::number(card->width()));
    // Read once the window manager has taken the card on: it decides then whether the card gets the keys.
    waitFor([&] { return stackIndex(*card) >= 0; });
    print("focus.shown", isActive(normal) ? QStringLiteral("other") : QStringLiteral("taken"));

    // Drag the island down and left with the server's own pointer: the card goes with it.
    quorvel::test::XTestPointer pointer;
    const QPoint start = serverPosition(*islandWindow);
    const QPoint grip = start + QPoint(260, 7);
    pointer.moveTo(grip);
    // Pressed once the island has grown under the pointer and its input shape holds the grip.
    if (!waitFor([&] { return quorvel::test::islandReadyForPressAt(controller, grip - start); })) {
        std::printf("the island did not grow under the pointer\n");
        return 7;
    }
    pointer.press();
    for (int step = 1; step <= 10; ++step) {
        pointer.moveTo(grip + QPoint(-20 * step, 30 * step));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    pointer.release();
    waitFor([&] { return serverPosition(*islandWindow) != start && controller.placement() == QStringLiteral("floating"); });
    print("island", serverPosition(*islandWindow).y() > start.y() ? QStringLiteral("dragged") : QStringLiteral("stayed"));
    const bool followed = waitFor([&] {
        clock.advance(std::chrono::milliseconds(300));
        return hangs(controller, *card);
    });
    print("card.after-drag", followed ? QStringLiteral("under-island") : QStringLiteral("left-behind"));
    print("focus.dragged", isActive(normal) ? QStringLiteral("other") : QStringLiteral("taken"));

    // Clicking the key field lets the card take the keys; Escape gives them back.
    // Found anew at each look: the card may build its content again while it settles after the drag.
    const auto keyField = [&] { return findItem(card->contentItem(), QStringLiteral("cardKeyField")); };
    if (!keyField()) {
        std::printf("no key field\n");
        return 6;
    }
    // The card's content and place settle over a few frames after the drag: aim at the field where it is
    // when the pointer gets there, and press once the pointer is over it.
    const auto fieldFrame = [&] {
        QQuickItem *field = keyField();
        if (!field)
            return QRect();
        const QPointF topLeft = field->mapToScene(QPointF(0, 0));
        return QRect(serverPosition(*card) + topLeft.toPoint(), QSize(int(field->width()), int(field->height())));
    };
    QPoint fieldCentre;
    bool pressed = false;
    for (int attempt = 0; attempt < 5 && !pressed; ++attempt) {
        fieldCentre = fieldFrame().center();
        pointer.moveTo(fieldCentre);
        if (!waitFor([&] { return fieldFrame().contains(fieldCentre); }, 3000))
            continue;
        pointer.press();
        // Released once the press has reached us, so the field sees a press and then a release.
        waitFor([] { return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton); }, 3000);
        pointer.release();
        pressed = waitFor([&] { return (keyField() && keyField()->property("holding").toBool()) || isActive(*card); }, 3000);
        std::fprintf(stderr, "key field press %d: %s\n", attempt + 1, pressed ? "taken" : "missed");
    }
    const bool took = waitFor([&] { return isActive(*card) && keyField() && keyField()->hasActiveFocus(); });
    print("focus.clicked", took ? QStringLiteral("card") : QStringLiteral("elsewhere"));
    // What the card and its field looked like when the keys were not taken (read with a failure).
    if (QQuickItem *field = keyField(); !took && field)
        std::fprintf(stderr, "card active %d, field focus %d, holding %d, field %.0fx%.0f at %d,%d, card at %d,%d\n",
                     isActive(*card), field->hasActiveFocus(), field->property("holding").toBool(), field->width(),
                     field->height(), fieldCentre.x(), fieldCentre.y(), serverPosition(*card).x(), serverPosition(*card).y());
    quorvel::test::XTestKeyboard keyboard(qtConnection());
    keyboard.chord({XK_Escape});
    const bool gaveBack = waitFor([&] { return isActive(normal); });
    print("focus.escaped", gaveBack ? QStringLiteral("other") : isActive(*card) ? QStringLiteral("card") : QStringLiteral("none"));
    print("card.flag", card->flags().testFlag(Qt::WindowDoesNotAcceptFocus) ? QStringLiteral("refuses") : QStringLiteral("accepts"));
    pointer.moveTo(QPoint(900, 700));

    // Each step hangs its card again with fresh content: no compositor runs here, so the window must be
    // cut to the card shown now, whatever its height.
    const auto bounds = [](const QList<QRect> &parts) {
        QRect all;
        for (const QRect &part : parts)
            all |= part;
        return all;
    };
    const auto cutToCard = [&] {
        const QRect drawn = bounds(quorvel::OpaquePanelShape::drawnRectangles(card));
        return card->isExposed() && quorvel::OpaquePanelShape::isCut(card) && drawn.height() > 40
            && drawn.bottom() >= card->height() - 2 && bounds(quorvel::X11WindowShape::bounding(card)) == drawn;
    };
    for (const quorvel::OnboardingBeat beat :
         {quorvel::OnboardingBeat::island, quorvel::OnboardingBeat::meeting, quorvel::OnboardingBeat::dictate}) {
        coach->end();
        coach->begin(beat, quorvel::FirstRunTrials{&trial, nullptr, &probe}, {}, {});
        print(qPrintable(QStringLiteral("step.") + quorvel::rawValue(beat)),
              waitFor(cutToCard) ? QStringLiteral("cut-to-card") : QStringLiteral("stale-cut"));
    }
    // Signed out and in as someone else: the island's window is built anew; the card hung again is above it.
    island.hide();
    island.show();
    islandWindow = island.panelController()->panel();
    waitFor([&] { return islandWindow->isExposed() && coach->isAvailable(); });
    coach->begin(quorvel::OnboardingBeat::dictate, quorvel::FirstRunTrials{&trial, nullptr, &probe}, {}, {});
    const bool above = waitFor([&] {
        return card->isExposed() && quorvel::X11Stacking::isStackedAbove(card, islandWindow) && cutToCard();
    });
    print("card.rehung", above ? QStringLiteral("above-island") : QStringLiteral("below-island"));

    // The meeting recorder's dialogs ask the user something while the card shows: each is above the card,
    // whole, and stays so when the card is hung again for the next step.
    const auto inFront = [&](QQuickWindow *dialog) {
        const QRect whole(QPoint(), dialog->size());
        return dialog->isExposed() && stackIndex(*dialog) > stackIndex(*card) && stackIndex(*card) >= 0
            && quorvel::X11Stacking::visibleRegion(dialog, whole) == QRegion(whole);
    };
    quorvel::SystemAudioPrimer primer;
    QQuickWindow *consent = quorvel::RecordingConsentAlert::present(engine, nullptr, [] {}, [] {});
    std::unique_ptr<QQuickWindow> primerDialog(quorvel::createModuleWindow(
        engine, QStringLiteral("Capture/meeting/SystemAudioPrimerDialog.qml"), {{QStringLiteral("primer"), QVariant::fromValue(&primer)}}));
    for (const auto &asking : {std::pair{"consent", consent}, std::pair{"primer", primerDialog.get()}}) {
        const char *name = asking.first;
        QQuickWindow *dialog = asking.second;
        if (!dialog) {
            print(name, QStringLiteral("missing"));
            continue;
        }
        if (dialog != consent)
            quorvel::presentInFront(dialog);
        const bool shown = waitFor([&] { return inFront(dialog); });
        if (!shown)
            reportStacking(name, {{"dialog", dialog}, {"card", card}, {"island", islandWindow}});
        print(qPrintable(QString::fromLatin1(name) + QStringLiteral(".shown")),
              shown ? QStringLiteral("above-card") : QStringLiteral("under-card"));
        coach->end();
        coach->begin(quorvel::OnboardingBeat::meeting, quorvel::FirstRunTrials{&trial, nullptr, &probe}, {}, {});
        waitFor([&] { return card->isExposed() && cutToCard() && stackIndex(*card) >= 0; });
        const bool rehung = waitFor([&] { return inFront(dialog); });
        if (!rehung)
            reportStacking(name, {{"dialog", dialog}, {"card", card}, {"island", islandWindow}});
        print(qPrintable(QString::fromLatin1(name) + QStringLiteral(".rehung")),
              rehung ? QStringLiteral("above-card") : QStringLiteral("under-card"));
        dialog->close();
        waitFor([&] { return !dialog->isVisible(); });
    }

    coach->end();
    print("card.ended", card->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));
    island.hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    coach.reset();
    return 0;
}
