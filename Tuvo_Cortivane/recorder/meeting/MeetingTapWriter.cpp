/*
 * Each capture cycle runs through handleInput: the clock is observed, the buffers are mixed and
 * clamped, the converter brings the result to the file's rate, and write appends it. beginGraph
 * comes before a graph's first cycle and hands out the token that its cycles must carry. The file,
 * converter, clock and mix buffer are touched under m_lock, while pause, peak, length and the
 * full-disk state are atomics read without it. close drains the converter before finishing the
 * file, and from then on the missing file turns cycles away.
 */
#include "MeetingTapWriter.h"

#include "audio/AacFileWriter.h"
#include "support/Logger.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

const Logger &tapLog()
{
    static const Logger logger(QStringLiteral("MeetingCaptureEngine"));
    return logger;
}

// Rounded for the log, so a measured 47999.6 reads as 48000.
QString wholeHertz(double rate)
{
    return QString::number(qint64(std::llround(rate)));
}

} // namespace

// The converter starts with equal input and output rates, so it has nothing to change until
// beginGraph or the clock reports another delivery rate. The encoder needs a whole rate, so
// 44099.6 would open the file at 44100.
MeetingTapWriter::MeetingTapWriter(const QString &path, int bitRate, double sampleRate,
                                   AacFileWriter::DiskWrite diskWrite, qint64 heldBytesLimit)
    : m_file(std::make_unique<AacFileWriter>(path, AudioRecorderSettings{int(std::lround(sampleRate)), 1, bitRate},
                                             std::move(diskWrite), heldBytesLimit))
    , m_sampleRate(sampleRate)
    , m_clock(sampleRate)
    , m_rateConverter(sampleRate, sampleRate)
{
}

MeetingTapWriter::~MeetingTapWriter() = default;

quint64 MeetingTapWriter::beginGraph(quint32 clockMaster, double rate)
{
    std::lock_guard guard(m_lock);
    // Raising the number retires the previous graph: its late cycles still carry the old token and
    // are dropped in handleInput.
    ++m_liveGraph;
    if (m_clockMaster == clockMaster) {
        // Same device: its measured rate still holds, only the measuring starts over.
        m_clock.anchor.reset();
        // The rate argument is not used on this path, and the converter keeps its state, so the
        // audio continues without a break in the resampling.
        m_clock.candidate.reset();
    } else {
        m_clockMaster = clockMaster;
        m_clock.rate = rate;
        m_clock.anchor.reset();
        m_clock.candidate.reset();
        if (m_file)
            retune(rate);
        // The buffer carries the input rate it was made for. Keeping it would label the new
        // device's samples with the old rate, so the next cycle makes a fresh one.
        m_monoBuffer.reset();
    }
    return m_liveGraph;
}

void MeetingTapWriter::handleInput(std::span<const CaptureBuffer> buffers, const CaptureTimestamp &timestamp,
                                   quint64 token)
{
    std::lock_guard guard(m_lock);
    if (!m_file || token != m_liveGraph)
        return;
    // Observed before the pause check, so the delivery rate is still followed while nothing is
    // recorded.
    observeClock(timestamp);
    if (m_paused)
        return;

    // The longest buffer sets the length of the cycle. For example, 4096 bytes of two-channel
    // float are 4096 / 8 = 512 frames.
    qsizetype frames = 0;
    for (const CaptureBuffer &buffer : buffers)
        frames = std::max(frames, buffer.byteSize / qsizetype(sizeof(float) * std::max(buffer.channels, 1)));
    if (frames == 0)
        return;

    // Reused from cycle to cycle to spare the capture thread allocations: a first cycle of 512
    // frames reserves 4096, and a new buffer is made only for a longer cycle or after a rate
    // change.
    if (!m_monoBuffer || m_monoBuffer->frameCapacity < frames) {
        m_monoBuffer = MonoAudioBuffer{};
        m_monoBuffer->sampleRate = m_rateConverter.inputRate();
        m_monoBuffer->frameCapacity = std::max(frames, minimumMonoFrames);
        m_monoBuffer->samples.reserve(m_monoBuffer->frameCapacity);
    }
    QList<float> &mono = m_monoBuffer->samples;
    mono.resize(frames);
    float *mix = mono.data();
    // The mix below adds to what is there, so the previous cycle's samples must be cleared first.
    std::fill_n(mix, frames, 0.0f);

    for (size_t index = 0; index < buffers.size(); ++index) {
        const CaptureBuffer &buffer = buffers[index];
        if (!buffer.data)
            continue;
        const int channels = std::max(buffer.channels, 1);
        // A buffer shorter than the cycle adds to its first frames only; the rest keeps what the
        // other buffers give.
        const qsizetype count = std::min(buffer.byteSize / qsizetype(sizeof(float) * channels), frames);
        // Dividing by the channel count averages the channels. A stereo last buffer gets 0.8 / 2 =
        // 0.4, so samples of 0.5 and 0.3 add 0.32 to the mix.
        const float gain = (index + 1 == buffers.size() ? lastBufferGain : 1.0f) / float(channels);
        const float *samples = buffer.data;
        for (qsizetype frame = 0; frame < count; ++frame) {
            float sum = 0;
            for (int channel = 0; channel < channels; ++channel)
                sum += samples[frame * channels + channel];
            mix[frame] += sum * gain;
        }
    }

    // Several loud sources can sum beyond full scale, so 0.9 + 0.4 becomes 1.0. The peak is taken
    // after clamping and therefore stays between 0 and 1.
    float loudest = 0;
    for (qsizetype frame = 0; frame < frames; ++frame) {
        const float clamped = std::clamp(mix[frame], -1.0f, 1.0f);
        mix[frame] = clamped;
        loudest = std::max(loudest, std::abs(clamped));
    }
    if (loudest > m_peak.load(std::memory_order_relaxed))
        m_peak.store(loudest, std::memory_order_relaxed);

    // The converter may have nothing to give for a cycle, in which case nothing is written.
    if (const std::optional<MonoAudioBuffer> converted = m_rateConverter.convert(*m_monoBuffer))
        write(*converted);
}

