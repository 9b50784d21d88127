#pragma once

#include "ai/OpenAIChatProviding.h"

#include <chrono>
#include <exception>

namespace quorvel {

class Clock;

// The AI's writing for the note page demonstrations: numbered fixed texts after `delay`. Each request is
// counted before its pause, so a failed e-mail draft still uses up its number. UI-thread only.
class DemoOpenAIChat final : public OpenAIChatProviding
{
public:
    explicit DemoOpenAIChat(Clock &clock);

    QCoro::Task<QString> generateLinkedInPost(QString summary, QString rawContent) override;
    QCoro::Task<QString> generateEmailDraft(QString summary, QString rawContent) override;
    QCoro::Task<QString> translateSummary(QString text, QString language) override;

    std::chrono::nanoseconds delay{400'000'000};
    // Set: every e-mail draft request throws it (after its pause).
    std::exception_ptr emailFailure;
    int linkedInCalls = 0;
    int emailCalls = 0;
    int translateCalls = 0;

private:
    Clock &m_clock;
};

} // namespace quorvel
