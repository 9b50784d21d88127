/*
 * Stands in for a speech service by recording calls and changing state only on request. An ask
 * moves the availability on, speak() records messages once it is ready, and report() passes events
 * straight to the listener.
 */
#include "speech/InMemorySpeechSynthesizer.h"

namespace quorvel {

void InMemorySpeechSynthesizer::ask()
{
    ++asks;
    if (m_availability == SynthesizerAvailability::ready || m_availability == SynthesizerAvailability::checking
        || m_availability == SynthesizerAvailability::notAnswering)
        return;
    // Reached from the remaining states, so a repeated ask can recover after a failure.
    setAvailability(holdsAnswer ? SynthesizerAvailability::checking : SynthesizerAvailability::ready);
}

std::optional<QList<SynthesisVoice>> InMemorySpeechSynthesizer::voices() const
{
    if (m_availability != SynthesizerAvailability::ready)
        return std::nullopt;
    return installed;
}

std::optional<std::uint64_t> InMemorySpeechSynthesizer::speak(const QString &ssml, const QString &voice, int rate)
{
    // A refused message uses up no number: the first accepted one gets 1, the next 2.
    if (refuses || m_availability != SynthesizerAvailability::ready)
        return std::nullopt;
    spoken.append(Message{m_next, ssml, voice, rate});
    return m_next++;
}

// Only counts; a test that wants a cancelled event sends it through report().
void InMemorySpeechSynthesizer::cancel()
{
    ++cancels;
}

void InMemorySpeechSynthesizer::report(SpeechEvent::Kind kind, std::uint64_t message, const QString &mark)
{
    if (m_listener)
        m_listener(SpeechEvent{kind, message, mark});
}

void InMemorySpeechSynthesizer::setAvailability(SynthesizerAvailability availability)
{
    if (availability == m_availability)
        return;
    m_availability = availability;
    Q_EMIT changed();
}

} // namespace quorvel
