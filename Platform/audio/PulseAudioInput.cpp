/*
 * Records from PulseAudio through AacFileWriter and tests whether a source can be opened. record
 * opens a capture stream; from then on the connection's thread calls take, which feeds the meter
 * sums, the writer and the frame count, while the caller reads levels and time. The stream pointer
 * is guarded by the connection's lock, the meter values by their own mutex, and the frame count is
 * atomic. stop ends the recorder for good: later record calls return false.
 */
#include "audio/PulseAudioInput.h"

#include "audio/AacFileWriter.h"
#include "audio/PulseConnection.h"
#include "audio/PulseLibrary.h"

#include <QtCore/QFile>

#include <atomic>
#include <cmath>
#include <mutex>

namespace quorvel {

using pulse::pa;
using pulse::PulseConnection;

namespace {

class PulseAudioRecorder final : public AudioRecorder
{
public:
    // Members are built in the order they are declared, so the connection comes before the writer
    // and a failed connection leaves no writer made.
    PulseAudioRecorder(const QString &path, const AudioRecorderSettings &settings)
        : m_settings(settings)
        , m_connection(std::make_unique<PulseConnection>())
        , m_writer(std::make_unique<AacFileWriter>(path, settings))
    {
    }

    // The stream must close before the members go, because its callback uses the writer, which is
    // destroyed before the connection.
    ~PulseAudioRecorder() override { closeCapture(); }

    bool record() override
    {
        if (m_finished)
            return false;
        if (!reconnectIfLost())
            return false;
        m_connection->lock();
        if (m_stream && pa().pa_stream_get_state(m_stream) == PA_STREAM_READY) {
            // Re-kicked while connected: make sure it is not corked.
            pa_operation *operation = pa().pa_stream_cork(m_stream, 0, nullptr, nullptr);
            if (operation)
                pa().pa_operation_unref(operation);
            m_connection->unlock();
            return true;
        }
        // A stream that is not ready, whether failed or still connecting, is replaced by a new
        // one.
        PulseConnection::closeStream(m_stream);
        m_stream = m_connection->openCapture(m_settings.sampleRate, &PulseAudioRecorder::onRead, this);
        const bool opened = m_stream != nullptr;
        m_connection->unlock();
        return opened;
    }

    void stop() override
    {
        if (m_finished)
            return;
        // Closing takes the lock the callback runs under, so no write can overlap finish.
        closeCapture();
        m_finished = true;
        m_writer->finish();
    }

    bool isRecording() const override
    {
        if (m_finished)
            return false;
        m_connection->lock();
        const bool ready = m_stream && pa().pa_stream_get_state(m_stream) == PA_STREAM_READY;
        m_connection->unlock();
        return ready;
    }

    // 66150 frames at 44100 Hz give 1.5 seconds; time without a stream adds nothing.
    double currentTime() const override { return double(m_frames.load()) / m_settings.sampleRate; }

    void updateMeters() override
    {
        std::lock_guard guard(m_meterMutex);
        if (m_meterCount == 0) {
            m_averagePower = -160.0f;
        } else {
            const double meanSquare = m_sumSquares / double(m_meterCount);
            // Samples of 0.5 and -0.5 have a mean square of 0.25, about -6 dB. Silence has no
            // finite logarithm, so it gets the -160 floor.
            m_averagePower = meanSquare > 0 ? float(std::max(10.0 * std::log10(meanSquare), -160.0)) : -160.0f;
        }
        m_sumSquares = 0;
        m_meterCount = 0;
    }

    float averagePower(int) const override
    {
        std::lock_guard guard(m_meterMutex);
        return m_averagePower;
    }

    bool soundServerGone() const override { return m_serverGone; }
    bool diskRefusedAudio() const override { return m_writer->diskRefusedAudio(); }
    QByteArray takeRecordingHeldInMemory() override
    {
        return m_finished ? m_writer->takeWholeRecording() : QByteArray();
    }

private:
    // A sound server that restarted leaves the old connection dead: the capture goes on through a new
    // one into the same file. False while no server answers.
    bool reconnectIfLost()
    {
        m_connection->lock();
        const bool ready = m_connection->isReady();
        m_connection->unlock();
        m_serverGone = false;
        if (ready)
            return true;
        // The stream belongs to the old connection, so it is closed before that is replaced. If
        // connecting throws, the old connection stays in place and m_connection is still usable
        // for locking.
        closeCapture();
        try {
            m_connection = std::make_unique<PulseConnection>();
        } catch (const AudioError &error) {
            m_serverGone = error.kind() == AudioErrorKind::serverUnavailable;
            return false;
        }
        return true;
    }

    void closeCapture()
    {
        m_connection->lock();
        PulseConnection::closeStream(m_stream);
        m_stream = nullptr;
        m_connection->unlock();
    }

    // On the connection's thread, under its lock.
    static void onRead(pa_stream *stream, size_t, void *self)
    {
        static_cast<PulseAudioRecorder *>(self)->take(stream);
    }

    void take(pa_stream *stream)
    {
        const void *data = nullptr;
        size_t bytes = 0;
        while (pa().pa_stream_readable_size(stream) > 0) {
            if (pa().pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
                return;
            // Null data with a size is a hole in the stream: it is dropped but not written,
            // metered or counted.
            if (data) {
                const auto *samples = static_cast<const float *>(data);
                const qsizetype count = qsizetype(bytes / sizeof(float));
                double sum = 0;
                for (qsizetype i = 0; i < count; ++i)
                    sum += double(samples[i]) * samples[i];
                {
                    std::lock_guard guard(m_meterMutex);
                    m_sumSquares += sum;
                    m_meterCount += count;
                }
                // An AudioError must not pass through the C library that called this, so it is
                // reported here and reading goes on; the frames still count.
                try {
                    m_writer->write(samples, count);
                } catch (const AudioError &error) {
                    reportEncodeError(error.sentence());
                }
                m_frames += count;
            }
            pa().pa_stream_drop(stream);
        }
    }

    AudioRecorderSettings m_settings;
    std::unique_ptr<PulseConnection> m_connection;
    std::unique_ptr<AacFileWriter> m_writer;
    pa_stream *m_stream = nullptr;
    bool m_finished = false;
    bool m_serverGone = false;
    std::atomic<qint64> m_frames{0};
    mutable std::mutex m_meterMutex;
    double m_sumSquares = 0;
    qint64 m_meterCount = 0;
    float m_averagePower = -160.0f;
};

} // namespace

bool PulseAudioInput::microphoneAvailable()
{
    try {
        PulseConnection connection;
        connection.lock();
        // No read callback is needed, as the stream only shows whether the source opens.
        pa_stream *stream = connection.openCapture(44100, nullptr, nullptr);
        PulseConnection::closeStream(stream);
        connection.unlock();
        return stream != nullptr;
    } catch (const AudioError &error) {
        // No server is a different remedy from a refused source: the caller says which.
        if (error.kind() == AudioErrorKind::serverUnavailable)
            throw;
        return false;
    }
}

std::shared_ptr<AudioRecorder> PulseAudioInput::createRecorder(const QString &path, const AudioRecorderSettings &settings)
{
    // The constructor connects at once, so a failed connection surfaces here as an exception;
    // capturing waits for record.
    return std::make_shared<PulseAudioRecorder>(path, settings);
}

} // namespace quorvel
