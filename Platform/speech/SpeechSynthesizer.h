#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace quorvel {

// A voice the desktop's synthesizer offers; `name` is what a message asks for.
struct SynthesisVoice
{
    QString name;
    QString language;
    QString variant;
    bool operator==(const SynthesisVoice &) const = default;
};

// What the synthesizer tells about a message it was given.
struct SpeechEvent
{
    enum class Kind { begun, mark, ended, cancelled };
    Kind kind = Kind::begun;
    std::uint64_t message = 0;
    // The mark's name, for `mark` only.
    QString mark;
};

// The desktop's speech synthesizer: queues SSML messages in order, names them, reports their start, the marks
// reached and their end, and cancels everything queued at once.
class SpeechSynthesizer
{
public:
    virtual ~SpeechSynthesizer() = default;

    virtual QList<SynthesisVoice> voices() = 0;
    // Queues one SSML message behind the ones already queued. An empty voice is the synthesizer's default;
    // rate runs -100…100 with 0 the default pace. None when the synthesizer refused it.
    virtual std::optional<std::uint64_t> speak(const QString &ssml, const QString &voice, int rate) = 0;
    // Silences the message being spoken and drops every queued one.
    virtual void cancel() = 0;
    // Called on any thread; an empty function stops the reports.
    virtual void setListener(std::function<void(const SpeechEvent &)> listener) = 0;
};

} // namespace quorvel
