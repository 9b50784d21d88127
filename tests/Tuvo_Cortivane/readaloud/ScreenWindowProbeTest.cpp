/*
 * Checks how the probe turns a list of windows into a verdict, and how it reads that list from an
 * X server. The verdict is tested on hand-made lists; the reading runs against a private server,
 * where the test itself writes the client list in place of a window manager, and is skipped if no
 * server starts. What the test writes must have reached the server before the probe asks over a
 * connection of its own.
 */
#include "PrivateXServer.h"

#include "ScreenWindowProbe.h"

#include <QtCore/QProcess>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace quorvel::test {
namespace {

TEST(ScreenWindowProbeTest, NamedWindowsOfOthersAllow)
{
    constexpr qint64 own = 100;
    struct Case
    {
        QList<ProbedWindow> windows;
        std::optional<bool> verdict;
    };
    // Entries with the caller's own pid or with a false first flag do not count. With none left
    // there is no verdict; otherwise one entry with the second flag set is enough for true. In
    // case 4 the own window is passed over, 7 alone would give false, and 8 turns it to true.
    const QList<Case> cases{
        {{}, std::nullopt},
        {{{own, true, true}}, std::nullopt},
        {{{7, false, true}}, std::nullopt},
        {{{7, true, false}}, false},
        {{{own, true, true}, {7, true, false}, {8, true, true}}, true},
        {{{7, false, true}, {8, true, false}}, false},
    };
    for (qsizetype i = 0; i < cases.size(); ++i)
        EXPECT_EQ(windowProbeVerdict(cases.at(i).windows, own), cases.at(i).verdict) << "case " << i;
}

xcb_atom_t probeTestAtom(xcb_connection_t *c, const char *name)
{
    // The 0 lets the server create the atom if the name is new to it. The reply is malloc'ed by
    // xcb, and null on an error.
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return atom;
}

TEST(ScreenWindowProbeTest, ReadsTheClientListOfAnXServer)
{
    PrivateXServer server;
    if (server.display().isEmpty())
        GTEST_SKIP() << server.problem().toStdString();
    // Connected first: Xvfb resets when its last client leaves, and refuses connections while it does, so the
    // probe's own connection closing must not leave the server without clients.
    xcb_connection_t *c = xcb_connect(server.display().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    EXPECT_EQ(x11ClientWindows(server.display()), std::nullopt) << "no window manager, no list";

    // A child process's named window, listed the way a window manager lists it.
    QProcess child;
    child.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(child.waitForStarted(5000));
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    const char title[] = "Notes";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof title - 1,
                        title);
    const uint32_t pid = uint32_t(child.processId());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, probeTestAtom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                        &pid);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, probeTestAtom(c, "_NET_CLIENT_LIST"),
                        XCB_ATOM_WINDOW, 32, 1, &window);
    xcb_flush(c);
    // The flush only sends the requests. The server handles one connection's requests in order, so
    // this reply proves that the properties are set.
    xcb_get_input_focus_reply_t *sync = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    std::free(sync);

    const auto windows = x11ClientWindows(server.display());
    ASSERT_TRUE(windows);
    ASSERT_EQ(windows->size(), 1);
    EXPECT_EQ(windows->first().pid, child.processId());
    EXPECT_TRUE(windows->first().named);
    EXPECT_EQ(windowProbeVerdict(*windows, 1), true);
    EXPECT_EQ(windowProbeVerdict(*windows, child.processId()), std::nullopt);

    xcb_disconnect(c);
    child.kill();
    child.waitForFinished(5000);
}

} // namespace
} // namespace quorvel::test
