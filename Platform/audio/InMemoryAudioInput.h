#pragma once

#include "audio/AudioInput.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <utility>

namespace quorvel {

// A recorder driven by its test: the test sets the time it reports, the power it measures and
// whether it records; stop() writes `finishedBytes` (when set) over the file.
class InMemoryAudioRecorder final : public AudioRecorder
{
public:
    explicit InMemoryAudioRecorder(QString path);

    bool record() override;
    void stop() override;
    bool isRecording() const override { return recording; }
    double currentTime() const override { return time; }
    void updateMeters() override { ++meterUpdates; }
    float averagePower(int) const override { return power; }
    bool soundServerGone() const override { return serverGone; }
    bool diskRefusedAudio() const override { return diskRefused; }
    QByteArray takeRecordingHeldInMemory() override { return std::exchange(heldInMemory, QByteArray()); }

    void failEncoding(std::optional<QString> description) { reportEncodeError(std::move(description)); }

    QString path;
    bool recordSucceeds = true;
    // The sound server went away: re-kicks fail and say so.
    bool serverGone = false;
    // The disk refused audio; `heldInMemory` is what stop() then hands over in place of the file.
    bool diskRefused = false;
    QByteArray heldInMemory;
    bool recording = false;
    double time = 0;
    float power = -160.0f;
    std::optional<QByteArray> finishedBytes;
    int recordCalls = 0;
    int stopCalls = 0;
    int meterUpdates = 0;
};

// A microphone for tests and demonstrations; recorders create an empty file like a real one.
class InMemoryAudioInput final : public AudioInput
{
public:
    bool microphoneAvailable() override
    {
        ++accessChecks;
        if (!serverRunning)
            throw AudioError(AudioErrorKind::serverUnavailable, QStringLiteral("The sound server could not be reached"));
        return available;
    }
    std::shared_ptr<AudioRecorder> createRecorder(const QString &path, const AudioRecorderSettings &settings) override;

    bool available = true;
    // False: no sound server answers (PulseAudio or PipeWire not running).
    bool serverRunning = true;
    bool recordSucceeds = true;
    std::optional<AudioError> createError;
    // What each created recorder's stop() writes, unless the test sets it on the recorder.
    std::optional<QByteArray> finishedBytes;
    QList<std::shared_ptr<InMemoryAudioRecorder>> recorders;
    QList<AudioRecorderSettings> settingsSeen;
    int accessChecks = 0;
};

} // namespace quorvel
