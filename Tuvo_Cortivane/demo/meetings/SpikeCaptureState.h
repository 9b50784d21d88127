#pragma once

#include "audio/CaptureGraphHost.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace quorvel {

class Clock;

// Where the system-audio spike's mono recording goes.
class SpikeRecordingFile
{
public:
    virtual ~SpikeRecordingFile() = default;
    // False with the reason in `error` when the frames were not all written.
    virtual bool write(const float *samples, qsizetype frames, QString *error) = 0;
};

// The real-time half of the system-audio spike: each capture cycle's buffers (one per stream, interleaved
// float) are averaged per stream across its channels, summed across streams, clamped after the sum and
// appended to the recording; each stream's peak is kept before clamping, and callbacks are counted. Every
// field is read and written under one lock, taken once per call.
class SpikeCaptureState
{
public:
    static constexpr qsizetype minimumMonoFrames = 4096;

    struct FramesAndPeaks
    {
        qint64 frames = 0;
        QList<float> peaks;
    };
    struct Callbacks
    {
        qint64 total = 0;
        qint64 zeroFrame = 0;
        double lastAt = 0; // seconds from the state's making to the start of the latest callback
    };

    // `clock` dates the callbacks (monotonic); `writeErrorLine` takes "[spike] file write error: …" (standard
    // output in the app).
    SpikeCaptureState(std::unique_ptr<SpikeRecordingFile> file, const Clock &clock,
                      std::function<void(const QString &)> writeErrorLine = {});

    // One capture cycle; from the capture thread.
    void handleInput(std::span<const CaptureBuffer> buffers);

    FramesAndPeaks framesAndPeaks() const;
    Callbacks callbacks() const;
    // Drops the recording (closing it) and the mono buffer; later callbacks only count.
    void closeFile();

    // The reusable mono buffer's size in frames; 0 before the first cycle with frames.
    qsizetype monoCapacity() const;

private:
    mutable std::mutex m_lock;
    std::unique_ptr<SpikeRecordingFile> m_file;
    std::vector<float> m_mono;
    qint64 m_frames = 0;
    QList<float> m_peaks;
    qint64 m_totalCallbacks = 0;
    qint64 m_zeroFrameCallbacks = 0;
    double m_lastCallbackAt = 0;
    const Clock &m_clock;
    const double m_startedAt;
    std::function<void(const QString &)> m_writeErrorLine;
};

} // namespace quorvel
