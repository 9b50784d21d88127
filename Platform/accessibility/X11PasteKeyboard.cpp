/*
 * Finds the window in front, probes whether the keyboard is free, and posts paste and copy chords
 * as synthetic key events over a borrowed X connection. Calls give up early on a missing or broken
 * connection and otherwise ask the server afresh, since the class keeps no window, key state or
 * layout between them. postPaste and postCopy pick keysyms and hand them to postChord, which
 * resolves them with keycode() and finds held modifiers with the same two helpers that
 * otherKeysDown compares.
 */
#include "accessibility/PasteKeyboard.h"

#include <QtCore/QList>
#include <QtCore/QSet>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <memory>

namespace quorvel {

namespace {

// X keysyms, which name a symbol and not a physical key; keycode() looks up the key that carries
// them in the current layout.
constexpr quint32 controlLeft = 0xffe3;
constexpr quint32 shiftLeft = 0xffe1;
constexpr quint32 letterV = 0x0076;
constexpr quint32 letterC = 0x0063;
constexpr quint32 insertKey = 0xff63;

template<typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// xcb allocates replies with malloc, so they must go to free and not to delete. A null reply may
// be wrapped too: unique_ptr then skips the deleter, and callers test for null.
template<typename Reply>
ReplyPtr<Reply> own(Reply *reply)
{
    return ReplyPtr<Reply>(reply, &std::free);
}

// The keycodes that are modifiers on this display.
QSet<quint8> modifierKeycodes(xcb_connection_t *connection)
{
    QSet<quint8> codes;
    auto reply = own(xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    if (!reply)
        return codes;
    const xcb_keycode_t *keycodes = xcb_get_modifier_mapping_keycodes(reply.get());
    // The table has the same number of slots for each of the eight modifiers; unused slots hold 0,
    // which must not enter the set.
    const int count = xcb_get_modifier_mapping_keycodes_length(reply.get());
    for (int i = 0; i < count; ++i) {
        if (keycodes[i])
            codes.insert(keycodes[i]);
    }
    return codes;
}

// Keycodes that are down now.
QList<quint8> keysDown(xcb_connection_t *connection)
{
    QList<quint8> down;
    auto reply = own(xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr));
    if (!reply)
        return down;
    // The server sends the state of 256 keycodes as 32 bytes of bits: byte 4 with bit 5 set gives
    // 4 * 8 + 5 = keycode 37.
    for (int byte = 0; byte < 32; ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
            if (reply->keys[byte] & (1 << bit))
                down.append(quint8(byte * 8 + bit));
        }
    }
    return down;
}

} // namespace

// The connection is borrowed: the destructor does not disconnect it, so it must outlive this
// object.
X11PasteKeyboard::X11PasteKeyboard(xcb_connection_t *connection, quint32 rootWindow)
    : m_connection(connection)
    , m_root(rootWindow)
{
}

X11PasteKeyboard::~X11PasteKeyboard() = default;

quint32 X11PasteKeyboard::atom(const char *name)
{
    auto reply = own(xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Returns 0 when no key carries the keysym, which postChord checks before it sends anything. The
// symbol table is loaded anew per call, so a layout changed in between is picked up. Where several
// keys carry the keysym, the first is taken.
quint8 X11PasteKeyboard::keycode(quint32 keysym)
{
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_connection);
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keysym);
    const quint8 code = codes ? codes[0] : 0;
    std::free(codes);
    xcb_key_symbols_free(symbols);
    return code;
}

std::optional<FrontWindow> X11PasteKeyboard::frontWindow()
{
    if (!m_connection || xcb_connection_has_error(m_connection))
        return std::nullopt;
    quint32 window = XCB_WINDOW_NONE;
    const quint32 activeAtom = atom("_NET_ACTIVE_WINDOW");
    auto active = own(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, m_root, activeAtom, XCB_ATOM_WINDOW, 0, 1), nullptr));
    // One 32-bit item makes 4 value bytes. A missing property comes back with format 0 and no
    // bytes, so there would be nothing to read.
    if (active && active->format == 32 && xcb_get_property_value_length(active.get()) >= 4)
        window = *static_cast<const quint32 *>(xcb_get_property_value(active.get()));
    // With no active window named by a window manager, the input focus stands in. Pointer-root is
    // a focus mode and not a window id, so it counts as none.
    if (window == XCB_WINDOW_NONE) {
        auto focus = own(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        if (focus && focus->focus != XCB_WINDOW_NONE && focus->focus != XCB_INPUT_FOCUS_POINTER_ROOT)
            window = focus->focus;
    }
    if (window == XCB_WINDOW_NONE || window == m_root)
        return std::nullopt;

    // The focus may sit on a child: walk up to the window that carries WM_CLASS.
    const quint32 pidAtom = atom("_NET_WM_PID");
    for (quint32 current = window; current != XCB_WINDOW_NONE && current != m_root;) {
        auto wmClass = own(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, current, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr));
        if (wmClass && xcb_get_property_value_length(wmClass.get()) > 0) {
            FrontWindow front;
            front.window = current;
            const QByteArray value(static_cast<const char *>(xcb_get_property_value(wmClass.get())),
                                   xcb_get_property_value_length(wmClass.get()));
            // WM_CLASS holds two strings, each ended by a zero byte: Navigator, zero, firefox,
            // zero splits into instance, class and an empty rest. value() yields an empty string
            // for a part that is absent.
            const QList<QByteArray> parts = value.split('\0');
            front.windowInstance = QString::fromUtf8(parts.value(0));
            front.windowClass = QString::fromUtf8(parts.value(1));
            auto pid = own(xcb_get_property_reply(
                m_connection, xcb_get_property(m_connection, 0, current, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
            if (pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) >= 4)
                front.pid = qint32(*static_cast<const quint32 *>(xcb_get_property_value(pid.get())));
            return front;
        }
        auto tree = own(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, current), nullptr));
        // The window may have gone since its id was read; the walk then ends in the fallback
        // below.
        if (!tree)
            break;
        current = tree->parent;
    }
    // Nothing on the way up had WM_CLASS, so the window the walk began with is reported without
    // process or names.
    return FrontWindow{window, std::nullopt, {}, {}};
}

