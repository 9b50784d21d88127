/*
 * Checks whether the X server offers the XTEST extension by connecting, asking and disconnecting,
 * and remembers the answer for the display name it asked about.
 */
#include "AccessibilityTrust.h"

#include <QtCore/QtGlobal>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace quorvel {

XTestAccessibilityTrust::XTestAccessibilityTrust(QByteArray display)
    : m_display(std::move(display))
{
}

bool XTestAccessibilityTrust::isProcessTrusted() const
{
    const QByteArray display = m_display.isEmpty() ? qgetenv("DISPLAY") : m_display;
    if (display.isEmpty())
        return false;
    if (m_asked && display == m_askedDisplay)
        return m_present;
    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xcb_test_id);
    // The connection owns the reply, so `present` is copied out before the disconnect frees it.
    const bool present = extension && extension->present;
    xcb_disconnect(connection);
    // A failed connection has returned by now and is not remembered, so the next call tries again.
    m_asked = true;
    m_askedDisplay = display;
    m_present = present;
    return present;
}

} // namespace quorvel
