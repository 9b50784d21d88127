// The code that walks the window manager's client list on the window's thread, over a slow link to the X server
// (each answer 10 ms late, as over a network): it costs a few round trips, never one per window.
#include "PrivateXServer.h"
#include "SlowXLink.h"

#include "ScreenWindowProbe.h"
#include "accessibility/WindowActivation.h"

#include <QtCore/QElapsedTimer>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <vector>

using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

constexpr auto lateBy = 10ms;
constexpr int clients = 60;
constexpr quint32 firstPid = 4000;

xcb_atom_t internedAtom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

struct WalkCase
{
    const char *name;
    // Walks the client list over the slow link's display; true when it found what it looked for.
    std::function<bool(const QByteArray &display)> walk;
};

void PrintTo(const WalkCase &walk, std::ostream *out)
{
    *out << walk.name;
}

class ClientListOverASlowXLinkTest : public ::testing::TestWithParam<WalkCase>
{
};

TEST_P(ClientListOverASlowXLinkTest, TakesAFewRoundTripsNotOnePerWindow)
{
    PrivateXServer server;
    // scripts/setup installs Xvfb: a machine without it fails here rather than passing a skip.
    ASSERT_FALSE(server.display().isEmpty()) << server.problem().toStdString();
    // Connected first and to the end: Xvfb resets when its last client leaves. It plays the window manager: sixty
    // named clients of their own processes in the client list.
    xcb_connection_t *manager = xcb_connect(server.display().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(manager));
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(manager)).data;
    std::vector<xcb_window_t> windows;
    for (int i = 0; i < clients; ++i) {
        const xcb_window_t window = xcb_generate_id(manager);
        xcb_create_window(manager, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, 0, nullptr);
        const quint32 pid = firstPid + quint32(i);
        xcb_change_property(manager, XCB_PROP_MODE_REPLACE, window, internedAtom(manager, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32,
                            1, &pid);
        xcb_change_property(manager, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 5, "Notes");
        windows.push_back(window);
    }
    xcb_change_property(manager, XCB_PROP_MODE_REPLACE, screen->root, internedAtom(manager, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW,
                        32, quint32(windows.size()), windows.data());
    std::free(xcb_get_input_focus_reply(manager, xcb_get_input_focus(manager), nullptr));

    SlowXLink link(server.display(), lateBy);
    ASSERT_FALSE(link.display().isEmpty()) << "no display number for the link";
    QElapsedTimer walking;
    walking.start();
    EXPECT_TRUE(GetParam().walk(link.display()));
    const qint64 took = walking.elapsed();
    // A round trip per window would take sixty (or more) times the delay; the connection and a few steps take
    // well under twenty.
    EXPECT_LT(took, 20 * lateBy.count()) << "ms over a link " << lateBy.count() << " ms late, for " << clients << " clients";
    xcb_disconnect(manager);
}

INSTANTIATE_TEST_SUITE_P(
    Walks, ClientListOverASlowXLinkTest,
    testing::Values(
        // The island gives the keys back to the window that had them: the oldest client is the last one looked at.
        WalkCase{"ActivatingAProgramsWindow",
                 [](const QByteArray &display) {
                     xcb_connection_t *c = xcb_connect(display.constData(), nullptr);
                     const bool activated = !xcb_connection_has_error(c)
                         && X11WindowActivation(c, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root).activateProcess(qint32(firstPid));
                     xcb_disconnect(c);
                     return activated;
                 }},
        // Read aloud asks whether a screen area can be captured from the windows of other programs.
        WalkCase{"TheReadAloudWindowProbe",
                 [](const QByteArray &display) {
                     const auto windows = x11ClientWindows(display);
                     return windows && windows->size() == clients && windows->first().pid == firstPid && windows->first().named;
                 }}),
    [](const testing::TestParamInfo<WalkCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvel::test
