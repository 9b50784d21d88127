/*
 * Opens its own X connection and turns raw key events into modifier identities with a down flag
 * for one handler. start() builds the connection in a local object and hands it to the member only
 * after the server accepted the event selection, so a set m_connection is what counts as watching.
 * A socket notifier then drives readEvents(), which drains the queue and calls the handler.
 * heldKeys() asks the server over the same connection and schedules a further read.
 */
#include "shortcuts/X11RawKeyWatch.h"

#include <QtCore/QPointer>
#include <QtCore/QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xinput.h>

#include <cstdlib>

namespace quorvel {

struct X11RawKeyWatch::Connection
{
    xcb_connection_t *connection = nullptr;
    xcb_key_symbols_t *symbols = nullptr;
    quint8 xinputOpcode = 0;
    std::unique_ptr<QSocketNotifier> notifier;

    // The notifier watches the connection's socket and the symbol table was made from the
    // connection, so both go before the disconnect. Early returns in start() end here too, which
    // closes a half-built connection.
    ~Connection()
    {
        notifier.reset();
        if (symbols)
            xcb_key_symbols_free(symbols);
        if (connection)
            xcb_disconnect(connection);
    }

    // Column 0 is the unshifted symbol, so a key keeps its identity whatever modifiers are held.
    // Needs the symbol table, which start() sets before it hands the connection over.
    WatchedKey keyOf(xcb_keycode_t code) const { return classify(xcb_key_symbols_get_keysym(symbols, code, 0)); }
};

X11RawKeyWatch::X11RawKeyWatch(QByteArray display)
    : m_display(std::move(display))
{
}

X11RawKeyWatch::~X11RawKeyWatch() = default;

WatchedKey X11RawKeyWatch::classify(quint32 keysym)
{
    switch (keysym) {
    case 0xffeb: return WatchedKey::leftSuper;   // Super_L
    case 0xffec: return WatchedKey::rightSuper;  // Super_R
    case 0xffe9:                                 // Alt_L
    case 0xffe7: return WatchedKey::leftAlt;     // Meta_L
    case 0xffea:                                 // Alt_R
    case 0xffe8:                                 // Meta_R
    case 0xfe03: return WatchedKey::rightAlt;    // ISO_Level3_Shift: Right Alt as AltGr
    case 0xffe3: return WatchedKey::leftControl; // Control_L
    case 0xffe4: return WatchedKey::rightControl;
    case 0xffe1:
    case 0xffe2: return WatchedKey::shift;
    case 0xff7e:                                 // Mode_switch
    case 0xfe11: return WatchedKey::altGr;       // ISO_Level5_Shift
    case 0xffe5:                                 // Caps_Lock
    case 0xffe6:                                 // Shift_Lock
    case 0xff7f: return WatchedKey::lock;        // Num_Lock
    default: return WatchedKey::other;
    }
}

bool X11RawKeyWatch::start(Handler handler)
{
    stop();
    if (m_display.isEmpty())
        return false;
    auto connection = std::make_unique<Connection>();
    connection->connection = xcb_connect(m_display.constData(), nullptr);
    xcb_connection_t *c = connection->connection;
    if (xcb_connection_has_error(c))
        return false;
    const xcb_query_extension_reply_t *xinput = xcb_get_extension_data(c, &xcb_input_id);
    if (!xinput || !xinput->present)
        return false;
    connection->xinputOpcode = xinput->major_opcode;
    // Announcing 2.2 makes the server deliver raw events whatever grab another client holds.
    xcb_input_xi_query_version_reply_t *version =
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr);
    // Version 2.0 is turned down, 2.1 and 3.0 pass, and a missing reply counts as too old.
    const bool recent = version && (version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 1));
    std::free(version);
    if (!recent)
        return false;

    // The request reads the mask right behind the header in memory; the 1 in the header counts its
    // 32-bit words.
    struct
    {
        xcb_input_event_mask_t head;
        quint32 mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
                XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    if (xcb_generic_error_t *error = xcb_request_check(c, xcb_input_xi_select_events_checked(c, root, 1, &selection.head))) {
        std::free(error);
        return false;
    }
    connection->symbols = xcb_key_symbols_alloc(c);
    connection->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    // The notifier is also the context object, so destroying it with the connection ends the
    // callbacks that capture this.
    QObject::connect(connection->notifier.get(), &QSocketNotifier::activated, connection->notifier.get(),
                     [this] { readEvents(); });
    m_connection = std::move(connection);
    m_handler = std::move(handler);
    return true;
}

void X11RawKeyWatch::stop()
{
    m_connection.reset();
    m_handler = nullptr;
}

bool X11RawKeyWatch::isWatching() const
{
    return m_connection != nullptr;
}

QList<WatchedKey> X11RawKeyWatch::heldKeys() const
{
    QList<WatchedKey> held;
    if (!m_connection)
        return held;
    xcb_connection_t *c = m_connection->connection;
    xcb_query_keymap_reply_t *keymap = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr);
    if (!keymap)
        return held;
    // The keymap is 32 bytes with one bit per key code, and X key codes start at 8. Code 133 is
    // byte 16, bit 5, tested with 1 << 5.
    for (int code = 8; code < 256; ++code) {
        if (keymap->keys[code / 8] & (1 << (code % 8))) {
            const WatchedKey key = m_connection->keyOf(xcb_keycode_t(code));
            // Both Shift keys count as one identity, so holding the two gives a single entry.
            if (key != WatchedKey::other && !held.contains(key))
                held.append(key);
        }
    }
    std::free(keymap);
    // Reading the reply may have queued events that the socket will not announce again.
    QMetaObject::invokeMethod(m_connection->notifier.get(), [this] { readEvents(); }, Qt::QueuedConnection);
    return held;
}

void X11RawKeyWatch::readEvents() const
{
    // A handler may stop the watch: the connection is looked up again after each event.
    while (m_connection) {
        xcb_generic_event_t *event = xcb_poll_for_event(m_connection->connection);
        if (!event)
            return;
        // The top bit marks events sent by a client through SendEvent; without the mask, a sent
        // event of type 34 would read as 162.
        const quint8 type = event->response_type & 0x7f;
        if (type == XCB_MAPPING_NOTIFY) {
            xcb_refresh_keyboard_mapping(m_connection->symbols, reinterpret_cast<xcb_mapping_notify_event_t *>(event));
        } else if (type == XCB_GE_GENERIC) {
            auto *generic = reinterpret_cast<xcb_ge_generic_event_t *>(event);
            // Extensions share the generic event type, so the opcode the server gave XInput tells
            // its events apart.
            if (generic->extension == m_connection->xinputOpcode
                && (generic->event_type == XCB_INPUT_RAW_KEY_PRESS || generic->event_type == XCB_INPUT_RAW_KEY_RELEASE)) {
                // Press and release share one layout, so the press type reads both.
                auto *raw = reinterpret_cast<xcb_input_raw_key_press_event_t *>(event);
                const bool repeat = raw->flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT;
                const WatchedKey key = m_connection->keyOf(xcb_keycode_t(raw->detail));
                const bool down = generic->event_type == XCB_INPUT_RAW_KEY_PRESS;
                if (!repeat && m_handler) {
                    // stop() clears m_handler, so a copy keeps the callable alive while it runs.
                    Handler handler = m_handler;
                    handler(key, down);
                }
            }
        }
        std::free(event);
    }
}

} // namespace quorvel
