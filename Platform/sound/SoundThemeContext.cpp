/*
 * Plays sound theme events through a libcanberra context that is created lazily and reused.
 * Context pairs the function table with the live handle; play() fills both when the handle is
 * null, then sends the event. Problems come back as text, and an empty string means the event was
 * accepted.
 */
#include "sound/SoundThemeContext.h"

#include "sound/CanberraLibrary.h"

#include <utility>

namespace quorvel {

struct SoundThemeContext::Context
{
    // Set with the context: libcanberra was opened.
    const canberra::Functions *ca = nullptr;
    ca_context *context = nullptr;

    // Nulling the handle makes a second close do nothing and tells the next play() to open again.
    void close()
    {
        if (context)
            ca->ca_context_destroy(std::exchange(context, nullptr));
    }

    ~Context() { close(); }
};

SoundThemeContext::SoundThemeContext(QByteArray soundDriver)
    : m_soundDriver(std::move(soundDriver))
    , m_context(std::make_unique<Context>())
{
}

SoundThemeContext::~SoundThemeContext() = default;

QString SoundThemeContext::play(const QByteArray &eventId, const QByteArray &volumeDb)
{
    Context &sound = *m_context;
    if (!sound.context) {
        const OpenedFunctions<canberra::Functions> &library = canberra::opened();
        sound.ca = library.whole();
        if (!sound.ca)
            return QStringLiteral("No sound theme player: libcanberra can't be used (%1)").arg(library.problem);
        const canberra::Functions &ca = *sound.ca;
        int result = ca.ca_context_create(&sound.context);
        // Each step runs only if the one before succeeded, so result holds the first error. The
        // driver and the properties are set before the context is opened with them.
        if (result == CA_SUCCESS && !m_soundDriver.isEmpty())
            result = ca.ca_context_set_driver(sound.context, m_soundDriver.constData());
        if (result == CA_SUCCESS)
            result = ca.ca_context_change_props(sound.context, CA_PROP_APPLICATION_NAME, "Tuvo Cortivane",
                                                CA_PROP_APPLICATION_ID, "tuvo-cortivane", nullptr);
        if (result == CA_SUCCESS)
            result = ca.ca_context_open(sound.context);
        if (result != CA_SUCCESS) {
            sound.close();
            return QStringLiteral("No sound theme player: %1").arg(QString::fromUtf8(ca.ca_strerror(result)));
        }
    }
    const canberra::Functions &ca = *sound.ca;
    const QByteArray volume = volumeDb.isEmpty() ? QByteArrayLiteral("0") : volumeDb;
    // The properties are name and value pairs ended by nullptr. The call does not wait for the
    // sound to finish. A theme without the event gives CA_ERROR_NOTFOUND, which keeps the context
    // open.
    const int result = ca.ca_context_play(sound.context, 0, CA_PROP_EVENT_ID, eventId.constData(),
                                          CA_PROP_CANBERRA_VOLUME, volume.constData(), CA_PROP_CANBERRA_CACHE_CONTROL,
                                          "permanent", nullptr);
    if (result == CA_SUCCESS)
        return {};
    // A lost server leaves the context unusable: open a fresh one next time.
    if (result != CA_ERROR_NOTFOUND)
        sound.close();
    // The function table outlives close(), so the error text can still be read here.
    return QStringLiteral("The sound theme's %1 did not play: %2")
        .arg(QString::fromLatin1(eventId), QString::fromUtf8(ca.ca_strerror(result)));
}

} // namespace quorvel
