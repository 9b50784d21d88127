/*
 * Sends the units from the requested one to the last as separate messages, then maps the
 * synthesizer's events back to unit indexes and word offsets. Starts pass through begin, which
 * either queues them or keeps one in m_waiting for synthesizerChanged to retry. m_generation ties
 * this together: it goes up when a reading is replaced, paused or stopped, and events or waiting
 * starts with an older number are dropped. That is why it must be raised before speakFrom records
 * it.
 */
#include "SystemSpeechEngine.h"

#include "SpeechMarkup.h"
#include "SystemVoiceChoice.h"
#include "speech/LanguageGuess.h"
#include "speech/SpeechDispatcherSynthesizer.h"
#include "speech/SpeechSynthesizer.h"

#include <QtCore/QLocale>
#include <QtCore/QMetaObject>

#include <algorithm>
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
    // A QObject belongs to the thread that creates it, so the engine must be built on the thread
    // where handle and synthesizerChanged should run.
    QObject *context = m_uiThread.get();
    // The synthesizer reports on its own thread; everything else happens on ours. Posting to the context
    // drops reports that arrive after the engine is gone.
    m_setup.synthesizer->setListener([this, context](const SpeechEvent &event) {
        // The event is captured by value because the reference may be gone by the time the posted
        // call runs.
        QMetaObject::invokeMethod(context, [this, event] { handle(event); });
    });
    QObject::connect(m_setup.synthesizer.get(), &SpeechSynthesizer::changed, context, [this] { synthesizerChanged(); });
}

SystemSpeechEngine::~SystemSpeechEngine()
{
    if (m_setup.synthesizer) {
        // The synthesizer is shared and can outlive the engine, so the listener goes first and
        // reports caused by the cancel no longer reach it.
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
    // A given code wins. Otherwise the guess is made once over all units joined, so the whole
    // reading uses one language.
    if (languageCode)
        m_languageCode = languageCode;
    else
        m_languageCode = m_setup.guessLanguage ? m_setup.guessLanguage(units.join(u' ')) : std::nullopt;
}

void SystemSpeechEngine::play(int from, double speed)
{
    if (from < 0 || from >= m_units.size())
        return;
    // Makes the messages cancelled below stale, so their late events can't move the new reading's
    // index.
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
    // The rate is sent with each message, so a new speed means sending them again. This goes
    // through play and restarts the unit from its beginning, not from the last word.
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
    // Paused after mark 42, the unit is sent again from grapheme 42; without a pause it starts at
    // 0.
    const int from = m_paused ? m_lastMark : 0;
    m_paused = false;
    ++m_generation;
    speakFrom(m_index, from);
}

// Restarts the current unit and would also end a pause. SpeechReader calls it only while reading
// and gives a speed changed during a pause to resume.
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
    begin(Start{.generation = m_generation,
                .sample = text,
                .sampleVoice = voiceIdentifier,
                .sampleRate = systemSpeechRate(speed)},
          true);
}

void SystemSpeechEngine::speakFrom(int index, int fromGrapheme)
{
    m_sent.clear();
    // Set before any mark arrives, so a pause before the first word resumes from the same place.
    m_lastMark = fromGrapheme;
    begin(Start{.generation = m_generation, .index = index, .fromGrapheme = fromGrapheme}, true);
}

void SystemSpeechEngine::begin(Start start, bool asking)
{
    // Start is taken by value because synthesizerChanged passes the contents of m_waiting, which
    // this clears.
    m_waiting.reset();
    SpeechSynthesizer &synthesizer = *m_setup.synthesizer;
    // A new start asks (again after a failure); one that waited takes the answer it got.
    if (asking)
        synthesizer.ask();
    switch (synthesizer.availability()) {
    case SynthesizerAvailability::ready:
        queue(start, synthesizer.voices().value_or(QList<SynthesisVoice>()));
        return;
    case SynthesizerAvailability::unasked:
    case SynthesizerAvailability::checking:
        m_waiting = std::move(start);
        return;
    case SynthesizerAvailability::notAnswering:
        ++m_generation;
        fail(notAnsweringMessage);
        return;
    case SynthesizerAvailability::unavailable:
        ++m_generation;
        fail();
        return;
    }
}

