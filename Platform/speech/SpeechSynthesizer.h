#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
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
    // `refused`: the synthesizer took the message but could not queue it; nothing else follows for it.
    enum class Kind { begun, mark, ended, cancelled, refused };
    Kind kind = Kind::begun;
    std::uint64_t message = 0;
    // The mark's name, for `mark` only.
    QString mark;
};

// How far the synthesizer has answered. `notAnswering`: work sent to it has waited past its bound (a stopped or
// slow service); it turns `ready` once the service answers after all. `unavailable`: it cannot be used (no
// library, the connection refused); a later ask tries again.
enum class SynthesizerAvailability { unasked, checking, ready, notAnswering, unavailable };

// The desktop's speech synthesizer: queues SSML messages in order, names them, reports their start, the marks
// reached and their end, and cancels everything queued at once. Lives on the thread that made it (the user
// interface's); no call waits on the service: its answers come as `changed` and as reports.
class SpeechSynthesizer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Opens the synthesizer and reads its voices, once; after it was unavailable, tries again.
    virtual void ask() = 0;
    virtual SynthesizerAvailability availability() const = 0;
    // The voices as read once the synthesizer answered; none while they are not.
    virtual std::optional<QList<SynthesisVoice>> voices() const = 0;
    // Queues one SSML message behind the ones already queued. An empty voice is the synthesizer's default;
    // rate runs -100…100 with 0 the default pace. None when it is not ready to take one; a message it took may
    // still be `refused` in a report.
    virtual std::optional<std::uint64_t> speak(const QString &ssml, const QString &voice, int rate) = 0;
    // Silences the message being spoken and drops every queued one.
    virtual void cancel() = 0;
    // Called on any thread; an empty function stops the reports.
    virtual void setListener(std::function<void(const SpeechEvent &)> listener) = 0;

Q_SIGNALS:
    // The availability or the voices changed.
    void changed();
};

} // namespace quorvel
