// The meeting alert and the detected-call card dragged by their background in the whole app, on a private X
// server under openbox, with the X server's own pointer (XTEST): a press, 20 moves, the release and a further
// move leave the card where it was released, and nothing holds the pointer or the keyboard afterwards (a global
// shortcut such as Meta+Shift+C needs them free).
#include "TestEnvironment.h"
#include "EventWait.h"
#include "PrivateXServer.h"
#include "XTestPointer.h"

#include "meetings/CallDetectionService.h"
#include "meetings/MeetingAlertCoordinator.h"

#include <QtCore/QDir>
#include <QtCore/QPoint>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// The card's window on the display once shown, found by its title (openbox frames its clients, so anywhere in the tree).
xcb_window_t windowTitled(xcb_connection_t *connection, xcb_window_t parent, const QByteArray &title)
{
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, parent), nullptr);
    if (!tree)
        return XCB_WINDOW_NONE;
    xcb_window_t found = XCB_WINDOW_NONE;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children[i]), nullptr);
        const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (!shown)
            continue;
        xcb_get_property_reply_t *name = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, children[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
        const bool named = name && QByteArray(static_cast<const char *>(xcb_get_property_value(name)), xcb_get_property_value_length(name)) == title;
        std::free(name);
        found = named ? children[i] : windowTitled(connection, children[i], title);
    }
    std::free(tree);
    return found;
}

bool windowManagerRuns(xcb_connection_t *connection, xcb_window_t root)
{
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t check = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(atom);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, check, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
    const bool present = reply && reply->type != XCB_ATOM_NONE;
    std::free(reply);
    return present;
}

QSize windowSize(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_get_geometry_reply_t *reply = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    const QSize extent = reply ? QSize(reply->width, reply->height) : QSize();
    std::free(reply);
    return extent;
}

// The app shows the card of `demoSwitch`, titled `title`; the card is dragged and released.
void dragTheCardInTheApp(const QString &demoSwitch, const QByteArray &title)
{
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (openbox.isEmpty())
        GTEST_SKIP() << "openbox is not installed (scripts/setup installs it)";
    quorvel::test::PrivateXServer server({}, QStringLiteral("1280x800x24"));
    if (server.display().isEmpty())
        GTEST_SKIP() << server.problem().toStdString();
    QTemporaryDir home;
    const QString runtime = home.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    quorvel::test::detachFromTheDesktop(environment, runtime);
    environment.insert(QStringLiteral("HOME"), home.path());
    for (const char *folder : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        environment.insert(QString::fromLatin1(folder), home.filePath(QString::fromLatin1(folder).toLower()));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.display()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    QProcess manager;
    manager.setProcessEnvironment(environment);
    manager.setProcessChannelMode(QProcess::MergedChannels);
    manager.start(openbox, {});
    ASSERT_TRUE(manager.waitForStarted(10000));
    quorvel::test::XTestPointer hands(server.display());
    ASSERT_TRUE(quorvel::test::waitUntil([&] { return windowManagerRuns(hands.connection(), hands.root()); }, 20000))
        << "openbox did not take the display";

    QProcess app;
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(TUVO_APP_EXECUTABLE), {demoSwitch});
    ASSERT_TRUE(app.waitForStarted(10000));
    xcb_window_t card = XCB_WINDOW_NONE;
    const bool shown = quorvel::test::waitUntil(
        [&] { return (card = windowTitled(hands.connection(), hands.root(), title)) != XCB_WINDOW_NONE || app.state() == QProcess::NotRunning; }, 60000);

    QPoint released;
    QPoint after;
    QPoint placed;
    QPoint corner;
    bool tookFocus = false;
    bool free = false;
    if (shown && card) {
        // Settled where the app put it (the card slides its content in, the window stays).
        QPoint origin = hands.position(card);
        quorvel::test::waitUntil(
            [&] {
                const QPoint now = hands.position(card);
                return std::exchange(origin, now) == now;
            },
            5000);
        const QSize extent = windowSize(hands.connection(), card);
        // No panel under openbox: the free area is the whole screen.
        const QSize screen = windowSize(hands.connection(), hands.root());
        placed = origin;
        corner = QPoint(screen.width() - 16 - extent.width(), 12);
        xcb_get_input_focus_reply_t *focus =
            xcb_get_input_focus_reply(hands.connection(), xcb_get_input_focus(hands.connection()), nullptr);
        tookFocus = focus && focus->focus == card;
        std::free(focus);
        // The card's bottom margin, below its buttons.
        const QPoint press = origin + QPoint(extent.width() / 2, extent.height() - 5);
        hands.moveTo(press);
        hands.press();
        for (int step = 1; step <= 20; ++step) {
            hands.moveTo(press + QPoint(3 * step, 2 * step));
            if (!quorvel::test::waitUntil([&] { return hands.position(card) == origin + QPoint(3 * step, 2 * step); }, 5000))
                break;
        }
        hands.release();
        released = hands.position(card) - origin;
        hands.moveTo(press + QPoint(160, 120));
        quorvel::test::waitUntil([&] { return hands.position(card) - origin != released; }, 300);
        after = hands.position(card) - origin;
        free = hands.pointerAndKeyboardFree();
    }
    const QString output = QString::fromLocal8Bit(app.readAll());
    app.terminate();
    if (!app.waitForFinished(10000))
        app.kill();
    app.waitForFinished(10000);
    manager.terminate();
    if (!manager.waitForFinished(5000))
        manager.kill();
    manager.waitForFinished(5000);

    ASSERT_TRUE(shown && card) << "the card did not show:\n" << output.toStdString();
    EXPECT_EQ(placed, corner) << "16 from the right, 12 below the top of the free area";
    EXPECT_FALSE(tookFocus) << "the card never takes the keyboard focus";
    EXPECT_EQ(released, QPoint(60, 40)) << "the card followed the 20 moves";
    EXPECT_EQ(after, QPoint(60, 40)) << "a card glued to the pointer follows it after the release";
    EXPECT_TRUE(free) << "something still holds the pointer or the keyboard";
}

TEST(CardDragInTheAppUnderXvfbTest, TheMeetingAlertLetsGoOnRelease)
{
    dragTheCardInTheApp(QString::fromUtf16(quorvel::MeetingAlertCoordinator::demoSwitch), "Meeting alert");
}

TEST(CardDragInTheAppUnderXvfbTest, TheDetectedCallCardLetsGoOnRelease)
{
    dragTheCardInTheApp(quorvel::CallDetectionService::demoArgument, "Call detected");
}

} // namespace
