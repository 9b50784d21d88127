#include "sound/SoundThemeContext.h"

#include <canberra.h>

#include <utility>

namespace quorvel {

struct SoundThemeContext::Context
{
    ca_context *context = nullptr;

    ~Context()
    {
        if (context)
            ca_context_destroy(context);
    }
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
        int result = ca_context_create(&sound.context);
        if (result == CA_SUCCESS && !m_soundDriver.isEmpty())
            result = ca_context_set_driver(sound.context, m_soundDriver.constData());
        if (result == CA_SUCCESS)
            result = ca_context_change_props(sound.context, CA_PROP_APPLICATION_NAME, "Tuvo Cortivane",
                                             CA_PROP_APPLICATION_ID, "tuvo-cortivane", nullptr);
        if (result == CA_SUCCESS)
            result = ca_context_open(sound.context);
        if (result != CA_SUCCESS) {
            if (sound.context)
                ca_context_destroy(std::exchange(sound.context, nullptr));
            return QStringLiteral("No sound theme player: %1").arg(QString::fromUtf8(ca_strerror(result)));
        }
    }
    const QByteArray volume = volumeDb.isEmpty() ? QByteArrayLiteral("0") : volumeDb;
    const int result = ca_context_play(sound.context, 0, CA_PROP_EVENT_ID, eventId.constData(), CA_PROP_CANBERRA_VOLUME,
                                       volume.constData(), CA_PROP_CANBERRA_CACHE_CONTROL, "permanent", nullptr);
    if (result == CA_SUCCESS)
        return {};
    // A lost server leaves the context unusable: open a fresh one next time.
    if (result != CA_ERROR_NOTFOUND)
        ca_context_destroy(std::exchange(sound.context, nullptr));
    return QStringLiteral("The sound theme's %1 did not play: %2")
        .arg(QString::fromLatin1(eventId), QString::fromUtf8(ca_strerror(result)));
}

} // namespace quorvel
