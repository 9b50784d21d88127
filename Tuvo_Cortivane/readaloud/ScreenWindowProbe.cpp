/*
 * Lists the windows an X11 window manager reports and judges from them whether other programs'
 * windows can be seen. `x11ClientWindows` opens its own short-lived connection, resolves the
 * atoms, reads the root window's client list and then asks each window for its process, type and
 * names. `windowProbeVerdict` works on the resulting plain records alone, so it needs no X server.
 * Missing answers leave a record's defaults in place rather than ending the listing.
 */
#include "ScreenWindowProbe.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace quorvel {

namespace {

using WindowProbeProperty = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

// Sends one request and blocks for its reply, which the caller owns and which `free` releases. The
// length 4096 counts 32-bit units, so at most 16384 bytes come back; a failed request gives null.
WindowProbeProperty windowProbeProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property)
{
    return WindowProbeProperty(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
                               nullptr),
        &std::free);
}

} // namespace

// One named window settles the answer; otherwise the whole list is walked. Own windows alone give
// none, and adding an unnamed normal window of another process turns that into false.
std::optional<bool> windowProbeVerdict(const QList<ProbedWindow> &windows, qint64 ownPid)
{
    bool counted = false;
    for (const ProbedWindow &window : windows) {
        if (window.pid == ownPid || !window.normal)
            continue;
        counted = true;
        if (window.named)
            return true;
    }
    return counted ? std::optional<bool>(false) : std::nullopt;
}

std::optional<QList<ProbedWindow>> x11ClientWindows(const QByteArray &display)
{
    // `xcb_connect` returns an object even when connecting fails, so the error has to be asked for
    // separately, and the object still needs `xcb_disconnect`.
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        return std::nullopt;
    xcb_connection_t *c = connection.get();
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return std::nullopt;
    // Every question is sent before the first answer is read: a round trip per step, never one per window (on a
    // slow link each costs the window's thread its whole time).
    const char *const names[] = {"_NET_CLIENT_LIST", "_NET_WM_PID", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
                                 "_NET_WM_NAME"};
    xcb_intern_atom_cookie_t atomCookies[5];
    for (int i = 0; i < 5; ++i)
        atomCookies[i] = xcb_intern_atom(c, 0, uint16_t(strlen(names[i])), names[i]);
    xcb_atom_t atoms[5];
    for (int i = 0; i < 5; ++i) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(c, atomCookies[i], nullptr),
                                                                              &std::free);
        // A failed lookup becomes the none atom, so later reads of that property bring no usable
        // reply.
        atoms[i] = reply ? reply->atom : XCB_ATOM_NONE;
    }
    const xcb_atom_t clientList = atoms[0];
    const xcb_atom_t pidAtom = atoms[1];
    const xcb_atom_t typeAtom = atoms[2];
    const xcb_atom_t normalAtom = atoms[3];
    const xcb_atom_t netName = atoms[4];

    const WindowProbeProperty list = windowProbeProperty(c, screen->root, clientList);
    // A property that isn't set is answered with type none, not with a null reply, so both cases
    // are checked. A list that is set but empty passes and gives an empty result.
    if (!list || list->type != XCB_ATOM_WINDOW)
        return std::nullopt;
    // `ids` points into the reply held by `list`, which must stay alive until all questions are
    // sent.
    const auto *ids = static_cast<const xcb_window_t *>(xcb_get_property_value(list.get()));
    const int count = xcb_get_property_value_length(list.get()) / int(sizeof(xcb_window_t));
    const auto asking = [c](xcb_window_t window, xcb_atom_t property) {
        return xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096);
    };
    std::vector<std::array<xcb_get_property_cookie_t, 4>> questions;
    questions.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        questions.push_back({asking(ids[i], pidAtom), asking(ids[i], typeAtom), asking(ids[i], netName),
                             asking(ids[i], XCB_ATOM_WM_NAME)});
    const auto answer = [c](xcb_get_property_cookie_t cookie) {
        return WindowProbeProperty(xcb_get_property_reply(c, cookie, nullptr), &std::free);
    };
    QList<ProbedWindow> windows;
    for (const std::array<xcb_get_property_cookie_t, 4> &asked : questions) {
        ProbedWindow window;
        // Type and length are checked before the value is read as 32 bits. Without a usable answer
        // pid stays 0, which counts as another process for any nonzero `ownPid`.
        if (const auto pid = answer(asked[0]);
            pid && pid->type == XCB_ATOM_CARDINAL && xcb_get_property_value_length(pid.get()) >= 4)
            window.pid = *static_cast<const uint32_t *>(xcb_get_property_value(pid.get()));
        if (const auto type = answer(asked[1]); type && type->type == XCB_ATOM_ATOM) {
            const auto *types = static_cast<const xcb_atom_t *>(xcb_get_property_value(type.get()));
            const int typeCount = xcb_get_property_value_length(type.get()) / int(sizeof(xcb_atom_t));
            // A window may list several types, and one normal entry among them is enough. A window
            // without the property keeps the default, normal.
            window.normal = typeCount == 0 || std::find(types, types + typeCount, normalAtom) != types + typeCount;
        }
        const auto name = answer(asked[2]);
        const auto plainName = answer(asked[3]);
        // Only the presence of either name property counts; its text is never read, so an empty
        // title is still a name.
        window.named = (name && name->type != XCB_ATOM_NONE) || (plainName && plainName->type != XCB_ATOM_NONE);
        windows.append(window);
    }
    return windows;
}

} // namespace quorvel