bool X11PasteKeyboard::keyboardGrabbedElsewhere()
{
    if (!m_connection || xcb_connection_has_error(m_connection))
        return false;
    // The core protocol has no request that reports a grab, so trying one is the probe. Both modes
    // are async so that a success freezes no events.
    auto reply = own(xcb_grab_keyboard_reply(
        m_connection,
        xcb_grab_keyboard(m_connection, 0, m_root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr));
    if (!reply)
        return false;
    // The probe got the grab and must return it at once, or the keys would keep coming here
    // instead of to the program in front.
    if (reply->status == XCB_GRAB_STATUS_SUCCESS) {
        xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
        return false;
    }
    // Other failures, such as a window that is not viewable, tell nothing about another client and
    // count as not grabbed.
    return reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED || reply->status == XCB_GRAB_STATUS_FROZEN;
}

bool X11PasteKeyboard::otherKeysDown()
{
    if (!m_connection || xcb_connection_has_error(m_connection))
        return false;
    const QSet<quint8> modifiers = modifierKeycodes(m_connection);
    for (quint8 code : keysDown(m_connection)) {
        if (!modifiers.contains(code))
            return true;
    }
    return false;
}

bool X11PasteKeyboard::postPaste(PasteChord chord)
{
    switch (chord) {
    case PasteChord::ctrlV: return postChord(controlLeft, letterV, false);
    case PasteChord::ctrlShiftV: return postChord(controlLeft, letterV, true);
    // Shift is already the chord's modifier here; withShift would press it a second time.
    case PasteChord::shiftInsert: return postChord(shiftLeft, insertKey, false);
    }
    return false;
}

bool X11PasteKeyboard::postCopy()
{
    return postChord(controlLeft, letterC, false);
}

// All lookups come before the first fake event, so false means that no key was sent. With Shift
// held by the user, Ctrl+V goes out as Shift up, Ctrl down, V down, V up, Ctrl up, Shift down.
bool X11PasteKeyboard::postChord(quint32 modifier, quint32 key, bool withShift)
{
    if (!m_connection || xcb_connection_has_error(m_connection))
        return false;
    // The connection owns this cached answer, so it is not wrapped in own().
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(m_connection, &xcb_test_id);
    if (!extension || !extension->present)
        return false;
    const quint8 chordModifier = keycode(modifier);
    const quint8 shift = keycode(shiftLeft);
    const quint8 keyCode = keycode(key);
    if (!chordModifier || !keyCode || (withShift && !shift))
        return false;

    // Modifiers the user still holds would join the chord: lift them for it.
    const QSet<quint8> modifiers = modifierKeycodes(m_connection);
    QList<quint8> held;
    for (quint8 code : keysDown(m_connection)) {
        if (modifiers.contains(code))
            held.append(code);
    }
    auto fake = [this](quint8 type, quint8 code) {
        xcb_test_fake_input(m_connection, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    };
    for (quint8 code : held)
        fake(XCB_KEY_RELEASE, code);
    fake(XCB_KEY_PRESS, chordModifier);
    if (withShift)
        fake(XCB_KEY_PRESS, shift);
    fake(XCB_KEY_PRESS, keyCode);
    fake(XCB_KEY_RELEASE, keyCode);
    if (withShift)
        fake(XCB_KEY_RELEASE, shift);
    fake(XCB_KEY_RELEASE, chordModifier);
    for (quint8 code : held)
        fake(XCB_KEY_PRESS, code);
    // xcb buffers requests, so without the flush the chord could sit unsent. True means the keys
    // were sent, not that a program has pasted.
    xcb_flush(m_connection);
    return true;
}

} // namespace quorvel
