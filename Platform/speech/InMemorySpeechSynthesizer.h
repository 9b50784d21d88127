#pragma once

#include "speech/SpeechSynthesizer.h"

#include <QtCore/QStringList>

namespace quorvel {

// The synthesizer's twin for tests: keeps what it was asked to speak and reports only what the test tells it.
// It answers an ask at once with `installed`, unless `holdsAnswer`: then it stays `checking` until the test sets
// another availability.
class InMemorySpeechSynthesizer final : public SpeechSynthesizer
{
    Q_OBJECT

public:
    struct Message
    {
        std::uint64_t id = 0;
        QString ssml;
        QString voice;
        int rate = 0;
    };

    void ask() override;
    SynthesizerAvailability availability() const override { return m_availability; }
    std::optional<QList<SynthesisVoice>> voices() const override;
    std::optional<std::uint64_t> speak(const QString &ssml, const QString &voice, int rate) override;
    void cancel() override;
    void setListener(std::function<void(const SpeechEvent &)> listener) override { m_listener = std::move(listener); }

    void report(SpeechEvent::Kind kind, std::uint64_t message, const QString &mark = {});
    // Says `changed` when it differs.
    void setAvailability(SynthesizerAvailability availability);

    QList<SynthesisVoice> installed;
    // Every message ever queued, in order; `cancels` counts the cancels, `asks` the asks.
    QList<Message> spoken;
    int cancels = 0;
    int asks = 0;
    bool refuses = false;
    bool holdsAnswer = false;

private:
    std::function<void(const SpeechEvent &)> m_listener;
    std::uint64_t m_next = 1;
    SynthesizerAvailability m_availability = SynthesizerAvailability::unasked;
};

} // namespace quorvel
