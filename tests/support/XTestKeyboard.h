#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <initializer_list>
#include <iterator>

namespace quorvel::test {

// Keys typed on an X display through XTEST by a client of the test, as if at the keyboard. Works over a
// connection it does not own.
class XTestKeyboard
{
public:
    explicit XTestKeyboard(xcb_connection_t *connection)
        : m_connection(connection)
        , m_symbols(xcb_key_symbols_alloc(connection))
    {
    }
    ~XTestKeyboard() { xcb_key_symbols_free(m_symbols); }
    XTestKeyboard(const XTestKeyboard &) = delete;
    XTestKeyboard &operator=(const XTestKeyboard &) = delete;

    xcb_keycode_t keycode(quint32 keysym)
    {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
        const xcb_keycode_t code = codes ? codes[0] : 0;
        std::free(codes);
        return code;
    }

    // Sends one press or release (not flushed).
    void press(quint32 keysym, bool down)
    {
        xcb_test_fake_input(m_connection, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode(keysym), XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
    }

    // Holds the keys down in order and lets them go in reverse.
    void chord(std::initializer_list<quint32> keysyms)
    {
        for (quint32 keysym : keysyms)
            press(keysym, true);
        for (auto keysym = std::rbegin(keysyms); keysym != std::rend(keysyms); ++keysym)
            press(*keysym, false);
        xcb_flush(m_connection);
    }

    // Types plain text (Latin letters, digits, spaces and unshifted punctuation), with Shift for capitals.
    void type(const QString &text)
    {
        for (const QChar character : text) {
            const quint32 keysym = character.toLower().unicode();
            if (character.isUpper())
                chord({shiftKey, keysym});
            else
                chord({keysym});
        }
        sync();
    }

    static constexpr quint32 shiftKey = 0xffe1;   // Shift_L
    static constexpr quint32 controlKey = 0xffe3; // Control_L
    static constexpr quint32 returnKey = 0xff0d;  // Return

    // Returns once the server has handled everything sent so far.
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

private:
    xcb_connection_t *m_connection;
    xcb_key_symbols_t *m_symbols;
};

} // namespace quorvel::test
