#include "speech/InMemorySpeechSynthesizer.h"

namespace quorvel {

std::optional<std::uint64_t> InMemorySpeechSynthesizer::speak(const QString &ssml, const QString &voice, int rate)
{
    if (refuses)
        return std::nullopt;
    spoken.append(Message{m_next, ssml, voice, rate});
    return m_next++;
}

void InMemorySpeechSynthesizer::cancel()
{
    ++cancels;
}

void InMemorySpeechSynthesizer::report(SpeechEvent::Kind kind, std::uint64_t message, const QString &mark)
{
    if (m_listener)
        m_listener(SpeechEvent{kind, message, mark});
}

} // namespace quorvel
