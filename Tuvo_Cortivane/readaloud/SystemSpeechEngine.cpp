#include "SystemSpeechEngine.h"

#include "SpeechMarkup.h"
#include "SystemVoiceChoice.h"
#include "speech/LanguageGuess.h"
#include "speech/SpeechDispatcherSynthesizer.h"
#include "speech/SpeechSynthesizer.h"

#include <QtCore/QLocale>
#include <QtCore/QMetaObject>

#include <cmath>

namespace quorvel {

SystemSpeechEngine::SystemSpeechEngine()
    : SystemSpeechEngine(Setup{})
{
}

SystemSpeechEngine::SystemSpeechEngine(Setup setup)
    : m_setup(std::move(setup))
    , m_uiThread(std::make_unique<QObject>())
{
    if (!m_setup.synthesizer)
        return;
    QObject *context = m_uiThread.get();
    // The synthesizer reports on its own thread; everything else happens on ours. Posting to the context
    // drops reports that arrive after the engine is gone.
    m_setup.synthesizer->setListener([this, context](const SpeechEvent &event) {
        QMetaObject::invokeMethod(context, [this, event] { handle(event); });
    });
}

SystemSpeechEngine::~SystemSpeechEngine()
{
    if (m_setup.synthesizer) {
        m_setup.synthesizer->setListener({});
        m_setup.synthesizer->cancel();
    }
}

SystemSpeechEngine::Setup SystemSpeechEngine::appSetup(std::function<QString()> voiceProvider)
{
    return Setup{
        .synthesizer = SpeechDispatcherSynthesizer::shared(),
        .voiceProvider = std::move(voiceProvider),
        .preferredLanguages = [] { return QLocale::system().uiLanguages(); },
        .guessLanguage = [](const QString &text) { return quorvel::guessLanguage(text); },
    };
}

void SystemSpeechEngine::prepare(const QStringList &units, std::optional<QString> languageCode)
{
    ++m_generation;
    m_paused = false;
    if (m_setup.synthesizer)
        m_setup.synthesizer->cancel();
    m_units = units;
    if (languageCode)
        m_languageCode = languageCode;
    else
        m_languageCode = m_setup.guessLanguage ? m_setup.guessLanguage(units.join(u' ')) : std::nullopt;
}

void SystemSpeechEngine::play(int from, double speed)
{
    if (from < 0 || from >= m_units.size())
        return;
    ++m_generation;
    m_paused = false;
    if (!m_setup.synthesizer) {
        fail();
        return;
    }
    m_setup.synthesizer->cancel();
    m_index = from;
    m_speed = speed;
    speakFrom(from, 0);
}

void SystemSpeechEngine::pause()
{
    if (m_paused || !m_setup.synthesizer)
        return;
    // Whatever the cancelled messages still report belongs to the old generation.
    ++m_generation;
    m_paused = true;
    m_setup.synthesizer->cancel();
}

void SystemSpeechEngine::resume(double speed)
{
    if (std::abs(speed - m_speed) > 0.01) {
        m_speed = speed;
        play(m_index, speed);
        return;
    }
    if (m_index < 0 || m_index >= m_units.size())
        return;
    if (!m_setup.synthesizer) {
        fail();
        return;
    }
    const int from = m_paused ? m_lastMark : 0;
    m_paused = false;
    ++m_generation;
    speakFrom(m_index, from);
}

void SystemSpeechEngine::setSpeed(double speed)
{
    if (std::abs(speed - m_speed) <= 0.01)
        return;
    m_speed = speed;
    play(m_index, speed);
}

void SystemSpeechEngine::stop()
{
    ++m_generation;
    m_paused = false;
    if (m_setup.synthesizer)
        m_setup.synthesizer->cancel();
}

void SystemSpeechEngine::speakSample(const QString &text, const QString &voiceIdentifier, double speed)
{
    ++m_generation;
    m_paused = false;
    if (!m_setup.synthesizer) {
        fail();
        return;
    }
    m_setup.synthesizer->cancel();
    QString voice;
    if (!voiceIdentifier.isEmpty()) {
        for (const SynthesisVoice &installed : m_setup.synthesizer->voices()) {
            if (installed.name == voiceIdentifier)
                voice = installed.name;
        }
    }
    m_setup.synthesizer->speak(plainSpeech(text), voice, systemSpeechRate(speed));
}

void SystemSpeechEngine::speakFrom(int index, int fromGrapheme)
{
    const QString identifier = m_setup.voiceProvider ? m_setup.voiceProvider() : QString();
    const QStringList preferred = m_setup.preferredLanguages ? m_setup.preferredLanguages() : QStringList();
    const auto voice = chooseSystemVoice(m_setup.synthesizer->voices(), identifier, m_languageCode, preferred);
    const QString voiceName = voice ? voice->name : QString();
    const int rate = systemSpeechRate(m_speed);
    m_sent.clear();
    m_lastMark = fromGrapheme;
    for (int unit = index; unit < m_units.size(); ++unit) {
        const MarkedSpeech marked = markedSpeech(m_units.at(unit), unit == index ? fromGrapheme : 0);
        const auto id = m_setup.synthesizer->speak(marked.ssml, voiceName, rate);
        if (!id) {
            m_setup.synthesizer->cancel();
            ++m_generation;
            fail();
            return;
        }
        m_sent.insert(*id, Sent{unit, m_generation, marked.graphemes});
    }
}

void SystemSpeechEngine::handle(const SpeechEvent &event)
{
    const auto found = m_sent.constFind(event.message);
    if (found == m_sent.constEnd() || found->generation != m_generation)
        return;
    const Sent sent = *found;
    switch (event.kind) {
    case SpeechEvent::Kind::begun:
        // A resumed unit begins again at the kept word, not at its start.
        if (sent.index != m_index)
            m_lastMark = 0;
        m_index = sent.index;
        if (onUnitChange)
            onUnitChange(sent.index);
        break;
    case SpeechEvent::Kind::mark: {
        bool ok = false;
        const int offset = event.mark.toInt(&ok);
        if (!ok)
            return;
        m_lastMark = offset;
        if (onUnitProgress)
            onUnitProgress(double(offset) / double(std::max(sent.graphemes, 1)));
        break;
    }
    case SpeechEvent::Kind::ended:
        if (sent.index + 1 == m_units.size()) {
            if (onUnitProgress)
                onUnitProgress(1.0);
            if (onFinish)
                onFinish();
        }
        break;
    case SpeechEvent::Kind::cancelled:
        break;
    }
}

void SystemSpeechEngine::fail()
{
    if (onFailure)
        onFailure(missingMessage);
}

} // namespace quorvel
