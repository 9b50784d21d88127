#include "ScreenWindowProbe.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace quorvel {

namespace {

xcb_atom_t windowProbeAtom(xcb_connection_t *connection, const char *name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : XCB_ATOM_NONE;
}

using WindowProbeProperty = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

WindowProbeProperty windowProbeProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property)
{
    return WindowProbeProperty(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
                               nullptr),
        &std::free);
}

} // namespace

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
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        return std::nullopt;
    xcb_connection_t *c = connection.get();
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return std::nullopt;
    const xcb_atom_t clientList = windowProbeAtom(c, "_NET_CLIENT_LIST");
    const xcb_atom_t pidAtom = windowProbeAtom(c, "_NET_WM_PID");
    const xcb_atom_t typeAtom = windowProbeAtom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t normalAtom = windowProbeAtom(c, "_NET_WM_WINDOW_TYPE_NORMAL");
    const xcb_atom_t netName = windowProbeAtom(c, "_NET_WM_NAME");

    const WindowProbeProperty list = windowProbeProperty(c, screen->root, clientList);
    if (!list || list->type != XCB_ATOM_WINDOW)
        return std::nullopt;
    const auto *ids = static_cast<const xcb_window_t *>(xcb_get_property_value(list.get()));
    const int count = xcb_get_property_value_length(list.get()) / int(sizeof(xcb_window_t));
    QList<ProbedWindow> windows;
    for (int i = 0; i < count; ++i) {
        ProbedWindow window;
        if (const auto pid = windowProbeProperty(c, ids[i], pidAtom);
            pid && pid->type == XCB_ATOM_CARDINAL && xcb_get_property_value_length(pid.get()) >= 4)
            window.pid = *static_cast<const uint32_t *>(xcb_get_property_value(pid.get()));
        if (const auto type = windowProbeProperty(c, ids[i], typeAtom); type && type->type == XCB_ATOM_ATOM) {
            const auto *types = static_cast<const xcb_atom_t *>(xcb_get_property_value(type.get()));
            const int typeCount = xcb_get_property_value_length(type.get()) / int(sizeof(xcb_atom_t));
            window.normal = typeCount == 0 || std::find(types, types + typeCount, normalAtom) != types + typeCount;
        }
        const auto name = windowProbeProperty(c, ids[i], netName);
        const auto plainName = windowProbeProperty(c, ids[i], XCB_ATOM_WM_NAME);
        window.named = (name && name->type != XCB_ATOM_NONE) || (plainName && plainName->type != XCB_ATOM_NONE);
        windows.append(window);
    }
    return windows;
}

} // namespace quorvel