void SystemSpeechEngine::queue(const Start &start, const QList<SynthesisVoice> &voices)
{
    if (start.sample) {
        QString voice;
        // A chosen voice that isn't installed leaves the name empty.
        for (const SynthesisVoice &installed : voices) {
            if (!start.sampleVoice.isEmpty() && installed.name == start.sampleVoice)
                voice = installed.name;
        }
        // The message isn't recorded in m_sent, so handle ignores its events and the sample moves
        // no progress.
        m_setup.synthesizer->speak(plainSpeech(*start.sample), voice, start.sampleRate);
        return;
    }
    const QString identifier = m_setup.voiceProvider ? m_setup.voiceProvider() : QString();
    const QStringList preferred = m_setup.preferredLanguages ? m_setup.preferredLanguages() : QStringList();
    const auto voice = chooseSystemVoice(voices, identifier, m_languageCode, preferred);
    const QString voiceName = voice ? voice->name : QString();
    const int rate = systemSpeechRate(m_speed);
    // Starting at index 2 of 5 units sends 2, 3 and 4. Only the first may begin partway; the
    // others start at grapheme 0.
    for (int unit = start.index; unit < m_units.size(); ++unit) {
        const MarkedSpeech marked = markedSpeech(m_units.at(unit), unit == start.index ? start.fromGrapheme : 0);
        const auto id = m_setup.synthesizer->speak(marked.ssml, voiceName, rate);
        // One message not taken ends the whole attempt, and those already queued are cancelled so
        // that the reading doesn't break off partway.
        if (!id) {
            m_setup.synthesizer->cancel();
            ++m_generation;
            fail();
            return;
        }
        // Events from the synthesizer's thread are posted to this one, so handle runs after this
        // loop and finds the entry even if speech starts at once.
        m_sent.insert(*id, Sent{unit, m_generation, marked.graphemes});
    }
}

void SystemSpeechEngine::synthesizerChanged()
{
    if (m_saidNotAnswering && m_setup.synthesizer->availability() == SynthesizerAvailability::ready) {
        m_saidNotAnswering = false;
        if (onFailureGone)
            onFailureGone(notAnsweringMessage);
    }
    if (m_waiting) {
        // A start waiting with generation 7 is dropped once a stop or a pause has raised the
        // number to 8.
        if (m_waiting->generation == m_generation)
            begin(*m_waiting, false);
        else
            m_waiting.reset();
        return;
    }
    if (m_setup.synthesizer->availability() != SynthesizerAvailability::notAnswering)
        return;
    // A reading whose messages the service has stopped taking ends in words, not in silence.
    const bool reading = std::any_of(m_sent.cbegin(), m_sent.cend(),
                                     [this](const Sent &sent) { return sent.generation == m_generation; });
    if (!reading)
        return;
    m_setup.synthesizer->cancel();
    ++m_generation;
    m_sent.clear();
    fail(notAnsweringMessage);
}

void SystemSpeechEngine::handle(const SpeechEvent &event)
{
    const auto found = m_sent.constFind(event.message);
    if (found == m_sent.constEnd() || found->generation != m_generation)
        return;
    // Copied because the cases below clear m_sent, and a callback that starts another reading does
    // too, which would invalidate the iterator.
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
        // Mark names are the grapheme offsets written by markedSpeech: mark 42 in a unit of 120
        // gives 0.35.
        if (onUnitProgress)
            onUnitProgress(double(offset) / double(std::max(sent.graphemes, 1)));
        break;
    }
    case SpeechEvent::Kind::ended:
        // Only the last unit's end finishes the reading; after an earlier one, the next message's
        // begun event moves the index. The entries are cleared before the callbacks, so a reading
        // started from onFinish keeps its own.
        if (sent.index + 1 == m_units.size()) {
            // Nothing of this reading is out any more.
            m_sent.clear();
            if (onUnitProgress)
                onUnitProgress(1.0);
            if (onFinish)
                onFinish();
        }
        break;
    case SpeechEvent::Kind::cancelled:
        break;
    case SpeechEvent::Kind::refused:
        // A refused message ends the whole reading; the unit isn't skipped.
        m_setup.synthesizer->cancel();
        ++m_generation;
        m_sent.clear();
        fail();
        break;
    }
}

void SystemSpeechEngine::fail(const QString &message)
{
    // Remembered so that synthesizerChanged can withdraw this message once the synthesizer is
    // ready; the missing-voice message is never withdrawn.
    if (message == notAnsweringMessage)
        m_saidNotAnswering = true;
    if (onFailure)
        onFailure(message);
}

} // namespace quorvel
