#include "speech/SpeechDispatcherSynthesizer.h"

#include "speech/SpeechdLibrary.h"

#include <QtCore/QLoggingCategory>

#include <cstdlib>
#include <mutex>
#include <optional>

namespace quorvel {

namespace {

Q_LOGGING_CATEGORY(speechDispatcherLog, "quorvel.speech")

// libspeechd's callbacks carry no context: the one listener lives here.
std::mutex speechDispatcherListenerMutex;
std::function<void(const SpeechEvent &)> speechDispatcherListener;

void speechDispatcherDeliver(const SpeechEvent &event)
{
    // Under the lock, so clearing the listener waits for a report in flight.
    std::lock_guard lock(speechDispatcherListenerMutex);
    if (speechDispatcherListener)
        speechDispatcherListener(event);
}

void speechDispatcherOnState(size_t message, size_t, SPDNotificationType state)
{
    SpeechEvent event;
    event.message = message;
    switch (state) {
    case SPD_EVENT_BEGIN: event.kind = SpeechEvent::Kind::begun; break;
    case SPD_EVENT_END: event.kind = SpeechEvent::Kind::ended; break;
    case SPD_EVENT_CANCEL: event.kind = SpeechEvent::Kind::cancelled; break;
    default: return;
    }
    speechDispatcherDeliver(event);
}

void speechDispatcherOnMark(size_t message, size_t, SPDNotificationType, char *mark)
{
    speechDispatcherDeliver(SpeechEvent{SpeechEvent::Kind::mark, message, QString::fromUtf8(mark ? mark : "")});
}

} // namespace

struct SpeechDispatcherSynthesizer::Connection
{
    explicit Connection(const speechd::Functions &functions)
        : lib(functions)
    {
    }

    // libspeechd, opened before the connection was made.
    const speechd::Functions &lib;
    SPDConnection *spd = nullptr;
    std::mutex mutex;
    // The output module's voices, listed once: the dispatcher loads them when it starts, and listing
    // espeak-ng's 13,000 takes about a second and a half, which every play and resume waited for.
    std::optional<QList<SynthesisVoice>> voices;
};

std::shared_ptr<SpeechDispatcherSynthesizer> SpeechDispatcherSynthesizer::shared()
{
    static std::mutex openMutex;
    static std::weak_ptr<SpeechDispatcherSynthesizer> current;
    std::lock_guard lock(openMutex);
    if (auto existing = current.lock())
        return existing;
    const OpenedFunctions<speechd::Functions> &library = speechd::opened();
    if (!library.whole()) {
        qCWarning(speechDispatcherLog) << "speech-dispatcher unavailable: libspeechd can't be used:" << library.problem;
        return nullptr;
    }
    const speechd::Functions &lib = library.functions;
    char *error = nullptr;
    SPDConnection *spd = lib.spd_open2("quorvel", "read-aloud", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
    if (!spd) {
        qCWarning(speechDispatcherLog) << "speech-dispatcher unavailable:" << (error ? error : "no reason given");
        std::free(error);
        return nullptr;
    }
    spd->callback_begin = speechDispatcherOnState;
    spd->callback_end = speechDispatcherOnState;
    spd->callback_cancel = speechDispatcherOnState;
    spd->callback_im = speechDispatcherOnMark;
    lib.spd_set_notification_on(spd, SPD_BEGIN);
    lib.spd_set_notification_on(spd, SPD_END);
    lib.spd_set_notification_on(spd, SPD_CANCEL);
    lib.spd_set_notification_on(spd, SPD_INDEX_MARKS);
    lib.spd_set_data_mode(spd, SPD_DATA_SSML);
    auto connection = std::make_unique<Connection>(lib);
    connection->spd = spd;
    std::shared_ptr<SpeechDispatcherSynthesizer> made(new SpeechDispatcherSynthesizer(std::move(connection)));
    current = made;
    return made;
}

SpeechDispatcherSynthesizer::SpeechDispatcherSynthesizer(std::unique_ptr<Connection> connection)
    : m_connection(std::move(connection))
{
}

SpeechDispatcherSynthesizer::~SpeechDispatcherSynthesizer()
{
    setListener({});
    m_connection->lib.spd_cancel(m_connection->spd);
    m_connection->lib.spd_close(m_connection->spd);
}

QList<SynthesisVoice> SpeechDispatcherSynthesizer::voices()
{
    std::lock_guard lock(m_connection->mutex);
    if (m_connection->voices)
        return *m_connection->voices;
    QList<SynthesisVoice> result;
    SPDVoice **list = m_connection->lib.spd_list_synthesis_voices(m_connection->spd);
    // A failed listing is asked again next time.
    if (!list)
        return result;
    for (SPDVoice **voice = list; *voice; ++voice) {
        result.append(SynthesisVoice{QString::fromUtf8((*voice)->name), QString::fromUtf8((*voice)->language),
                                     QString::fromUtf8((*voice)->variant)});
    }
    m_connection->lib.free_spd_voices(list);
    m_connection->voices = result;
    return result;
}

std::optional<std::uint64_t> SpeechDispatcherSynthesizer::speak(const QString &ssml, const QString &voice, int rate)
{
    std::lock_guard lock(m_connection->mutex);
    const speechd::Functions &lib = m_connection->lib;
    SPDConnection *spd = m_connection->spd;
    if (voice.isEmpty())
        lib.spd_set_voice_type(spd, SPD_MALE1);
    else
        lib.spd_set_synthesis_voice(spd, voice.toUtf8().constData());
    lib.spd_set_voice_rate(spd, rate);
    // MESSAGE queues behind the earlier units; TEXT would cancel them.
    const int id = lib.spd_say(spd, SPD_MESSAGE, ssml.toUtf8().constData());
    if (id < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(id);
}

void SpeechDispatcherSynthesizer::cancel()
{
    std::lock_guard lock(m_connection->mutex);
    m_connection->lib.spd_cancel(m_connection->spd);
}

void SpeechDispatcherSynthesizer::setListener(std::function<void(const SpeechEvent &)> listener)
{
    std::lock_guard lock(speechDispatcherListenerMutex);
    speechDispatcherListener = std::move(listener);
}

} // namespace quorvel
