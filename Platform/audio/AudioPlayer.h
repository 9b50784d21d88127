#pragma once

#include <QtCore/QObject>
#include <QtCore/QUrl>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quorvel {

// One platform player over one address (a file or an http(s) address), as the note player drives it.
// Lives on the thread that created it; its signals arrive there. Speed changes keep the pitch.
class AudioPlayer : public QObject
{
    Q_OBJECT

public:
    enum class Status { unknown, readyToPlay, failed };

    using QObject::QObject;

    // The speed play() starts at.
    virtual void setDefaultRate(float rate) = 0;
    // Changes the speed of a playing player at once.
    virtual void setRate(float rate) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void setMuted(bool muted) = 0;
    // 0 silent … 1 the file's own level.
    virtual void setVolume(float volume) = 0;
    // Looping players start again at the end without a gap and never report reaching it.
    virtual void setLooping(bool looping) = 0;
    // Why the player failed, in words without the address; empty while it has not.
    virtual QString failureText() const = 0;

    // The position in seconds; not finite while unknown.
    virtual double currentTime() const = 0;
    virtual Status status() const = 0;

    // An exact seek. The task ends once the player stands there (or the seek was superseded or failed).
    virtual QCoro::Task<> seek(double seconds) = 0;
    // The length in seconds once the address has been opened; nothing when it cannot be known. The
    // value may be 0 or not finite.
    virtual QCoro::Task<std::optional<double>> loadDuration() = 0;

Q_SIGNALS:
    // About every 0.25 s while playing, and after a seek: the position in seconds (may be not finite).
    void ticked(double seconds);
    void reachedEnd();
    void statusChanged(quorvel::AudioPlayer::Status status);
};

// Builds the platform player for an address.
class AudioPlayerFactory
{
public:
    virtual ~AudioPlayerFactory() = default;
    virtual std::unique_ptr<AudioPlayer> create(const QUrl &url) = 0;
};

} // namespace quorvel
