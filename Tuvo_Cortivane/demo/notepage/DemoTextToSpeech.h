#pragma once

#include "ai/TextToSpeechProviding.h"

#include <QtCore/QStringList>

#include <chrono>
#include <exception>

namespace quorvel {

class Clock;

// Speech for the note page demonstrations: remembers each text, pauses `delay`, then answers the 8 bytes
// "ID3 demo" or throws `failure`. UI-thread only.
class DemoTextToSpeech final : public TextToSpeechProviding
{
public:
    explicit DemoTextToSpeech(Clock &clock);

    QCoro::Task<QByteArray> synthesize(QString text, QString voiceID) override;

    std::chrono::nanoseconds delay{400'000'000};
    std::exception_ptr failure;
    QStringList texts;

private:
    Clock &m_clock;
};

} // namespace quorvel
