/*
 * Plays a short alert by trying two routes in order and answers which one worked. The sound theme
 * comes first; when it reports a problem, that is logged and the X bell is rung over a connection
 * opened for this one call.
 */
#include "sound/DesktopBeep.h"

#include "sound/SoundThemeContext.h"

#include "support/Logger.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <utility>

namespace quorvel {

namespace {

Logger beepLog()
{
    return Logger(QStringLiteral("DesktopBeep"));
}

} // namespace

DesktopBeep::DesktopBeep(Setup setup)
    : m_setup(std::move(setup))
    , m_sound(std::make_unique<SoundThemeContext>(m_setup.soundDriver))
{
}

DesktopBeep::~DesktopBeep() = default;

BeepRoute DesktopBeep::play()
{
    if (playSoundTheme())
        return BeepRoute::soundTheme;
    if (ringX11Bell())
        return BeepRoute::x11Bell;
    return BeepRoute::none;
}

bool DesktopBeep::playSoundTheme()
{
    const QString problem = m_sound->play(m_setup.eventId, m_setup.volumeDb);
    if (problem.isEmpty())
        return true;
    beepLog().info(u"🔕", problem);
    return false;
}

bool DesktopBeep::ringX11Bell() const
{
    if (m_setup.x11Display.isEmpty())
        return false;
    xcb_connection_t *connection = xcb_connect(m_setup.x11Display.constData(), nullptr);
    // xcb_connect always answers a connection object; an unusable one carries an error.
    const bool connected = xcb_connection_has_error(connection) == 0;
    bool rang = false;
    if (connected) {
        // The checked request waits for the server's answer, so the bell is handled before the
        // disconnect. A percent of 0 rings at the keyboard's base volume.
        xcb_generic_error_t *error = xcb_request_check(connection, xcb_bell_checked(connection, 0));
        rang = error == nullptr;
        free(error);
    }
    xcb_disconnect(connection);
    return rang;
}

} // namespace quorvel
