#pragma once

#include "speech/SpeechSynthesizer.h"

#include <QtCore/QStringList>

namespace quorvel {

// The synthesizer's twin for tests: keeps what it was asked to speak and reports only what the test tells it.
class InMemorySpeechSynthesizer final : public SpeechSynthesizer
{
public:
    struct Message
    {
        std::uint64_t id = 0;
        QString ssml;
        QString voice;
        int rate = 0;
    };

    QList<SynthesisVoice> voices() override { return installed; }
    std::optional<std::uint64_t> speak(const QString &ssml, const QString &voice, int rate) override;
    void cancel() override;
    void setListener(std::function<void(const SpeechEvent &)> listener) override { m_listener = std::move(listener); }

    void report(SpeechEvent::Kind kind, std::uint64_t message, const QString &mark = {});

    QList<SynthesisVoice> installed;
    // Every message ever queued, in order; `cancels` counts the cancels.
    QList<Message> spoken;
    int cancels = 0;
    bool refuses = false;

private:
    std::function<void(const SpeechEvent &)> m_listener;
    std::uint64_t m_next = 1;
};

} // namespace quorvel
