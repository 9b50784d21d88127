#pragma once

// The PulseAudio client connection shared by the audio .cpp files of this folder only; never include
// from a header.

#include "audio/AudioInput.h"
#include "audio/PulseLibrary.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/stream.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

#include <QtCore/QByteArray>

#include <functional>
#include <utility>
#include <optional>

namespace quorvel::pulse {

// What the server names as its default sink and source (empty when it has none).
struct ServerDefaults
{
    QByteArray sink;
    QByteArray source;
};

struct SinkFacts
{
    quint32 index = PA_INVALID_INDEX;
    QByteArray name;
    QByteArray monitorSource;
    pa_sample_spec sampleFormat{};
    pa_channel_map channels{};
};

struct SourceFacts
{
    quint32 index = PA_INVALID_INDEX;
    QByteArray name;
    bool isMonitor = false;
};

// A look-up's answer: found, known to be missing, or the question could not be asked.
template<typename Facts>
struct Lookup
{
    std::optional<Facts> facts;
    bool failed = false;
};

// A client connection with its own thread; every pa_* call on it happens under lock(). It opens libpulse on the
// first connection: without it (or a function of it) no server can be reached, and the error names what is missing.
class PulseConnection
{
public:
    // `threadName` names the connection's thread, on which every stream callback runs.
    explicit PulseConnection(const char *threadName = nullptr)
    {
        if (const OpenedFunctions<Functions> &library = opened(); !library.whole())
            throw AudioError(AudioErrorKind::serverUnavailable,
                             QStringLiteral("The sound server could not be reached: libpulse can't be used (%1)")
                                 .arg(library.problem));
        m_loop = pa().pa_threaded_mainloop_new();
        if (!m_loop)
            throw AudioError(AudioErrorKind::serverUnavailable, QStringLiteral("The sound server could not be reached"));
        if (threadName)
            pa().pa_threaded_mainloop_set_name(m_loop, threadName);
        m_context = pa().pa_context_new(pa().pa_threaded_mainloop_get_api(m_loop), "Tuvo Cortivane");
        pa().pa_context_set_state_callback(m_context, &PulseConnection::onContextState, this);
        if (pa().pa_threaded_mainloop_start(m_loop) < 0) {
            release();
            throw AudioError(AudioErrorKind::serverUnavailable, QStringLiteral("The sound server could not be reached"));
        }
        lock();
        bool ready = pa().pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
        while (ready) {
            const pa_context_state_t state = pa().pa_context_get_state(m_context);
            if (state == PA_CONTEXT_READY)
                break;
            if (!PA_CONTEXT_IS_GOOD(state))
                ready = false;
            else
                pa().pa_threaded_mainloop_wait(m_loop);
        }
        unlock();
        if (!ready) {
            release();
            throw AudioError(AudioErrorKind::serverUnavailable, QStringLiteral("The sound server could not be reached"));
        }
    }

    ~PulseConnection() { release(); }

    PulseConnection(const PulseConnection &) = delete;
    PulseConnection &operator=(const PulseConnection &) = delete;

    void lock() { pa().pa_threaded_mainloop_lock(m_loop); }
    void unlock() { pa().pa_threaded_mainloop_unlock(m_loop); }
    void wait() { pa().pa_threaded_mainloop_wait(m_loop); }
    pa_context *context() const { return m_context; }
    pa_threaded_mainloop *loop() const { return m_loop; }
    // The server's error code of the last failed call. Call under lock().
    int lastError() const { return pa().pa_context_errno(m_context); }
    // Call under lock().
    bool isReady() const { return pa().pa_context_get_state(m_context) == PA_CONTEXT_READY; }
    // Called once, on the connection's thread with the lock held, when the server goes away (stopped,
    // crashed or restarting). Call under lock().
    void setLostHandler(std::function<void()> lost) { m_lost = std::move(lost); }

    static void signal(pa_context *, void *loop) { pa().pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0); }
    static void signalStream(pa_stream *, void *loop)
    {
        pa().pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
    }

