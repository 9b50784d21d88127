#pragma once

#include "speech/SpeechSynthesizer.h"
#include "support/Clock.h"

#include <memory>

namespace quorvel {

struct SpeechDispatcherWorker;

// speech-dispatcher through libspeechd. Every libspeechd call (opening, the voice list, speaking, cancelling,
// closing) runs in order on one worker thread of its own, which may wait on the service as long as it takes: a
// stopped or slow speech-dispatcher holds that thread, never the caller's. One connection, opened on the first
// ask (at the address SPEECHD_ADDRESS names, else the user's default, started when needed) and kept; its voices
// are read once after it opens. Work sent to the worker that has had no answer for `answerBound` makes the
// synthesizer `notAnswering` until the worker moves again. Its reports come on libspeechd's thread or the worker.
class SpeechDispatcherSynthesizer final : public SpeechSynthesizer
{
    Q_OBJECT

public:
    struct Setup
    {
        Clock *clock = nullptr;
        Clock::Duration answerBound = std::chrono::seconds(5);
        // How long its end waits for an open connection to cancel and close; a worker still held then is left.
        Clock::Duration closeBound = std::chrono::seconds(1);
    };

    // The process's one synthesizer, on the real clock; made on first use (on the user-interface thread) and
    // kept until the process ends.
    static std::shared_ptr<SpeechDispatcherSynthesizer> shared();
    explicit SpeechDispatcherSynthesizer(Setup setup, QObject *parent = nullptr);
    ~SpeechDispatcherSynthesizer() override;

    void ask() override;
    SynthesizerAvailability availability() const override;
    std::optional<QList<SynthesisVoice>> voices() const override { return m_voices; }
    std::optional<std::uint64_t> speak(const QString &ssml, const QString &voice, int rate) override;
    void cancel() override;
    void setListener(std::function<void(const SpeechEvent &)> listener) override;

private:
    friend struct SpeechDispatcherWorker;
    enum class Opening { unasked, opening, open, failed };
    // What a job hands back, run on this object's thread.
    using Answer = std::function<void(SpeechDispatcherSynthesizer &)>;
    using Job = std::function<Answer(SpeechDispatcherWorker &)>;

    // Hands a job to the worker and watches for its answer.
    void send(Job job);
    // A job ended on the worker: the service answered.
    void finished(const Answer &answer);
    void opened(bool open);
    void listVoices();
    void listed(std::optional<QList<SynthesisVoice>> voices);
    void armAnswerWatch();

    Setup m_setup;
    std::shared_ptr<SpeechDispatcherWorker> m_worker;
    Opening m_opening = Opening::unasked;
    bool m_listing = false;
    bool m_stalled = false;
    bool m_voicesChanged = false;
    std::optional<QList<SynthesisVoice>> m_voices;
    std::uint64_t m_nextMessage = 1;
    // Jobs sent and not yet answered.
    int m_outstanding = 0;
    std::unique_ptr<ClockTimer> m_answerWatch;
};

} // namespace quorvel
