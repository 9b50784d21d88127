#pragma once

#include "support/QuorvelError.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

enum class AudioErrorKind {
    serverUnavailable, // no sound server answers
    sourceUnavailable, // the microphone source cannot be opened
    encoderFailed,     // the AAC encoder or the file writer failed
    fileFailed,        // the file cannot be created or written
};

class AudioError : public KindedError<AudioErrorKind>
{
public:
    using KindedError::KindedError;
};

// How the recorder encodes: AAC in an MPEG-4 (".m4a") container.
struct AudioRecorderSettings
{
    int sampleRate = 44100;
    int channels = 1;
    int bitRate = 128000;
    // A full disk keeps the whole recording in memory to the end (short recordings sent on from memory).
    bool holdRefusedAudio = false;
};

// One recording into one file, started by record(). Methods may be called from any one thread at a
// time; capture and encoding run on the implementation's own thread.
class AudioRecorder
{
public:
    using EncodeErrorHandler = std::function<void(std::optional<QString> description)>;

    virtual ~AudioRecorder() = default;

    // Begins (or, after the capture stopped delivering, re-begins) capturing; false when it cannot.
    virtual bool record() = 0;
    // Ends the capture and finishes the file. May block while the file is finished.
    virtual void stop() = 0;
    virtual bool isRecording() const = 0;
    // Seconds of audio captured into the file so far.
    virtual double currentTime() const = 0;
    // Takes a new meter reading from what arrived since the last one.
    virtual void updateMeters() = 0;
    // Average power of the last meter reading in dB full scale (-160 for no signal).
    virtual float averagePower(int channel) const = 0;
    // The last record() found no sound server at all (stopped or crashed, not back yet).
    virtual bool soundServerGone() const { return false; }
    // The disk has refused some of this recording's audio (full, or past a file-size limit).
    virtual bool diskRefusedAudio() const { return false; }
    // After stop(), when the disk refused audio and the settings asked to hold it: the whole recording's
    // bytes, which the file lacks. Empty otherwise; handed over once.
    virtual QByteArray takeRecordingHeldInMemory() { return {}; }

    // Called on the capture thread when encoding or writing fails; the recording goes on.
    void setEncodeErrorHandler(EncodeErrorHandler handler) { m_encodeErrorHandler = std::move(handler); }

protected:
    void reportEncodeError(std::optional<QString> description) const
    {
        if (m_encodeErrorHandler)
            m_encodeErrorHandler(std::move(description));
    }

private:
    EncodeErrorHandler m_encodeErrorHandler;
};

// The microphone: whether it can be opened, and recorders that capture it into files.
class AudioInput
{
public:
    virtual ~AudioInput() = default;

    // True when the default capture source opens; AudioError (serverUnavailable) when no server answers. May block.
    virtual bool microphoneAvailable() = 0;
    // Creates a recorder for a new file at `path`; throws AudioError. May block.
    virtual std::shared_ptr<AudioRecorder> createRecorder(const QString &path, const AudioRecorderSettings &settings) = 0;
};

} // namespace quorvel
