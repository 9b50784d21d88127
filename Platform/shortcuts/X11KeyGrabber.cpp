/*
 * Grabs key combinations on the root window and turns the resulting key presses into pressed(id).
 * Each combination is grabbed once per lock state, and the filter strips the same lock bits from a
 * press before comparing, so both sides must agree on the Num Lock bit. The keyboard map and that
 * bit are fetched on first need; a mapping event passing through the filter refreshes the one and
 * drops the other.
 */
#include "shortcuts/X11KeyGrabber.h"

#include <QtCore/QCoreApplication>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace quorvel {
namespace {

constexpr quint16 capsLockMask = XCB_MOD_MASK_LOCK;
constexpr quint32 numLockKeysym = 0xff7f;

} // namespace

X11KeyGrabber::X11KeyGrabber(xcb_connection_t *connection, quint32 rootWindow, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_root(rootWindow)
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11KeyGrabber::~X11KeyGrabber()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    // Releasing may still look up the Num Lock keycode, so the key symbols are freed only after
    // this loop. The connection must still be open here.
    for (const Grab &grab : std::as_const(m_grabs))
        release(grab);
    xcb_flush(m_connection);
    if (m_symbols)
        xcb_key_symbols_free(m_symbols);
}

quint8 X11KeyGrabber::keycodeOf(quint32 keysym)
{
    // The key symbols keep the map they read at their first question.
    if (!m_symbols)
        m_symbols = xcb_key_symbols_alloc(m_connection);
    if (!m_symbols)
        return 0;
    xcb_keycode_t keycode = 0;
    if (xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, keysym)) {
        // The list ends with XCB_NO_SYMBOL, so that value in first place means no key. Zero can
        // stand for "none" because X keycodes start at 8.
        keycode = codes[0] == XCB_NO_SYMBOL ? 0 : codes[0];
        std::free(codes);
    }
    return keycode;
}

quint16 X11KeyGrabber::numLockMask()
{
    if (m_numLockMask)
        return *m_numLockMask;
    // Stored before the look-up, so a keyboard without Num Lock or a failed reply is remembered as
    // 0 and not asked for again until the map changes.
    m_numLockMask = 0;
    const xcb_keycode_t numLock = keycodeOf(numLockKeysym);
    if (numLock == 0)
        return 0;
    xcb_get_modifier_mapping_reply_t *mapping =
        xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr);
    if (!mapping)
        return 0;
    quint16 mask = 0;
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(mapping);
    const int perModifier = mapping->keycodes_per_modifier;
    // The reply is eight rows of perModifier keycodes, one row per modifier bit. With 4 per row,
    // Num Lock at index 16 is in row 4, which gives the mask 0x10.
    for (int modifier = 0; modifier < 8 && mask == 0; ++modifier)
        for (int index = 0; index < perModifier; ++index)
            if (codes[modifier * perModifier + index] == numLock)
                mask = quint16(1u << modifier);
    std::free(mapping);
    m_numLockMask = mask;
    return mask;
}

QList<quint16> X11KeyGrabber::lockVariants()
{
    const quint16 numLock = numLockMask();
    // With Num Lock at 0x10 the variants are 0, 0x2, 0x10 and 0x12. Without a Num Lock bit the
    // last two would only repeat the first two, so they are left out.
    QList<quint16> variants{0, capsLockMask};
    if (numLock != 0)
        variants << numLock << quint16(capsLockMask | numLock);
    return variants;
}

X11KeyGrabber::GrabResult X11KeyGrabber::grab(int id, quint32 keysym, quint16 modifiers)
{
    // The old combination is given up first, so `id` holds nothing if the new one turns out to be
    // unknown or taken.
    ungrab(id);
    const xcb_keycode_t keycode = keycodeOf(keysym);
    if (keycode == 0)
        return GrabResult::unknownKey;
    // All requests go out before the first answer is awaited, so the variants don't each cost a
    // separate wait.
    QList<xcb_void_cookie_t> cookies;
    for (const quint16 variant : lockVariants()) {
        cookies.append(xcb_grab_key_checked(m_connection, 1, m_root, quint16(modifiers | variant), keycode,
                                            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    bool taken = false;
    for (const xcb_void_cookie_t &cookie : cookies) {
        // The loop goes on after a failure, so every cookie is checked and each error, which the
        // caller owns, is freed.
        if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
            taken = true;
            std::free(error);
        }
    }
    const Grab grab{keycode, modifiers};
    if (taken) {
        // Some of the variants may have been granted: give them back, the combination is not ours.
        release(grab);
        xcb_flush(m_connection);
        return GrabResult::taken;
    }
    m_grabs.insert(id, grab);
    return GrabResult::grabbed;
}

// Neither flushes nor touches m_grabs; the callers do both where needed.
void X11KeyGrabber::release(const Grab &grab)
{
    for (const quint16 variant : lockVariants())
        xcb_ungrab_key(m_connection, grab.keycode, m_root, quint16(grab.modifiers | variant));
}

void X11KeyGrabber::ungrab(int id)
{
    const auto found = m_grabs.constFind(id);
    if (found == m_grabs.cend())
        return;
    // Copied because erasing ends the life of the entry that `found` points to.
    const Grab grab = *found;
    m_grabs.erase(found);
    // Another name may hold the same combination still.
    for (const Grab &other : std::as_const(m_grabs))
        if (other.keycode == grab.keycode && other.modifiers == grab.modifiers)
            return;
    release(grab);
    xcb_flush(m_connection);
}

bool X11KeyGrabber::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit only marks an event sent by another client, so it is masked off before the type
    // is compared.
    if ((event->response_type & 0x7f) == XCB_MAPPING_NOTIFY) {
        // A new keyboard map: read again at the next question (grabs made before keep their keycodes).
        if (m_symbols)
            xcb_refresh_keyboard_mapping(m_symbols, reinterpret_cast<xcb_mapping_notify_event_t *>(const_cast<xcb_generic_event_t *>(event)));
        m_numLockMask.reset();
        return false;
    }
    if (m_grabs.isEmpty() || (event->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    const auto *press = reinterpret_cast<const xcb_key_press_event_t *>(event);
    if (press->event != m_root)
        return false;
    const quint16 ignored = quint16(capsLockMask | numLockMask());
    // Leaves the eight modifier bits without the locks; mouse buttons and the keyboard group sit
    // higher and are cut off. With Num Lock at 0x10, a state of 0x52 becomes 0x40, which matches a
    // grab of `super` alone.
    const quint16 state = quint16(press->state & ~ignored) & 0xff;
    bool matched = false;
    // Several ids may hold the same combination, so the search doesn't stop at the first match and
    // each of them is signalled.
    for (auto grab = m_grabs.cbegin(); grab != m_grabs.cend(); ++grab) {
        if (grab->keycode == press->detail && grab->modifiers == state) {
            matched = true;
            Q_EMIT pressed(grab.key());
        }
    }
    // True keeps a matched press from Qt's own handling; other presses go on as usual.
    return matched;
}

} // namespace quorvel
