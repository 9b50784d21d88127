// The app on weston's XWayland as a Wayland session starts it, read through XWayland with a client of the test's
// own and handled with weston's own pointer (moved on the X server weston takes its seat from, so every press
// passes weston's input routing and then XWayland's). Weston keeps no window above and frames each window with a
// clear margin that takes the pointer: once the user clicked the main window it stands over the island, and no
// window of the app, the frame weston draws around it included, may take the pointer over the island's pill.
#include "AppLaunch.h"
#include "BackendDouble.h"
#include "EventWait.h"
#include "HeadlessWeston.h"
#include "StoredSession.h"
#include "WestonSeatPointer.h"
#include "XScreenReader.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>

#include <xcb/shape.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

const char *const westonUserId = "4f1c2d3e-0000-4000-8000-00000000a3e5";

class AppWindowsUnderWestonTest : public ::testing::Test
{
protected:
    void launchSignedIn()
    {
        ASSERT_TRUE(weston.problem().isEmpty()) << weston.problem().toStdString();
        backend.on("GET", "/auth/v1/user", ScriptedReply::json(200, {{"id", westonUserId}, {"email", "weston@example.test"}}));
        launch = std::make_unique<AppLaunch>(AppLaunch::Display::Offscreen);
        launch->useBackend(backend.url(), storedSession(westonUserId));
        launch->setEnvironment(u"WAYLAND_DISPLAY"_s, weston.waylandDisplay());
        launch->setEnvironment(u"DISPLAY"_s, weston.display());
        launch->setEnvironment(u"XDG_SESSION_TYPE"_s, u"wayland"_s);
        // As on a desktop: no platform chosen, so the app makes its own choice.
        launch->setEnvironment(u"QT_QPA_PLATFORM"_s, QString());
        ASSERT_TRUE(launch->start({u"--debug-island-trace"_s})) << launch->problem().toStdString();
        reader = std::make_unique<XScreenReader>(weston.display().toLocal8Bit());
        ASSERT_FALSE(xcb_connection_has_error(reader->connection()));
        pointer = std::make_unique<WestonSeatPointer>(weston.seatDisplay().toLatin1(), reader->connection());
        ASSERT_TRUE(waitUntil([&] {
            island = reader->windowTitled("Capture island");
            mainWindow = reader->windowTitled("Dashboard");
            return (island && mainWindow) || launch->app().state() == QProcess::NotRunning;
        }, 120000)) << launch->output().toStdString();
    }
    void TearDown() override
    {
        pointer.reset();
        if (launch)
            launch->stop();
        reader.reset();
    }

    // The island's pill on the screen: its window takes the pointer only there (its input shape).
    std::optional<QRect> pill() const
    {
        const QRect shape = inputShape(island);
        const QRect frame = reader->frameOf(island);
        // Unshaped, the shape is the whole window: the island has not said where its surface is yet.
        if (shape.isEmpty() || shape.size() == frame.size())
            return std::nullopt;
        return shape.translated(frame.topLeft());
    }
    // The pill at rest: its place held for half a second (the island grows in as it first shows).
    std::optional<QRect> restingPill() const
    {
        std::optional<QRect> drawn;
        std::optional<QRect> seen;
        QElapsedTimer held;
        const bool still = waitUntil([&] {
            drawn = pill();
            if (drawn != seen) {
                seen = drawn;
                held.start();
            }
            return drawn && held.elapsed() >= 500;
        }, 60000);
        return still ? drawn : std::nullopt;
    }
    // What of `window` takes the pointer, in its own coordinates, as one bounding rectangle per part.
    QList<QRect> inputParts(xcb_window_t window) const
    {
        xcb_connection_t *connection = reader->connection();
        xcb_shape_get_rectangles_reply_t *reply = xcb_shape_get_rectangles_reply(
            connection, xcb_shape_get_rectangles(connection, window, XCB_SHAPE_SK_INPUT), nullptr);
        QList<QRect> parts;
        if (!reply)
            return parts;
        const xcb_rectangle_t *rectangles = xcb_shape_get_rectangles_rectangles(reply);
        for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
            parts.append(QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height));
        std::free(reply);
        return parts;
    }
    QRect inputShape(xcb_window_t window) const
    {
        QRect shape;
        for (const QRect &part : inputParts(window))
            shape |= part;
        return shape;
    }
    xcb_window_t activeWindow() const
    {
        const QList<quint32> active = XScreenReader::cardinals(reader->property(reader->root(), reader->atom("_NET_ACTIVE_WINDOW")));
        return active.isEmpty() ? xcb_window_t(XCB_WINDOW_NONE) : xcb_window_t(active.constFirst());
    }
    // The deepest window under the pointer as XWayland routes it.
    xcb_window_t windowUnderPointer() const
    {
        xcb_window_t at = reader->root();
        for (int depth = 0; depth < 8; ++depth) {
            xcb_query_pointer_reply_t *reply =
                xcb_query_pointer_reply(reader->connection(), xcb_query_pointer(reader->connection(), at), nullptr);
            const xcb_window_t child = reply ? reply->child : xcb_window_t(XCB_WINDOW_NONE);
            std::free(reply);
            if (child == XCB_WINDOW_NONE)
                return at;
            at = child;
        }
        return at;
    }
    // The frame weston's manager put around `window` (its parent under the root), or none.
    xcb_window_t frameOf(xcb_window_t window) const
    {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(reader->connection(), xcb_query_tree(reader->connection(), window), nullptr);
        const xcb_window_t parent = tree && tree->parent != tree->root ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
        std::free(tree);
        return parent;
    }
    // Every shown window of the app's process: the clients its manager frames and those it does not.
    QList<xcb_window_t> shownWindowsOfTheApp() const { return reader->shownWindowsOf(launch->pid(), 1); }
    std::string describe(xcb_window_t window) const
    {
        const QRect frame = reader->frameOf(window);
        return u"\"%1\" %2,%3 %4x%5"_s.arg(QString::fromUtf8(reader->windowTitle(window)))
            .arg(frame.x())
            .arg(frame.y())
            .arg(frame.width())
            .arg(frame.height())
            .toStdString();
    }
    // A click of weston's pointer, repeated until the window it is on is the active one. Each click waits until
    // the window is the one under the pointer (its frame mapped and stacked where the click goes), and each
    // activation as long as a busy compositor takes.
    void activateByClicking(xcb_window_t window)
    {
        const QRect frame = reader->frameOf(window);
        for (int attempt = 0; attempt < 3 && activeWindow() != window; ++attempt) {
            ASSERT_TRUE(pointer->moveTo(frame.center() + QPoint(attempt * 7, 0)));
            waitUntil([&] { const xcb_window_t under = windowUnderPointer(); return under == window || under == frameOf(window); }, 10000);
            pointer->press();
            pointer->release();
            waitUntil([&] { return activeWindow() == window; }, 15000);
        }
        ASSERT_EQ(activeWindow(), window) << "the click did not activate " << describe(window);
    }
    // The X server's order of the frames under the root, bottom first (weston keeps no client list in stacking
    // order).
    QList<xcb_window_t> stacking() const
    {
        QList<xcb_window_t> order;
        if (xcb_query_tree_reply_t *tree = xcb_query_tree_reply(reader->connection(), xcb_query_tree(reader->connection(), reader->root()), nullptr)) {
            order = QList<xcb_window_t>(xcb_query_tree_children(tree), xcb_query_tree_children(tree) + xcb_query_tree_children_length(tree));
            std::free(tree);
        }
        return order;
    }

    HeadlessWeston weston{HeadlessWeston::X::seatWithXWayland};
    BackendDouble backend;
    std::unique_ptr<AppLaunch> launch;
    std::unique_ptr<XScreenReader> reader;
    std::unique_ptr<WestonSeatPointer> pointer;
    xcb_window_t island = XCB_WINDOW_NONE;
    xcb_window_t mainWindow = XCB_WINDOW_NONE;
};

