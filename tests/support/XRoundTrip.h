#pragma once

#include "EventWait.h"

#include <QtCore/QAbstractNativeEventFilter>
#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace quorvel::test {

// Makes sure this program has handled every X event the server sent it because of what `sender` (another
// client's connection) asked so far (a click, keys, a focus change), and that the server has processed every
// request this program made in answer: a client message from `sender` to `qtWindow` reaches this program after
// those events, so once the main thread has handled it and the loop has settled, a request on this program's
// own connection answers after all it asked. What `sender` reads next (its focus, a property) is then final.
// Answers false when the message did not come back within `timeoutMs`.
inline bool qtHandledAllFrom(xcb_connection_t *sender, xcb_window_t qtWindow, int timeoutMs = 10000)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || !sender)
        return false;
    static constexpr char name[] = "QUORVEL_TEST_ROUND_TRIP";
    xcb_intern_atom_reply_t *interned =
        xcb_intern_atom_reply(sender, xcb_intern_atom(sender, 0, quint16(std::strlen(name)), name), nullptr);
    const xcb_atom_t marker = interned ? interned->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(interned);
    static quint32 lastSerial = 0;
    const quint32 serial = ++lastSerial;

    struct Filter final : QAbstractNativeEventFilter
    {
        xcb_atom_t marker;
        quint32 serial;
        bool seen = false;
        bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
        {
            if (type != "xcb_generic_event_t")
                return false;
            const auto *event = static_cast<const xcb_generic_event_t *>(message);
            if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
                return false;
            const auto *client = static_cast<const xcb_client_message_event_t *>(message);
            if (client->type != marker || client->data.data32[0] != serial)
                return false;
            seen = true;
            return true;
        }
    } filter;
    filter.marker = marker;
    filter.serial = serial;
    QCoreApplication::instance()->installNativeEventFilter(&filter);

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = qtWindow;
    message.type = marker;
    message.data.data32[0] = serial;
    xcb_send_event(sender, 0, qtWindow, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
    xcb_flush(sender);
    const bool cameBack = waitUntil([&] { return filter.seen; }, timeoutMs);
    QCoreApplication::instance()->removeNativeEventFilter(&filter);
    settleEvents();
    xcb_connection_t *own = x11->connection();
    std::free(xcb_get_input_focus_reply(own, xcb_get_input_focus(own), nullptr));
    return cameBack;
}

} // namespace quorvel::test
