/*
 * Carries a voice call over one PulseAudio connection with a record and a playback stream.
 * Recorded fragments go to the microphone track and, unless muted, to the callback; agent PCM
 * waits in a shared queue until the server asks for data, and what is written also goes to the
 * agent track. The stream callbacks run on the connection's thread, so the queue has its own mutex
 * and the mute flag is atomic. Stream calls from other threads need the connection's lock, which
 * must be released before the connection is dropped.
 */
#include "audio/PulseCallAudio.h"

#include "audio/PulseConnection.h"
#include "audio/PulseLibrary.h"
#include "voiceagent/VoiceAgentClient.h"

#include <pulse/proplist.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace quorvel {

using pulse::pa;

namespace {

pa_sample_spec callFormat()
{
    pa_sample_spec format;
    format.format = PA_SAMPLE_S16LE;
    format.rate = PulseCallAudio::sampleRate;
    format.channels = 1;
    return format;
}

pa_stream *newPhoneStream(pa_context *context, const char *name)
{
    pa_proplist *properties = pa().pa_proplist_new();
    pa().pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "phone");
    // Asks for the server's echo canceller where module-echo-cancel is loaded.
    pa().pa_proplist_sets(properties, "filter.want", "echo-cancel");
    const pa_sample_spec format = callFormat();
    pa_stream *stream = pa().pa_stream_new_with_proplist(context, name, &format, nullptr, properties);
    pa().pa_proplist_free(properties);
    return stream;
}

// Call under the connection's lock.
bool waitUntilReady(pulse::PulseConnection &connection, pa_stream *stream)
{
    // The state is read again after each wake, because both streams signal the same loop and a
    // wake may concern the other one. The stream's state callback must be set first, or a change
    // of state would not end the wait.
    for (;;) {
        const pa_stream_state_t state = pa().pa_stream_get_state(stream);
        if (state == PA_STREAM_READY)
            return true;
        if (!PA_STREAM_IS_GOOD(state))
            return false;
        connection.wait();
    }
}

// Clears the callbacks before disconnecting, so that no late one reaches an owner that is going
// away. The pointer is taken by reference and nulled, which makes a second call do nothing. Call
// under the connection's lock.
void closeStream(pa_stream *&stream)
{
    if (!stream)
        return;
    pa().pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa().pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa().pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa().pa_stream_disconnect(stream);
    pa().pa_stream_unref(stream);
    stream = nullptr;
}

} // namespace

// The callbacks get a raw pointer to this struct, so it stays at one address behind the unique_ptr
// and must outlive the connection's thread.
struct PulseCallAudio::Streams
{
    std::shared_ptr<VoiceAudioTrack> microphone;
    std::shared_ptr<VoiceAudioTrack> agent;
    std::function<void(QByteArray)> microphoneFrames;
    std::unique_ptr<pulse::PulseConnection> connection;
    pa_stream *record = nullptr;
    pa_stream *playback = nullptr;
    std::atomic<bool> muted{false};
    std::mutex pendingLock;
    QByteArray pending;

    static void onRead(pa_stream *stream, size_t, void *data)
    {
        auto *self = static_cast<Streams *>(data);
        const void *bytes = nullptr;
        size_t length = 0;
        while (pa().pa_stream_readable_size(stream) > 0) {
            if (pa().pa_stream_peek(stream, &bytes, &length) < 0 || length == 0)
                return;
            if (bytes) {
                // The length is in bytes and a sample takes two: a 640-byte fragment is 320
                // samples, or 20 ms.
                self->microphone->deliver({bytes, qsizetype(length / 2), 1, PcmSampleFormat::int16});
                if (!self->muted.load())
                    self->microphoneFrames(QByteArray(static_cast<const char *>(bytes), qsizetype(length)));
            }
            // A hole has a length but no data; it is skipped above yet must still be dropped, or
            // the next peek would return it again.
            pa().pa_stream_drop(stream);
        }
    }

    static void onWrite(pa_stream *stream, size_t requested, void *data)
    {
        auto *self = static_cast<Streams *>(data);
        void *buffer = nullptr;
        size_t length = requested;
        if (pa().pa_stream_begin_write(stream, &buffer, &length) < 0 || !buffer)
            return;
        // Rounds down to whole 16-bit samples, 1601 bytes to 1600.
        length &= ~size_t(1);
        size_t taken = 0;
        {
            std::lock_guard guard(self->pendingLock);
            // With 3200 bytes wanted and 1000 queued, 1000 are copied and the other 2200 become
            // silence. The mutex is held only for this copy, so play() waits briefly.
            taken = std::min(length, size_t(self->pending.size()));
            std::memcpy(buffer, self->pending.constData(), taken);
            self->pending.remove(0, qsizetype(taken));
        }
        // Silence while the agent says nothing keeps the stream running like a device.
        std::memset(static_cast<char *>(buffer) + taken, 0, length - taken);
        self->agent->deliver({buffer, qsizetype(length / 2), 1, PcmSampleFormat::int16});
        pa().pa_stream_write(stream, buffer, length, nullptr, 0, PA_SEEK_RELATIVE);
    }
};

