/*
 * Checks when the warm-up applies and how long its connection lasts. One test runs a table of
 * platform, display and Wayland settings through the static decision, with no server needed. The
 * other counts a private X server's clients over a separate connection, so the warm-up shows up as
 * one client more, then one fewer.
 */
#include "EventWait.h"
#include "PrivateXServer.h"

#include "session/GraphicsDriverWarmUp.h"

#include <gtest/gtest.h>

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <cstdlib>

using namespace quorvel;

namespace {

// How many clients the X server has connected, the asking one among them.
int clientCount(xcb_connection_t *connection)
{
    // A failed request gives a null reply and so -1, which can't equal `alone`, asserted positive
    // below.
    xcb_res_query_clients_reply_t *reply
        = xcb_res_query_clients_reply(connection, xcb_res_query_clients(connection), nullptr);
    const int count = reply ? int(reply->num_clients) : -1;
    std::free(reply);
    return count;
}

TEST(GraphicsDriverWarmUp, startsOnlyWhereTheAppDrawsOnAnXDisplay)
{
    struct Case
    {
        QByteArray platform;
        QByteArray display;
        bool wayland;
        bool expected;
    };
    // A named platform decides whatever the Wayland flag says; the flag counts only when the
    // platform is empty. An empty display rules out both.
    const Case cases[] = {
        {"", ":0", false, true},         // an X11 session, Qt's own choice
        {"xcb", ":0", true, true},       // XWayland, asked for
        {"xcb:nograb", ":0", false, true},
        {"", ":0", true, false},         // a Wayland session: Qt takes Wayland
        {"wayland", ":0", false, false},
        {"offscreen", ":0", false, false},
        {"xcb", "", false, false},       // no display to draw on
        {"", "", false, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GraphicsDriverWarmUp::drawsOnXDisplay(c.platform, c.display, c.wayland), c.expected)
            << c.platform.constData() << " on \"" << c.display.constData() << "\", Wayland " << c.wayland;
}

TEST(GraphicsDriverWarmUp, itsConnectionStaysUntilReleasedAndThenCloses)
{
    const test::PrivateXServer server;
    ASSERT_TRUE(server.problem().isEmpty()) << server.problem().toStdString();
    xcb_connection_t *watcher = xcb_connect(server.display().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(watcher));
    // The baseline already includes the watcher. If it is 2, the test waits for 3, then for 2
    // again.
    const int alone = clientCount(watcher);
    ASSERT_GT(alone, 0);

    {
        GraphicsDriverWarmUp warmUp(server.display());
        ASSERT_TRUE(test::waitUntil([&] { return clientCount(watcher) == alone + 1; }, 30000));
        // Released inside the scope, so the count falls because of this call and not the
        // destructor.
        warmUp.release();
        EXPECT_TRUE(test::waitUntil([&] { return clientCount(watcher) == alone; }, 30000));
    }

    xcb_disconnect(watcher);
}

} // namespace