// The main window clicked into, weston raises it over the island; the hand then goes onto the pill: the island
// takes the hover and its first click.
TEST_F(AppWindowsUnderWestonTest, AfterAClickInTheMainWindowThePillTakesTheHoverAndTheFirstClick)
{
    ASSERT_NO_FATAL_FAILURE(launchSignedIn());
    const std::optional<QRect> drawn = restingPill();
    ASSERT_TRUE(drawn) << launch->output().toStdString();
    ASSERT_NO_FATAL_FAILURE(activateByClicking(mainWindow));
    // Weston restacks the frames once it has activated the window: the order is judged once it has come.
    EXPECT_TRUE(waitUntil([&] {
        const QList<xcb_window_t> order = stacking();
        return order.indexOf(frameOf(mainWindow)) > order.indexOf(frameOf(island));
    }, 10000)) << "the clicked main window is not over the island";

    const qsizetype before = launch->output().size();
    ASSERT_TRUE(pointer->moveTo(drawn->center() + QPoint(0, 1)));
    ASSERT_TRUE(pointer->moveTo(drawn->center()));
    xcb_window_t under = XCB_WINDOW_NONE;
    EXPECT_TRUE(waitUntil([&] { return (under = windowUnderPointer()) == island; }, 10000))
        << "over the pill the pointer is over " << describe(under) << " (" << under << "), not the island; the main window "
        << describe(mainWindow) << " is framed by " << describe(frameOf(mainWindow));
    EXPECT_TRUE(waitUntil([&] { return launch->output().mid(before).contains(u"mouseEntered"_s); }, 10000))
        << "the island took no hover:\n" << launch->output().mid(before).toStdString();
    const qsizetype beforeClick = launch->output().size();
    pointer->press();
    pointer->release();
    EXPECT_TRUE(waitUntil([&] { return launch->output().mid(beforeClick).contains(u"islandTapped"_s); }, 10000))
        << "the first click on the pill did not reach the island:\n" << launch->output().mid(beforeClick).toStdString();
}

// Every window the app shows, its manager's frame included, takes no pointer over the island's pill: read from
// the input shapes XWayland routes the pointer by.
TEST_F(AppWindowsUnderWestonTest, NoFrameOfTheAppsWindowsTakesThePointerOverThePill)
{
    ASSERT_NO_FATAL_FAILURE(launchSignedIn());
    const std::optional<QRect> drawn = restingPill();
    ASSERT_TRUE(drawn) << launch->output().toStdString();
    QStringList over;
    const auto clear = [&] {
        over.clear();
        for (const xcb_window_t window : shownWindowsOfTheApp()) {
            if (window == island)
                continue;
            const QRect client = reader->frameOf(window);
            if (client.intersects(*drawn))
                over << QString::fromStdString(describe(window));
            const xcb_window_t frame = frameOf(window);
            if (frame == XCB_WINDOW_NONE)
                continue;
            const QRect outer = reader->frameOf(frame);
            for (const QRect &part : inputParts(frame)) {
                if (part.translated(outer.topLeft()).intersects(*drawn)) {
                    over << u"the frame of "_s + QString::fromStdString(describe(window));
                    break;
                }
            }
        }
        return over.isEmpty();
    };
    EXPECT_TRUE(waitUntil(clear, 20000)) << "over the pill at " << drawn->x() << "," << drawn->y() << " "
                                        << drawn->width() << "x" << drawn->height() << ": "
                                        << over.join(u"; "_s).toStdString();
}

} // namespace
} // namespace quorvel::test