PulseCallAudio::PulseCallAudio(std::shared_ptr<VoiceAudioTrack> microphone, std::shared_ptr<VoiceAudioTrack> agent,
                               std::function<void(QByteArray)> microphoneFrames)
    : m_streams(std::make_unique<Streams>())
{
    m_streams->microphone = std::move(microphone);
    m_streams->agent = std::move(agent);
    m_streams->microphoneFrames = std::move(microphoneFrames);
}

PulseCallAudio::~PulseCallAudio()
{
    // No connection means open() was not called or failed, and then there are no streams to close.
    // The reset comes after unlock, since stopping the thread needs the lock free, and before the
    // queue and its mutex are destroyed.
    if (m_streams->connection) {
        m_streams->connection->lock();
        closeStream(m_streams->record);
        closeStream(m_streams->playback);
        m_streams->connection->unlock();
        m_streams->connection.reset();
    }
}

bool PulseCallAudio::open(QString *problem)
{
    try {
        m_streams->connection = std::make_unique<pulse::PulseConnection>("tuvo-call-audio");
    } catch (const AudioError &error) {
        if (problem)
            *problem = QString::fromUtf8(error.what());
        return false;
    }
    pulse::PulseConnection &connection = *m_streams->connection;
    const pa_sample_spec format = callFormat();
    connection.lock();
    bool opened = false;
    m_streams->record = newPhoneStream(connection.context(), "Call microphone");
    m_streams->playback = newPhoneStream(connection.context(), "Call");
    if (m_streams->record && m_streams->playback) {
        pa().pa_stream_set_state_callback(m_streams->record, &pulse::PulseConnection::signalStream, connection.loop());
        pa().pa_stream_set_state_callback(m_streams->playback, &pulse::PulseConnection::signalStream, connection.loop());
        pa().pa_stream_set_read_callback(m_streams->record, &Streams::onRead, m_streams.get());
        pa().pa_stream_set_write_callback(m_streams->playback, &Streams::onWrite, m_streams.get());
        pa_buffer_attr recordBuffer;
        // uint32_t(-1) leaves a value to the server. Only the record fragment, 20 ms or 640 bytes,
        // and the playback target, 100 ms or 3200 bytes, are chosen here.
        recordBuffer.maxlength = uint32_t(-1);
        recordBuffer.tlength = uint32_t(-1);
        recordBuffer.prebuf = uint32_t(-1);
        recordBuffer.minreq = uint32_t(-1);
        recordBuffer.fragsize = uint32_t(pa().pa_usec_to_bytes(20000, &format));
        pa_buffer_attr playBuffer = recordBuffer;
        playBuffer.fragsize = uint32_t(-1);
        playBuffer.tlength = uint32_t(pa().pa_usec_to_bytes(100000, &format));
        // Both connects are sent before either wait, so the streams come up side by side; the
        // chain stops at the first failure. The null device names mean the server's defaults.
        opened = pa().pa_stream_connect_record(m_streams->record, nullptr, &recordBuffer, PA_STREAM_ADJUST_LATENCY) >= 0
            && pa().pa_stream_connect_playback(m_streams->playback, nullptr, &playBuffer, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) >= 0
            && waitUntilReady(connection, m_streams->record) && waitUntilReady(connection, m_streams->playback);
    }
    if (!opened) {
        if (problem)
            *problem = QString::fromUtf8(pa().pa_strerror(connection.lastError()));
        closeStream(m_streams->record);
        closeStream(m_streams->playback);
    }
    connection.unlock();
    if (!opened)
        m_streams->connection.reset();
    return opened;
}

void PulseCallAudio::play(const QByteArray &pcm)
{
    std::lock_guard guard(m_streams->pendingLock);
    m_streams->pending.append(pcm);
}

void PulseCallAudio::setMuted(bool muted)
{
    m_streams->muted.store(muted);
}

bool PulseCallAudio::microphoneOpens()
{
    try {
        // The probe sets no read callback, because only reaching the ready state matters. The
        // stream is closed and the lock released before the connection goes out of scope.
        pulse::PulseConnection connection("tuvo-call-probe");
        connection.lock();
        pa_stream *stream = newPhoneStream(connection.context(), "Call microphone check");
        bool ready = false;
        if (stream) {
            pa().pa_stream_set_state_callback(stream, &pulse::PulseConnection::signalStream, connection.loop());
            ready = pa().pa_stream_connect_record(stream, nullptr, nullptr, PA_STREAM_NOFLAGS) >= 0 && waitUntilReady(connection, stream);
            closeStream(stream);
        }
        connection.unlock();
        return ready;
    } catch (const AudioError &) {
        return false;
    }
}

} // namespace quorvel
