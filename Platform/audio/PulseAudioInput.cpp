#include "audio/PulseAudioInput.h"

#include "audio/AacFileWriter.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <QtCore/QFile>

#include <atomic>
#include <cmath>
#include <mutex>

namespace quorvel {

namespace {

// A client connection with its own thread; every pa_* call on it happens under lock().
class PulseConnection
{
public:
    PulseConnection()
    {
        m_loop = pa_threaded_mainloop_new();
        if (!m_loop)
            throw AudioError(AudioErrorKind::serverUnavailable, QStringLiteral("The sound server could not be reached"));
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Tuvo Cortivane");
        pa_context_set_state_callback(m_context, &PulseConnection::signal, m_loop);
        if (pa_threaded_mainloop_start(m_loop) < 0) {
            release();
            throw AudioError(AudioErrorKind::serverUnavailable, QStringLiteral("The sound server could not be reached"));
        }
        lock();
        bool ready = pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
        while (ready) {
            const pa_context_state_t state = pa_context_get_state(m_context);
            if (state == PA_CONTEXT_READY)
                break;
            if (!PA_CONTEXT_IS_GOOD(state))
                ready = false;
            else
                pa_threaded_mainloop_wait(m_loop);
        }
        unlock();
        if (!ready) {
            release();
            throw AudioError(AudioErrorKind::serverUnavailable, QStringLiteral("The sound server could not be reached"));
        }
    }

    ~PulseConnection() { release(); }

    void lock() { pa_threaded_mainloop_lock(m_loop); }
    void unlock() { pa_threaded_mainloop_unlock(m_loop); }
    void wait() { pa_threaded_mainloop_wait(m_loop); }
    pa_context *context() const { return m_context; }
    pa_threaded_mainloop *loop() const { return m_loop; }

    static void signal(pa_context *, void *loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0); }
    static void signalStream(pa_stream *, void *loop)
    {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
    }

    // Connects a mono float capture stream on the default source; nullptr when it cannot be opened.
    // Call under lock().
    pa_stream *openCapture(int sampleRate, pa_stream_request_cb_t onRead, void *readContext)
    {
        const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, uint32_t(sampleRate), 1};
        pa_stream *stream = pa_stream_new(m_context, "Recording", &format, nullptr);
        if (!stream)
            return nullptr;
        pa_stream_set_state_callback(stream, &PulseConnection::signalStream, m_loop);
        if (onRead)
            pa_stream_set_read_callback(stream, onRead, readContext);
        // Fragments of 50 ms: the meter and the writer see fresh audio twenty times a second.
        pa_buffer_attr attributes;
        attributes.maxlength = uint32_t(-1);
        attributes.tlength = uint32_t(-1);
        attributes.prebuf = uint32_t(-1);
        attributes.minreq = uint32_t(-1);
        attributes.fragsize = uint32_t(pa_usec_to_bytes(50 * 1000, &format));
        if (pa_stream_connect_record(stream, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY) < 0) {
            pa_stream_unref(stream);
            return nullptr;
        }
        for (;;) {
            const pa_stream_state_t state = pa_stream_get_state(stream);
            if (state == PA_STREAM_READY)
                return stream;
            if (!PA_STREAM_IS_GOOD(state)) {
                pa_stream_set_read_callback(stream, nullptr, nullptr);
                pa_stream_set_state_callback(stream, nullptr, nullptr);
                pa_stream_unref(stream);
                return nullptr;
            }
            wait();
        }
    }

    // Call under lock().
    static void closeStream(pa_stream *stream)
    {
        if (!stream)
            return;
        pa_stream_set_read_callback(stream, nullptr, nullptr);
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }

private:
    void release()
    {
        if (m_loop)
            pa_threaded_mainloop_stop(m_loop);
        if (m_context) {
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
            m_context = nullptr;
        }
        if (m_loop) {
            pa_threaded_mainloop_free(m_loop);
            m_loop = nullptr;
        }
    }

    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
};

class PulseAudioRecorder final : public AudioRecorder
{
public:
    PulseAudioRecorder(const QString &path, const AudioRecorderSettings &settings)
        : m_settings(settings)
        , m_connection(std::make_unique<PulseConnection>())
        , m_writer(std::make_unique<AacFileWriter>(path, settings))
    {
    }

    ~PulseAudioRecorder() override { closeCapture(); }

    bool record() override
    {
        if (m_finished)
            return false;
        m_connection->lock();
        if (m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY) {
            // Re-kicked while connected: make sure it is not corked.
            pa_operation *operation = pa_stream_cork(m_stream, 0, nullptr, nullptr);
            if (operation)
                pa_operation_unref(operation);
            m_connection->unlock();
            return true;
        }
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
        closeCapture();
        m_finished = true;
        m_writer->finish();
    }

    bool isRecording() const override
    {
        if (m_finished)
            return false;
        m_connection->lock();
        const bool ready = m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY;
        m_connection->unlock();
        return ready;
    }

    double currentTime() const override { return double(m_frames.load()) / m_settings.sampleRate; }

    void updateMeters() override
    {
        std::lock_guard guard(m_meterMutex);
        if (m_meterCount == 0) {
            m_averagePower = -160.0f;
        } else {
            const double meanSquare = m_sumSquares / double(m_meterCount);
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

private:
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
        while (pa_stream_readable_size(stream) > 0) {
            if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
                return;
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
                try {
                    m_writer->write(samples, count);
                } catch (const AudioError &error) {
                    reportEncodeError(error.sentence());
                }
                m_frames += count;
            }
            pa_stream_drop(stream);
        }
    }

    AudioRecorderSettings m_settings;
    std::unique_ptr<PulseConnection> m_connection;
    std::unique_ptr<AacFileWriter> m_writer;
    pa_stream *m_stream = nullptr;
    bool m_finished = false;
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
        pa_stream *stream = connection.openCapture(44100, nullptr, nullptr);
        PulseConnection::closeStream(stream);
        connection.unlock();
        return stream != nullptr;
    } catch (const AudioError &) {
        return false;
    }
}

std::shared_ptr<AudioRecorder> PulseAudioInput::createRecorder(const QString &path, const AudioRecorderSettings &settings)
{
    return std::make_shared<PulseAudioRecorder>(path, settings);
}

} // namespace quorvel
