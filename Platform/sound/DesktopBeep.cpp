#include "sound/DesktopBeep.h"

#include "support/Logger.h"

#include <canberra.h>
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

// One libcanberra context, opened on the first beep and kept while it works: the sound server caches the
// theme's sample, so later beeps are quick.
struct DesktopBeep::SoundContext
{
    ca_context *context = nullptr;

    ~SoundContext()
    {
        if (context)
            ca_context_destroy(context);
    }
};

DesktopBeep::DesktopBeep(Setup setup)
    : m_setup(std::move(setup))
    , m_sound(std::make_unique<SoundContext>())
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
    SoundContext &sound = *m_sound;
    if (!sound.context) {
        int result = ca_context_create(&sound.context);
        if (result == CA_SUCCESS && !m_setup.soundDriver.isEmpty())
            result = ca_context_set_driver(sound.context, m_setup.soundDriver.constData());
        if (result == CA_SUCCESS)
            result = ca_context_change_props(sound.context, CA_PROP_APPLICATION_NAME, "Tuvo Cortivane",
                                             CA_PROP_APPLICATION_ID, "tuvo-cortivane", nullptr);
        if (result == CA_SUCCESS)
            result = ca_context_open(sound.context);
        if (result != CA_SUCCESS) {
            // No sound server or backend now; the next beep tries again (the server may come back).
            beepLog().info(u"🔕", QStringLiteral("No sound theme player: %1").arg(QString::fromUtf8(ca_strerror(result))));
            if (sound.context)
                ca_context_destroy(std::exchange(sound.context, nullptr));
            return false;
        }
    }
    const QByteArray volume = m_setup.volumeDb.isEmpty() ? QByteArrayLiteral("0") : m_setup.volumeDb;
    const int result = ca_context_play(sound.context, 0, CA_PROP_EVENT_ID, m_setup.eventId.constData(),
                                       CA_PROP_CANBERRA_VOLUME, volume.constData(), CA_PROP_CANBERRA_CACHE_CONTROL,
                                       "permanent", nullptr);
    if (result != CA_SUCCESS) {
        beepLog().info(u"🔕", QStringLiteral("The sound theme's bell did not play: %1").arg(QString::fromUtf8(ca_strerror(result))));
        // A lost server leaves the context unusable: open a fresh one next time.
        if (result != CA_ERROR_NOTFOUND)
            ca_context_destroy(std::exchange(sound.context, nullptr));
        return false;
    }
    return true;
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
        xcb_generic_error_t *error = xcb_request_check(connection, xcb_bell_checked(connection, 0));
        rang = error == nullptr;
        free(error);
    }
    xcb_disconnect(connection);
    return rang;
}

} // namespace quorvel
