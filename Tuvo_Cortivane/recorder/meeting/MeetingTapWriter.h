#pragma once

#include "audio/AacFileWriter.h"
#include "audio/CaptureGraphHost.h"
#include "audio/MonoRateConverter.h"
#include "capture/CaptureSampleClock.h"

#include <QtCore/QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace quorvel {

// Turns the capture graphs' IO cycles into one mono meeting file: mixes every buffer of a cycle into
// one channel (the last buffer, the system audio, at 0.8), keeps a peak for the level meter, follows
// the rate the device really delivers at and converts to the file's fixed rate, and appends AAC to a
// fragmented ".m4a" file, so a killed recording keeps all but its last second. The capture thread and
// background tasks share one lock; what the UI thread reads every tick (length, peak, a full disk) is
// kept apart from it, so the UI never waits behind a disk write.
// The rate is followed with `CaptureSampleClock` and converted by `MonoRateConverter`; the file is AAC at 64 kbit/s
// through `AacFileWriter`. A full disk is told to `RecordingDiskNotice` while the audio waits in memory.
class MeetingTapWriter final : public CaptureCycleSink
{
public:
    static constexpr float lastBufferGain = 0.8f;
    static constexpr qsizetype minimumMonoFrames = 4096;

    // Creates the file; throws AudioError. `diskWrite` stands in for ::write (tests).
    MeetingTapWriter(const QString &path, int bitRate, double sampleRate, AacFileWriter::DiskWrite diskWrite = {},
                     qint64 heldBytesLimit = AacFileWriter::defaultHeldBytesLimit);
    ~MeetingTapWriter() override;

    quint64 beginGraph(quint32 clockMaster, double rate) override;
    void handleInput(std::span<const CaptureBuffer> buffers, const CaptureTimestamp &timestamp, quint64 token) override;
    // Drains the converter into the file and finishes it in place; later cycles are dropped.
    void close();

    void setPaused(bool paused);
    bool isPaused() const;
    // The largest absolute mixed sample since the last call; resets it.
    float takePeak();
    qint64 framesWritten() const;
    double sampleRate() const { return m_sampleRate; }
    // The disk is full: encoded audio waits in memory (and, past a bound, new audio is dropped).
    bool isWaitingForSpace() const { return m_waitingForSpace.load(); }
    // The delivery rate the writer currently believes.
    double deliveryRate() const;

private:
    void observeClock(const CaptureTimestamp &timestamp);
    void retune(double rate);
    void write(const MonoAudioBuffer &buffer);

    mutable std::mutex m_lock;
    std::atomic<bool> m_paused{false};
    std::unique_ptr<AacFileWriter> m_file;
    std::optional<MonoAudioBuffer> m_monoBuffer;
    std::atomic<qint64> m_framesWritten{0};
    std::atomic<float> m_peak{0};
    std::atomic<bool> m_waitingForSpace{false};
    bool m_loggedWriteError = false;
    const double m_sampleRate;
    CaptureSampleClock m_clock;
    MonoRateConverter m_rateConverter;
    quint64 m_liveGraph = 0;
    std::optional<quint32> m_clockMaster;
};

} // namespace quorvel