void MeetingTapWriter::observeClock(const CaptureTimestamp &timestamp)
{
    // The rate is measured by comparing sample time with host time, so a cycle lacking either
    // tells nothing.
    if (!timestamp.sampleTime || !timestamp.hostNanoseconds)
        return;
    const double hostSeconds = double(*timestamp.hostNanoseconds) / 1'000'000'000.0;
    if (!m_clock.observe(*timestamp.sampleTime, hostSeconds))
        return;
    // The clock already holds the new rate here. The converter must switch before this cycle is
    // mixed, because the new mix buffer takes its rate from it.
    retune(m_clock.rate);
    m_monoBuffer.reset();
    tapLog().info({}, QStringLiteral("device delivering ") + wholeHertz(m_clock.rate) + QStringLiteral(" Hz; file stays ")
                          + wholeHertz(m_sampleRate) + QStringLiteral(" Hz"));
}

// Under the lock with the file open: the old converter's tail goes to the file first.
void MeetingTapWriter::retune(double rate)
{
    if (const std::optional<MonoAudioBuffer> tail = m_rateConverter.setInputRate(rate))
        write(*tail);
}

void MeetingTapWriter::write(const MonoAudioBuffer &buffer)
{
    if (!m_file || buffer.samples.isEmpty())
        return;
    try {
        m_file->write(buffer.samples.constData(), buffer.samples.size());
        // Counted after conversion and only when the write did not throw, so the count is in
        // frames at the file's rate: 96000 frames at 48000 Hz are two seconds.
        m_framesWritten += buffer.samples.size();
    } catch (const std::exception &error) {
        // A failing disk would fail on every cycle, so one warning is logged until space returns.
        if (!m_loggedWriteError) {
            m_loggedWriteError = true;
            tapLog().warning({}, QStringLiteral("file write failed: ") + QString::fromUtf8(error.what()));
        }
    }
    // Checked after failed writes too. The exchange yields the former state, so a message is
    // logged only when the state changes.
    const bool waiting = m_file->isWaitingForSpace();
    if (waiting != m_waitingForSpace.exchange(waiting)) {
        tapLog().info({}, waiting ? QStringLiteral("the disk is full; audio waits in memory")
                                  : QStringLiteral("space on the disk again; the waiting audio is written"));
        if (!waiting)
            m_loggedWriteError = false;
    }
}

void MeetingTapWriter::close()
{
    std::lock_guard guard(m_lock);
    if (!m_file)
        return;
    if (const std::optional<MonoAudioBuffer> tail = m_rateConverter.finish())
        write(*tail);
    try {
        m_file->finish();
    } catch (const std::exception &error) {
        // The fragmented file written so far stays readable.
        tapLog().warning({}, QStringLiteral("file finish failed: ") + QString::fromUtf8(error.what()));
    }
    // Without a file, later cycles return early and a second close does nothing.
    m_file.reset();
    m_waitingForSpace = false;
    m_monoBuffer.reset();
}

void MeetingTapWriter::setPaused(bool paused)
{
    // Takes no lock, so a cycle already past its pause check is still written.
    m_paused = paused;
}

bool MeetingTapWriter::isPaused() const
{
    return m_paused.load();
}

float MeetingTapWriter::takePeak()
{
    // Reading and clearing are one step, so no peak stored between the two can be lost.
    return m_peak.exchange(0.0f);
}

qint64 MeetingTapWriter::framesWritten() const
{
    return m_framesWritten.load();
}

double MeetingTapWriter::deliveryRate() const
{
    // The clock is plain data under the lock, so unlike the atomic getters this call can wait
    // behind a disk write.
    std::lock_guard guard(m_lock);
    return m_clock.rate;
}

} // namespace quorvel
