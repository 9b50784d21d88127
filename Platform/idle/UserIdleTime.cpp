/*
 * Asks the X server for the idle time unless the session is Wayland, and turns to the session bus
 * when X gives no answer. The X query opens a connection of its own and blocks the calling thread
 * until the reply is there, while the bus call suspends the coroutine. An error from the bus ends
 * in zero.
 */
#include "idle/UserIdleTime.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCall>
#include <qcoro/qcorodbuspendingcall.h>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace quorvel {

namespace {
std::optional<std::chrono::milliseconds> fromX11()
{
    if (!std::getenv("DISPLAY"))
        return std::nullopt;
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns an object even when connecting failed, and that one must be disconnected
    // too; the owner does it on each return below.
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> owned(connection, &xcb_disconnect);
    if (!connection || xcb_connection_has_error(connection))
        return std::nullopt;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // A DISPLAY of ":0.1" gives screen number 1, so one step reaches the second screen.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return std::nullopt;
    const xcb_screensaver_query_info_cookie_t cookie = xcb_screensaver_query_info(connection, screens.data->root);
    xcb_screensaver_query_info_reply_t *reply = xcb_screensaver_query_info_reply(connection, cookie, nullptr);
    if (!reply)
        return std::nullopt;
    const std::chrono::milliseconds idle(reply->ms_since_user_input);
    // xcb leaves the reply for the caller to free, so the value is copied out first.
    std::free(reply);
    return idle;
}
} // namespace

QCoro::Task<std::chrono::milliseconds> UserIdleTime::sinceLastInput()
{
    // Under Wayland the X server only sees input sent to X clients.
    const bool wayland = qEnvironmentVariable("XDG_SESSION_TYPE") == QStringLiteral("wayland");
    if (!wayland)
        if (const std::optional<std::chrono::milliseconds> idle = fromX11())
            co_return *idle;
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.gnome.Mutter.IdleMonitor"), QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
        QStringLiteral("org.gnome.Mutter.IdleMonitor"), QStringLiteral("GetIdletime"));
    const QDBusMessage reply = co_await QDBusConnection::sessionBus().asyncCall(call);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        co_return std::chrono::milliseconds(reply.arguments().first().toULongLong());
    co_return std::chrono::milliseconds(0);
}

} // namespace quorvel
