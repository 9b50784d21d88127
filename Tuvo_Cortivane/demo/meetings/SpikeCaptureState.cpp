/*
 * Turns capture cycles into a mono recording and keeps the figures needed to judge it afterwards.
 * handleInput() runs once per cycle, mixes the streams and passes the result to the recording
 * file, while the getters copy out frames, peaks and callback counts. One mutex guards them all,
 * so closeFile() can be called while cycles still arrive.
 */
#include "SpikeCaptureState.h"

#include "support/Clock.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

double secondsOf(const Clock &clock)
{
    return double(clock.monotonic().count()) / 1000.0;
}

// Whole frames in a buffer read as interleaved floats; a channel count of 0 reads as one.
qsizetype framesIn(const CaptureBuffer &buffer)
{
    // Two channels in 4,096 bytes make 512 frames. Bytes that do not fill a whole frame are
    // dropped, so 7 bytes of stereo give 0.
    const qsizetype channels = std::max(buffer.channels, 1);
    return buffer.byteSize >= qsizetype(sizeof(float)) * channels ? buffer.byteSize / (qsizetype(sizeof(float)) * channels) : 0;
}

} // namespace

SpikeCaptureState::SpikeCaptureState(std::unique_ptr<SpikeRecordingFile> file, const Clock &clock,
                                     std::function<void(const QString &)> writeErrorLine)
    : m_file(std::move(file))
    , m_clock(clock)
    , m_startedAt(secondsOf(clock))
    , m_writeErrorLine(std::move(writeErrorLine))
{
}

void SpikeCaptureState::handleInput(std::span<const CaptureBuffer> buffers)
{
    // Held through the file write as well, so closeFile() cannot remove the file in the middle of
    // a cycle.
    std::lock_guard guard(m_lock);
    ++m_totalCallbacks;
    m_lastCallbackAt = secondsOf(m_clock) - m_startedAt;
    if (!m_file)
        return;
    if (buffers.empty()) {
        ++m_zeroFrameCallbacks;
        return;
    }
    // The longest stream sets the cycle's length; a shorter one adds nothing to the rest of it.
    qsizetype frameCount = 0;
    for (const CaptureBuffer &buffer : buffers)
        frameCount = std::max(frameCount, framesIn(buffer));
    if (frameCount == 0) {
        ++m_zeroFrameCallbacks;
        return;
    }
    // Grown only for a longer cycle and never below the minimum, so steady cycles allocate nothing.
    if (qsizetype(m_mono.size()) < frameCount)
        m_mono.assign(size_t(std::max(frameCount, minimumMonoFrames)), 0.0f);
    // The list only grows, so a stream missing from a later cycle keeps its earlier peak.
    while (m_peaks.size() < qsizetype(buffers.size()))
        m_peaks.append(0.0f);

    float *mono = m_mono.data();
    std::fill_n(mono, frameCount, 0.0f);
    for (size_t i = 0; i < buffers.size(); ++i) {
        const CaptureBuffer &buffer = buffers[i];
        // A stream without data adds silence, though its size has already counted towards the
        // cycle's length.
        if (!buffer.data)
            continue;
        const qsizetype channels = std::max(buffer.channels, 1);
        const qsizetype frames = std::min(framesIn(buffer), frameCount);
        float peak = 0;
        for (qsizetype f = 0; f < frames; ++f) {
            float sum = 0;
            for (qsizetype k = 0; k < channels; ++k)
                sum += buffer.data[f * channels + k];
            // Stereo samples of 0.8 and 0.4 average 0.6. If a second stream brings 0.7, the sum of
            // 1.3 is written as 1.0, while the peaks stay 0.6 and 0.7.
            const float mean = sum / float(channels);
            mono[f] += mean;
            peak = std::max(peak, std::fabs(mean));
        }
        m_peaks[qsizetype(i)] = std::max(m_peaks[qsizetype(i)], peak);
    }
    for (qsizetype f = 0; f < frameCount; ++f)
        mono[f] = std::clamp(mono[f], -1.0f, 1.0f);

    QString error;
    // A failed write leaves the frame total alone, so the total counts only cycles the file took
    // in full.
    if (m_file->write(mono, frameCount, &error))
        m_frames += frameCount;
    else if (m_writeErrorLine)
        m_writeErrorLine(QStringLiteral("[spike] file write error: ") + error);
}

SpikeCaptureState::FramesAndPeaks SpikeCaptureState::framesAndPeaks() const
{
    std::lock_guard guard(m_lock);
    return {m_frames, m_peaks};
}

SpikeCaptureState::Callbacks SpikeCaptureState::callbacks() const
{
    std::lock_guard guard(m_lock);
    return {m_totalCallbacks, m_zeroFrameCallbacks, m_lastCallbackAt};
}

void SpikeCaptureState::closeFile()
{
    std::lock_guard guard(m_lock);
    // With no file, handleInput() returns right after counting the callback, so the buffer emptied
    // below is not filled again.
    m_file.reset();
    m_mono = {};
}

qsizetype SpikeCaptureState::monoCapacity() const
{
    std::lock_guard guard(m_lock);
    return qsizetype(m_mono.size());
}

} // namespace quorvel