    // Waits for an operation to end; false when it could not start or was cancelled. Call under lock().
    bool await(pa_operation *operation)
    {
        if (!operation)
            return false;
        while (pa().pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
            wait();
        const bool done = pa().pa_operation_get_state(operation) == PA_OPERATION_DONE;
        pa().pa_operation_unref(operation);
        return done;
    }

    // Call under lock().
    std::optional<ServerDefaults> serverDefaults()
    {
        struct Answer
        {
            pa_threaded_mainloop *loop;
            std::optional<ServerDefaults> defaults;
        } answer{m_loop, std::nullopt};
        auto callback = [](pa_context *, const pa_server_info *info, void *data) {
            auto *answer = static_cast<Answer *>(data);
            if (info)
                answer->defaults = ServerDefaults{QByteArray(info->default_sink_name ? info->default_sink_name : ""),
                                                  QByteArray(info->default_source_name ? info->default_source_name : "")};
            pa().pa_threaded_mainloop_signal(answer->loop, 0);
        };
        if (!await(pa().pa_context_get_server_info(m_context, callback, &answer)))
            return std::nullopt;
        return answer.defaults;
    }

    // By name when `name` is given, otherwise by index. Call under lock().
    Lookup<SinkFacts> sink(const QByteArray &name, quint32 index = PA_INVALID_INDEX)
    {
        return lookUp<SinkFacts, pa_sink_info>(name, index, pa().pa_context_get_sink_info_by_name,
                                               pa().pa_context_get_sink_info_by_index, [](const pa_sink_info &info) {
                                                   return SinkFacts{info.index, QByteArray(info.name),
                                                                    QByteArray(info.monitor_source_name), info.sample_spec,
                                                                    info.channel_map};
                                               });
    }

    Lookup<SourceFacts> source(const QByteArray &name, quint32 index = PA_INVALID_INDEX)
    {
        return lookUp<SourceFacts, pa_source_info>(name, index, pa().pa_context_get_source_info_by_name,
                                                   pa().pa_context_get_source_info_by_index, [](const pa_source_info &info) {
                                                       return SourceFacts{info.index, QByteArray(info.name),
                                                                          info.monitor_of_sink != PA_INVALID_INDEX};
                                                   });
    }

    // Connects a float capture stream on `device` (the default source when empty); nullptr when it
    // cannot be opened (lastError() tells why). Call under lock().
    pa_stream *openRecord(const QByteArray &device, const pa_sample_spec &format, const pa_channel_map *channels,
                          int fragmentMilliseconds, pa_stream_flags_t flags, pa_stream_request_cb_t onRead,
                          void *readContext)
    {
        pa_stream *stream = pa().pa_stream_new(m_context, "Recording", &format, channels);
        if (!stream)
            return nullptr;
        pa().pa_stream_set_state_callback(stream, &PulseConnection::signalStream, m_loop);
        if (onRead)
            pa().pa_stream_set_read_callback(stream, onRead, readContext);
        pa_buffer_attr attributes;
        attributes.maxlength = uint32_t(-1);
        attributes.tlength = uint32_t(-1);
        attributes.prebuf = uint32_t(-1);
        attributes.minreq = uint32_t(-1);
        attributes.fragsize = uint32_t(pa().pa_usec_to_bytes(pa_usec_t(fragmentMilliseconds) * 1000, &format));
        if (pa().pa_stream_connect_record(stream, device.isEmpty() ? nullptr : device.constData(), &attributes,
                                          pa_stream_flags_t(flags | PA_STREAM_ADJUST_LATENCY))
            < 0) {
            closeStream(stream);
            return nullptr;
        }
        for (;;) {
            const pa_stream_state_t state = pa().pa_stream_get_state(stream);
            if (state == PA_STREAM_READY)
                return stream;
            if (!PA_STREAM_IS_GOOD(state)) {
                closeStream(stream);
                return nullptr;
            }
            wait();
        }
    }

    // Mono float on the default source in 50 ms fragments. Call under lock().
    pa_stream *openCapture(int sampleRate, pa_stream_request_cb_t onRead, void *readContext)
    {
        const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, uint32_t(sampleRate), 1};
        // Fragments of 50 ms: the meter and the writer see fresh audio twenty times a second.
        return openRecord({}, format, nullptr, 50, PA_STREAM_NOFLAGS, onRead, readContext);
    }

    // Call under lock().
    static void closeStream(pa_stream *stream)
    {
        if (!stream)
            return;
        pa().pa_stream_set_read_callback(stream, nullptr, nullptr);
        pa().pa_stream_set_state_callback(stream, nullptr, nullptr);
        if (PA_STREAM_IS_GOOD(pa().pa_stream_get_state(stream)))
            pa().pa_stream_disconnect(stream);
        pa().pa_stream_unref(stream);
    }

private:
    static void onContextState(pa_context *context, void *self)
    {
        auto *connection = static_cast<PulseConnection *>(self);
        pa().pa_threaded_mainloop_signal(connection->m_loop, 0);
        if (pa().pa_context_get_state(context) == PA_CONTEXT_FAILED && connection->m_lost)
            std::exchange(connection->m_lost, nullptr)();
    }

    template<typename Facts, typename Info, typename ByName, typename ByIndex, typename Read>
    Lookup<Facts> lookUp(const QByteArray &name, quint32 index, ByName byName, ByIndex byIndex, Read read)
    {
        struct Answer
        {
            pa_threaded_mainloop *loop;
            Read read;
            std::optional<Facts> facts;
        } answer{m_loop, read, std::nullopt};
        auto callback = [](pa_context *, const Info *info, int, void *data) {
            auto *answer = static_cast<Answer *>(data);
            if (info && !answer->facts)
                answer->facts = answer->read(*info);
            pa().pa_threaded_mainloop_signal(answer->loop, 0);
        };
        pa_operation *operation = name.isEmpty() ? byIndex(m_context, index, callback, &answer)
                                                 : byName(m_context, name.constData(), callback, &answer);
        Lookup<Facts> lookup;
        // A missing device ends the operation with an error; a dead connection cannot even start one.
        const bool started = operation != nullptr;
        await(operation);
        lookup.facts = answer.facts;
        lookup.failed = !started || (!lookup.facts && pa().pa_context_errno(m_context) != PA_ERR_NOENTITY);
        return lookup;
    }

    void release()
    {
        if (m_loop)
            pa().pa_threaded_mainloop_stop(m_loop);
        m_lost = nullptr;
        if (m_context) {
            pa().pa_context_disconnect(m_context);
            pa().pa_context_unref(m_context);
            m_context = nullptr;
        }
        if (m_loop) {
            pa().pa_threaded_mainloop_free(m_loop);
            m_loop = nullptr;
        }
    }

    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    std::function<void()> m_lost;
};

} // namespace quorvel::pulse
