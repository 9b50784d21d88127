/*
 * Plays zeros into a sink over a PulseAudio connection of its own. start() connects, opens the
 * stream under the connection's lock and returns the object once the stream is ready; from then on
 * write requests are answered on the connection's thread. stop() closes just the stream, so
 * restart() can open another on the same connection, while the destructor ends both.
 */
#include "audio/SilentOutputStream.h"

#include "audio/CaptureGraphHost.h"
#include "audio/PulseConnection.h"
#include "audio/PulseLibrary.h"

#include <algorithm>
#include <cstring>

namespace quorvel {

using pulse::pa;
using pulse::PulseConnection;

struct SilentOutputStream::Private
{
    QByteArray sink;
    std::unique_ptr<PulseConnection> connection;
    // Null while no stream is open, which is what isRunning(), index() and a repeated close() test
    // for.
    pa_stream *stream = nullptr;

    // On the connection's thread: every request is answered with zeros.
    static void onWrite(pa_stream *stream, size_t bytes, void *)
    {
        // The buffer offered may be smaller than the request, so it is filled in passes: 9600
        // bytes with at most 4096 per buffer are written as 4096, 4096 and 1408.
        while (bytes > 0) {
            void *data = nullptr;
            size_t size = bytes;
            if (pa().pa_stream_begin_write(stream, &data, &size) < 0 || !data || size == 0)
                return;
            std::memset(data, 0, size);
            if (pa().pa_stream_write(stream, data, size, nullptr, 0, PA_SEEK_RELATIVE) < 0)
                return;
            bytes -= std::min(bytes, size);
        }
    }

    // Under the connection's lock; throws CaptureGraphError.
    void open()
    {
        const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, 48000, 1};
        stream = pa().pa_stream_new(connection->context(), "Keep-alive", &format, nullptr);
        if (!stream)
            throw CaptureGraphError(CaptureGraphFailure::keepAliveFailed, connection->lastError(),
                                    QStringLiteral("no playback stream"));
        pa().pa_stream_set_state_callback(stream, &PulseConnection::signalStream, connection->loop());
        pa().pa_stream_set_write_callback(stream, &Private::onWrite, nullptr);
        pa_buffer_attr attributes;
        attributes.maxlength = uint32_t(-1);
        // A target of 100 ms: 4800 mono frames of 4 bytes, or 19200 bytes.
        attributes.tlength = uint32_t(pa().pa_usec_to_bytes(100 * 1000, &format));
        attributes.prebuf = uint32_t(-1);
        attributes.minreq = uint32_t(-1);
        attributes.fragsize = uint32_t(-1);
        const bool connected = pa().pa_stream_connect_playback(stream, sink.isEmpty() ? nullptr : sink.constData(),
                                                               &attributes, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr)
            >= 0;
        while (connected) {
            const pa_stream_state_t state = pa().pa_stream_get_state(stream);
            if (state == PA_STREAM_READY)
                return;
            if (!PA_STREAM_IS_GOOD(state))
                break;
            // Waiting gives up the lock while it sleeps, so the connection's thread can advance
            // the state; signalStream then wakes this loop.
            connection->wait();
        }
        // Read before close(), whose own calls could replace the error code.
        const int code = connection->lastError();
        close();
        throw CaptureGraphError(CaptureGraphFailure::keepAliveFailed, code, QStringLiteral("the silent output did not start"));
    }

    // Under the connection's lock.
    void close()
    {
        if (!stream)
            return;
        // closeStream() detaches only the read and state callbacks, so the write callback is
        // detached here.
        pa().pa_stream_set_write_callback(stream, nullptr, nullptr);
        PulseConnection::closeStream(stream);
        stream = nullptr;
    }
};

SilentOutputStream::SilentOutputStream(std::unique_ptr<Private> d)
    : d(std::move(d))
{
}

std::unique_ptr<SilentOutputStream> SilentOutputStream::start(const QByteArray &sink)
{
    auto d = std::make_unique<Private>();
    d->sink = sink;
    try {
        d->connection = std::make_unique<PulseConnection>("quorvel.keepalive");
    } catch (const AudioError &) {
        // AudioError carries no server status here, so a fixed code stands for any failure to
        // connect.
        throw CaptureGraphError(CaptureGraphFailure::keepAliveFailed, PA_ERR_CONNECTIONREFUSED,
                                QStringLiteral("the sound server could not be reached"));
    }
    d->connection->lock();
    try {
        d->open();
    } catch (...) {
        // Unlocked before the exception destroys d: the connection's destructor stops the loop,
        // which must not happen with the lock held.
        d->connection->unlock();
        throw;
    }
    d->connection->unlock();
    return std::unique_ptr<SilentOutputStream>(new SilentOutputStream(std::move(d)));
}

SilentOutputStream::~SilentOutputStream()
{
    // The stream goes first, while its context and loop still exist.
    stop();
    // Stops the connection's thread: no callback runs after this.
    d->connection.reset();
}

bool SilentOutputStream::isRunning()
{
    d->connection->lock();
    const bool running = d->stream && pa().pa_stream_get_state(d->stream) == PA_STREAM_READY && d->connection->isReady();
    d->connection->unlock();
    return running;
}

quint32 SilentOutputStream::index()
{
    d->connection->lock();
    const quint32 index = d->stream ? pa().pa_stream_get_index(d->stream) : PA_INVALID_INDEX;
    d->connection->unlock();
    return index;
}

void SilentOutputStream::stop()
{
    if (!d->connection)
        return;
    d->connection->lock();
    d->close();
    d->connection->unlock();
}

void SilentOutputStream::restart()
{
    d->connection->lock();
    try {
        d->close();
        // The connection is not remade here: once the server is lost, the object stays stopped and
        // each further restart() throws again.
        if (!d->connection->isReady())
            throw CaptureGraphError(CaptureGraphFailure::keepAliveFailed, PA_ERR_CONNECTIONTERMINATED,
                                    QStringLiteral("the sound server went away"));
        d->open();
    } catch (...) {
        d->connection->unlock();
        throw;
    }
    d->connection->unlock();
}

} // namespace quorvel
