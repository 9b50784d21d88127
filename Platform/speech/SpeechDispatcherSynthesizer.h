#pragma once

#include "speech/SpeechSynthesizer.h"

#include <memory>

namespace quorvel {

// speech-dispatcher through libspeechd, one connection for the process. Its reports come on libspeechd's
// own thread.
class SpeechDispatcherSynthesizer final : public SpeechSynthesizer
{
public:
    // The shared connection (at the address SPEECHD_ADDRESS names, else the user's default, started when
    // needed); none when libspeechd is missing or speech-dispatcher cannot be reached.
    static std::shared_ptr<SpeechDispatcherSynthesizer> shared();
    ~SpeechDispatcherSynthesizer() override;

    QList<SynthesisVoice> voices() override;
    std::optional<std::uint64_t> speak(const QString &ssml, const QString &voice, int rate) override;
    void cancel() override;
    void setListener(std::function<void(const SpeechEvent &)> listener) override;

    struct Connection;

private:
    explicit SpeechDispatcherSynthesizer(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> m_connection;
};

} // namespace quorvel
