/*
 * Captures meeting audio from the default sink's monitor and the default microphone, and reports
 * device changes. Each graph has its own connection: microphone reads fill a backlog, and each
 * monitor fragment takes as many frames from it, gets a timestamp and goes to the cycle sink. Both
 * reads happen on the graph's one connection thread, so the backlog and the timeline need no lock.
 * The host has a separate control connection that looks up devices and turns subscription events
 * into listener calls. There connectionMutex covers opening and using that connection, and
 * watchMutex covers the list of listeners.
 */
#include "audio/PulseCaptureGraphHost.h"

#include "audio/PulseConnection.h"
#include "audio/PulseLibrary.h"
#include "audio/SilentOutputStream.h"

#include <QtCore/QList>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <vector>

#include <time.h>

namespace quorvel {

using pulse::pa;
using pulse::PulseConnection;

namespace {

// Each fragment is one IO cycle; 20 ms keeps the microphone and the monitor close together.
constexpr int cycleMilliseconds = 20;

quint64 monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return quint64(now.tv_sec) * 1000000000ull + quint64(now.tv_nsec);
}

// The microphone's newest frames, up to a fixed backlog; the storage is allocated once.
class MicrophoneBacklog
{
public:
    // A capacity of at least 1 keeps the modulo in push(), pop() and drop() from dividing by zero.
    explicit MicrophoneBacklog(qsizetype capacity)
        : m_samples(size_t(std::max<qsizetype>(capacity, 1)))
    {
    }

    void push(const float *samples, qsizetype count)
    {
        const auto capacity = qsizetype(m_samples.size());
        if (count >= capacity) {
            samples += count - capacity;
            count = capacity;
        }
        // Room is made by dropping the oldest frames. With a capacity of 5 and 4 frames held,
        // pushing 3 gives an overflow of 2: two old frames go, and the ring is full again with 5.
        const qsizetype overflow = m_size + count - capacity;
        if (overflow > 0)
            drop(overflow);
        for (qsizetype i = 0; i < count; ++i)
            m_samples[size_t((m_start + m_size + i) % capacity)] = samples ? samples[i] : 0.0f;
        m_size += count;
    }

    // Fills `count` frames, oldest first; silence where the backlog runs short.
    void pop(float *into, qsizetype count)
    {
        const auto capacity = qsizetype(m_samples.size());
        const qsizetype taken = std::min(count, m_size);
        for (qsizetype i = 0; i < taken; ++i)
            into[i] = m_samples[size_t((m_start + i) % capacity)];
        // Holding 300 frames when 960 are asked for gives 300 samples and 660 zeros, so the
        // caller's block is full whatever the microphone delivered.
        std::fill(into + taken, into + count, 0.0f);
        drop(taken);
    }

private:
    void drop(qsizetype count)
    {
        m_start = (m_start + count) % qsizetype(m_samples.size());
        m_size -= count;
    }

    // A ring: m_start is the oldest frame, and the next one is written at m_start + m_size, modulo
    // the capacity.
    std::vector<float> m_samples;
    qsizetype m_start = 0;
    qsizetype m_size = 0;
};

// Dates a stream's frames on the monotonic clock. A read callback can run late but never early, so of
// the stream's start times it implies (callback time - frames received / rate) the earliest one of the
// last second is the least delayed; frames are dated from it at the stream's own rate. The dates then
// carry no scheduling jitter, which a rate measured over a quarter-second window would take for a
// change of rate.
class StreamTimeline
{
public:
    explicit StreamTimeline(double rate)
        : m_rate(rate)
    {
    }

    // `frames` have arrived by `now` (those still queued included).
    void observe(quint64 now, quint64 frames)
    {
        // At 48 kHz, 4800 frames seen at 10.100 s put the start at 10.000 s. The same frames seen
        // 15 ms late put it at 10.015 s, and timeOf() picks the earlier.
        m_starts[m_next] = qint64(now) - qint64(double(frames) / m_rate * 1e9);
        m_next = (m_next + 1) % m_starts.size();
        m_count = std::min(m_count + 1, m_starts.size());
    }

    // Needs an observe() first, for a start to count from. With a start of 10.000 s at 48 kHz,
    // frame 9600 is dated 10.200 s.
    quint64 timeOf(quint64 frame) const
    {
        const qint64 start = *std::min_element(m_starts.begin(), m_starts.begin() + m_count);
        return quint64(std::max<qint64>(start + qint64(double(frame) / m_rate * 1e9), 0));
    }

private:
    double m_rate;
    // 50 starts at one per 20 ms cycle make up the last second. Old ones are overwritten, so a
    // slow drift between the stream's clock and the monotonic one is followed.
    std::array<qint64, 50> m_starts{};
    size_t m_next = 0;
    size_t m_count = 0;
};

class PulseCaptureGraph final : public LiveCaptureGraph
{
public:
    PulseCaptureGraph(std::shared_ptr<CaptureCycleSink> sink)
        : m_sink(std::move(sink))
    {
    }
    ~PulseCaptureGraph() override { tearDown(); }

    // Opens both streams corked, registers with the sink, then starts them. Throws CaptureGraphError.
    void build(std::optional<double> advertisedRateOverride, MicrophoneNeed need)
    {
        m_microphoneNeed = need;
        try {
            m_connection = std::make_unique<PulseConnection>("quorvel.meeting.capture");
        } catch (const AudioError &) {
            throw CaptureGraphError(CaptureGraphFailure::serverUnavailable, PA_ERR_CONNECTIONREFUSED);
        }
        m_connection->lock();
        try {
            open();
        } catch (...) {
            // The lock is released by hand, so an exception has to pass through here. Streams
            // already opened are closed by tearDown() when the caller drops the graph.
            m_connection->unlock();
            throw;
        }
        m_connection->unlock();

        const double nominal = m_rate > 0 ? double(m_rate) : 48000.0;
        // The sink must know the graph and give its token before audio flows, since each cycle
        // carries that token. The override changes only the rate told to the sink; the streams
        // keep m_rate.
        m_token = m_sink->beginGraph(m_output, advertisedRateOverride.value_or(nominal));

        m_connection->lock();
        const bool started = uncork(m_monitor) && (!m_microphone || uncork(m_microphone));
        const int code = started ? 0 : m_connection->lastError();
        m_connection->unlock();
        if (!started)
            throw CaptureGraphError(CaptureGraphFailure::captureFailed, code);
        // Silence into the same sink keeps it rendering like a device while the call is quiet.
        m_keepAlive = SilentOutputStream::start(m_sinkName);
    }

    std::optional<quint32> inputDevice() const override { return m_input; }
    quint32 outputDevice() const override { return m_output; }
    bool keepAliveRunning() override { return m_keepAlive && m_keepAlive->isRunning(); }
    void startKeepAlive() override
    {
        // stopKeepAlive() keeps the object, so it is restarted here; a new one is made only if
        // none exists.
        if (m_keepAlive)
            m_keepAlive->restart();
        else
            m_keepAlive = SilentOutputStream::start(m_sinkName);
    }
    void stopKeepAlive() override
    {
        if (m_keepAlive)
            m_keepAlive->stop();
    }

    bool connectionLost() override
    {
        // A graph that was torn down counts as lost. A missing microphone does not, since a graph
        // may run without one, but a missing monitor does.
        if (!m_connection)
            return true;
        m_connection->lock();
        const auto streamRuns = [](pa_stream *stream) { return !stream || pa().pa_stream_get_state(stream) == PA_STREAM_READY; };
        const bool alive = m_connection->isReady() && m_monitor && streamRuns(m_monitor) && streamRuns(m_microphone);
        m_connection->unlock();
        return !alive;
    }

    void tearDown() override
    {
        // A second call, such as the destructor's after an explicit one, finds no connection and
        // returns. The lock is given up before the connection is reset, because its thread needs
        // it to finish.
        m_keepAlive.reset();
        if (!m_connection)
            return;
        m_connection->lock();
        PulseConnection::closeStream(m_monitor);
        PulseConnection::closeStream(m_microphone);
        m_monitor = nullptr;
        m_microphone = nullptr;
        m_connection->unlock();
        // Stops the connection's thread: no callback runs after this.
        m_connection.reset();
    }

private:
    // Under the connection's lock.
    void open()
    {
        const std::optional<pulse::ServerDefaults> defaults = m_connection->serverDefaults();
        if (!defaults)
            throw CaptureGraphError(CaptureGraphFailure::captureFailed, m_connection->lastError());
        if (defaults->sink.isEmpty())
            throw CaptureGraphError(CaptureGraphFailure::noOutputDevice);
        const pulse::Lookup<pulse::SinkFacts> sink = m_connection->sink(defaults->sink);
        if (!sink.facts || sink.facts->monitorSource.isEmpty())
            throw CaptureGraphError(CaptureGraphFailure::noOutputDevice);
        std::optional<pulse::SourceFacts> microphone;
        if (!defaults->source.isEmpty()) {
            const pulse::Lookup<pulse::SourceFacts> source = m_connection->source(defaults->source);
            // A monitor as default source would record the output a second time, so it is treated
            // as no microphone. MicrophoneNeed::required does not make that an error; only a
            // microphone that fails to open is one.
            if (source.facts && !source.facts->isMonitor)
                microphone = source.facts;
        }

        m_output = sink.facts->index;
        m_sinkName = sink.facts->name;
        m_rate = sink.facts->sampleFormat.rate;
        // A 192000 Hz sink is read at 48000 Hz, while 96000 Hz is kept as it is.
        // audioDeviceNominalSampleRate() applies the same rule, so both must change together.
        if (m_rate > PulseCaptureGraphHost::highestCaptureRate)
            m_rate = PulseCaptureGraphHost::resampledCaptureRate;
        m_channels = std::max(int(sink.facts->sampleFormat.channels), 1);
        m_frameBytes = qsizetype(sizeof(float)) * m_channels;
        m_timeline = std::make_unique<StreamTimeline>(double(m_rate));
        // At 48 kHz this holds 9600 frames. The timeline and the backlog exist before a stream
        // opens, because the read callbacks use them without a check.
        m_backlog = std::make_unique<MicrophoneBacklog>(
            qsizetype(std::ceil(PulseCaptureGraphHost::microphoneBacklogSeconds * m_rate)));

        // A stream must not follow its device elsewhere when it goes: the engine rebuilds instead.
        const auto flags = pa_stream_flags_t(PA_STREAM_START_CORKED | PA_STREAM_DONT_MOVE);
        const pa_sample_spec systemFormat{PA_SAMPLE_FLOAT32NE, m_rate, uint8_t(m_channels)};
        m_monitor = m_connection->openRecord(sink.facts->monitorSource, systemFormat, &sink.facts->channels,
                                             cycleMilliseconds, flags, &PulseCaptureGraph::onMonitorRead, this);
        if (!m_monitor)
            throw CaptureGraphError(CaptureGraphFailure::systemAudioRefused, m_connection->lastError());
        if (microphone) {
            // The microphone is asked for at the monitor's rate, so one monitor frame matches one
            // microphone frame and a cycle needs no resampling here.
            const pa_sample_spec microphoneFormat{PA_SAMPLE_FLOAT32NE, m_rate, 1};
            m_microphone = m_connection->openRecord(microphone->name, microphoneFormat, nullptr, cycleMilliseconds, flags,
                                                    &PulseCaptureGraph::onMicrophoneRead, this);
            if (m_microphone)
                m_input = microphone->index;
            else if (m_microphoneNeed == MicrophoneNeed::required)
                throw CaptureGraphError(CaptureGraphFailure::microphoneRefused, m_connection->lastError());
        }
    }

    // Under the connection's lock.
    bool uncork(pa_stream *stream) { return m_connection->await(pa().pa_stream_cork(stream, 0, &succeeded, m_connection->loop())); }

    static void succeeded(pa_stream *, int, void *loop) { pa().pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0); }

    // On the connection's thread.
    static void onMicrophoneRead(pa_stream *stream, size_t, void *self)
    {
        auto *graph = static_cast<PulseCaptureGraph *>(self);
        const void *data = nullptr;
        size_t bytes = 0;
        while (pa().pa_stream_readable_size(stream) > 0) {
            if (pa().pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
                return;
            // A hole (no data) is silence of that length.
            graph->m_backlog->push(static_cast<const float *>(data), qsizetype(bytes / sizeof(float)));
            pa().pa_stream_drop(stream);
        }
    }

    static void onMonitorRead(pa_stream *stream, size_t, void *self)
    {
        static_cast<PulseCaptureGraph *>(self)->takeMonitor(stream);
    }

    // Runs one cycle for each queued fragment that holds a whole frame. m_monitorFrames counts the
    // frames already handed on, so adding the queued ones gives the total that has arrived by now.
    void takeMonitor(pa_stream *stream)
    {
        // The newest queued frame was captured about now.
        m_timeline->observe(monotonicNanoseconds(),
                            m_monitorFrames + quint64(qsizetype(pa().pa_stream_readable_size(stream)) / m_frameBytes));
        const void *data = nullptr;
        size_t bytes = 0;
        while (pa().pa_stream_readable_size(stream) > 0) {
            if (pa().pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
                return;
            const qsizetype frames = qsizetype(bytes) / m_frameBytes;
            if (frames > 0) {
                const auto *system = static_cast<const float *>(data);
                // A hole in the monitor still counts as time: zeros stand in for it, so the sample
                // time keeps in step with the clock.
                if (!system) {
                    ensureSize(m_gap, frames * m_channels);
                    std::fill_n(m_gap.begin(), frames * m_channels, 0.0f);
                    system = m_gap.data();
                }
                CaptureTimestamp timestamp;
                timestamp.sampleTime = double(m_monitorFrames);
                // Both values describe the fragment's first frame, since the counter moves on only
                // after the hand-over.
                timestamp.hostNanoseconds = m_timeline->timeOf(m_monitorFrames);

                CaptureBuffer buffers[2];
                qsizetype count = 0;
                if (m_microphone) {
                    // The microphone comes first when there is one, so the system audio is the
                    // last buffer in either case. m_voice, m_gap and the server's fragment are
                    // reused after handleInput() returns, so the pointers are valid only during
                    // the call.
                    ensureSize(m_voice, frames);
                    m_backlog->pop(m_voice.data(), frames);
                    buffers[count++] = {m_voice.data(), frames * qsizetype(sizeof(float)), 1};
                }
                buffers[count++] = {system, frames * m_frameBytes, m_channels};
                m_sink->handleInput(std::span<const CaptureBuffer>(buffers, size_t(count)), timestamp, m_token);
                m_monitorFrames += frames;
            }
            pa().pa_stream_drop(stream);
        }
    }

    // Grows but never shrinks, so the audio callback allocates here only for a fragment larger
    // than those before it.
    static void ensureSize(std::vector<float> &buffer, qsizetype size)
    {
        if (qsizetype(buffer.size()) < size)
            buffer.resize(size_t(size));
    }

    std::shared_ptr<CaptureCycleSink> m_sink;
    std::unique_ptr<PulseConnection> m_connection;
    std::unique_ptr<SilentOutputStream> m_keepAlive;
    // Kept so that the keep-alive plays into the sink being captured, even if the default sink has
    // changed since.
    QByteArray m_sinkName;
    pa_stream *m_monitor = nullptr;
    pa_stream *m_microphone = nullptr;
    quint32 m_output = PA_INVALID_INDEX;
    std::optional<quint32> m_input;
    MicrophoneNeed m_microphoneNeed = MicrophoneNeed::required;
    uint32_t m_rate = 0;
    int m_channels = 1;
    qsizetype m_frameBytes = sizeof(float);
    quint64 m_token = 0;
    quint64 m_monitorFrames = 0;
    std::unique_ptr<StreamTimeline> m_timeline;
    std::unique_ptr<MicrophoneBacklog> m_backlog;
    std::vector<float> m_voice;
    std::vector<float> m_gap;
};

} // namespace

// The control connection answers questions and carries the subscription; it is opened on first use
// and again after the server went away.
struct PulseCaptureGraphHost::Private
{
    // One registered callback. It runs with watchMutex held, so it must not add or remove a
    // listener itself.
    struct Watch
    {
        quint64 id;
        std::optional<CaptureDeviceRole> role; // none: the default devices
        quint32 device;
        std::function<void()> changed;
    };

    // Ends its watch when destroyed. The destructor waits for watchMutex, so a running callback
    // has finished by then and none starts afterwards. It refers to the host's data, so it must go
    // before the host does.
    class Listener final : public DeviceListener
    {
    public:
        Listener(Private &host, quint64 id)
            : m_host(host)
            , m_id(id)
        {
        }
        ~Listener() override
        {
            std::lock_guard guard(m_host.watchMutex);
            m_host.watches.removeIf([this](const Watch &watch) { return watch.id == m_id; });
        }

    private:
        Private &m_host;
        quint64 m_id;
    };

    std::mutex connectionMutex;
    std::unique_ptr<PulseConnection> control;

    // Taken on the connection's thread while listeners are called, and by a listener's removal.
    std::mutex watchMutex;
    QList<Watch> watches;
    quint64 nextWatch = 1;
    pulse::ServerDefaults knownDefaults;

    // With connectionMutex held: a ready connection, or nullptr when the server cannot be reached.
    PulseConnection *connection()
    {
        if (control) {
            control->lock();
            const bool ready = control->isReady();
            control->unlock();
            if (ready)
                return control.get();
            control.reset();
        }
        try {
            control = std::make_unique<PulseConnection>();
        } catch (const AudioError &) {
            return nullptr;
        }
        control->lock();
        // The starting defaults are stored before events are subscribed, so the first server event
        // is compared with real names. Where both locks are needed, the connection's comes before
        // watchMutex: event callbacks already hold the loop's lock when they take the mutex, so
        // the reverse order could deadlock.
        if (const std::optional<pulse::ServerDefaults> defaults = control->serverDefaults()) {
            std::lock_guard guard(watchMutex);
            knownDefaults = *defaults;
        }
        pa().pa_context_set_subscribe_callback(control->context(), &Private::onEvent, this);
        // A server that goes away takes every device with it: each watch hears of it, and the next
        // question opens a new connection.
        control->setLostHandler([this] { call([](const Watch &) { return true; }); });
        control->await(pa().pa_context_subscribe(
            control->context(),
            pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER),
            &Private::subscribed, control->loop()));
        control->unlock();
        return control.get();
    }

    static void subscribed(pa_context *, int, void *loop) { pa().pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0); }

    // On the control connection's thread.
    static void onEvent(pa_context *context, pa_subscription_event_type_t event, uint32_t index, void *self)
    {
        const auto facility = event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const auto type = event & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        auto *host = static_cast<Private *>(self);
        if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
            // A callback on the loop's thread must not wait for the server, so the defaults are
            // asked for asynchronously and onServerInfo() goes on from there. The unref gives up
            // only this reference; the request still runs.
            if (pa_operation *operation = pa().pa_context_get_server_info(context, &Private::onServerInfo, self))
                pa().pa_operation_unref(operation);
        } else if (type == PA_SUBSCRIPTION_EVENT_REMOVE
                   && (facility == PA_SUBSCRIPTION_EVENT_SINK || facility == PA_SUBSCRIPTION_EVENT_SOURCE)) {
            const auto role = facility == PA_SUBSCRIPTION_EVENT_SINK ? CaptureDeviceRole::output : CaptureDeviceRole::input;
            // Sinks and sources are numbered separately, so the role is compared too: removing
            // sink 3 must not call a watch on source 3.
            host->call([role, index](const Watch &watch) { return watch.role == role && watch.device == index; });
        }
    }

    static void onServerInfo(pa_context *, const pa_server_info *info, void *self)
    {
        if (!info)
            return;
        auto *host = static_cast<Private *>(self);
        const QByteArray sink(info->default_sink_name ? info->default_sink_name : "");
        const QByteArray source(info->default_source_name ? info->default_source_name : "");
        {
            std::lock_guard guard(host->watchMutex);
            // A server event can also come for other changes, so only new default names count.
            if (sink == host->knownDefaults.sink && source == host->knownDefaults.source)
                return;
            host->knownDefaults = {sink, source};
        }
        // The guard's block has ended by now because call() takes the same mutex, which is not
        // recursive.
        host->call([](const Watch &watch) { return !watch.role; });
    }

    void call(const std::function<bool(const Watch &)> &which)
    {
        std::lock_guard guard(watchMutex);
        for (const Watch &watch : std::as_const(watches)) {
            if (which(watch))
                watch.changed();
        }
    }

    std::unique_ptr<DeviceListener> watch(std::optional<CaptureDeviceRole> role, quint32 device,
                                          std::function<void()> changed)
    {
        {
            // Opening the control connection here gets the events subscribed; without a server the
            // caller gets nullptr and no watch is stored. connectionMutex is released before
            // watchMutex is taken.
            std::lock_guard guard(connectionMutex);
            if (!connection())
                return nullptr;
        }
        std::lock_guard guard(watchMutex);
        const quint64 id = nextWatch++;
        watches.append({id, role, device, std::move(changed)});
        return std::make_unique<Listener>(*this, id);
    }
};

PulseCaptureGraphHost::PulseCaptureGraphHost()
    : d(std::make_unique<Private>())
{
}

PulseCaptureGraphHost::~PulseCaptureGraphHost()
{
    // Left to themselves, the members would be destroyed in reverse order, the watches and their
    // mutex before the connection. Resetting it here stops its thread while they still exist.
    std::lock_guard guard(d->connectionMutex);
    d->control.reset();
}

std::unique_ptr<LiveCaptureGraph> PulseCaptureGraphHost::buildGraph(std::shared_ptr<CaptureCycleSink> sink,
                                                                    std::optional<double> advertisedRateOverride,
                                                                    MicrophoneNeed microphone)
{
    // The graph has its own connection and does not touch the control one. If build() throws, the
    // unique_ptr destroys the graph, which closes what was opened.
    auto graph = std::make_unique<PulseCaptureGraph>(std::move(sink));
    graph->build(advertisedRateOverride, microphone);
    return graph;
}

std::optional<quint32> PulseCaptureGraphHost::defaultDevice(CaptureDeviceRole role)
{
    std::lock_guard guard(d->connectionMutex);
    PulseConnection *connection = d->connection();
    if (!connection)
        return std::nullopt;
    connection->lock();
    // An empty result stands alike for no default device, a failed lookup and a monitor as default
    // source.
    std::optional<quint32> device;
    if (const std::optional<pulse::ServerDefaults> defaults = connection->serverDefaults()) {
        if (role == CaptureDeviceRole::output && !defaults->sink.isEmpty()) {
            if (const auto sink = connection->sink(defaults->sink); sink.facts)
                device = sink.facts->index;
        } else if (role == CaptureDeviceRole::input && !defaults->source.isEmpty()) {
            if (const auto source = connection->source(defaults->source); source.facts && !source.facts->isMonitor)
                device = source.facts->index;
        }
    }
    connection->unlock();
    return device;
}

std::optional<bool> PulseCaptureGraphHost::deviceIsAlive(CaptureDeviceRole role, quint32 device)
{
    std::lock_guard guard(d->connectionMutex);
    PulseConnection *connection = d->connection();
    if (!connection)
        return std::nullopt;
    connection->lock();
    // Three answers: true when the server has the device, false when it answered that it has not,
    // and none when the question failed. A failed question must not look like a removed device.
    std::optional<bool> alive;
    if (role == CaptureDeviceRole::output) {
        const auto sink = connection->sink({}, device);
        if (!sink.failed)
            alive = sink.facts.has_value();
    } else {
        const auto source = connection->source({}, device);
        if (!source.failed)
            alive = source.facts.has_value();
    }
    connection->unlock();
    return alive;
}

std::optional<double> PulseCaptureGraphHost::audioDeviceNominalSampleRate(quint32 outputDevice)
{
    std::lock_guard guard(d->connectionMutex);
    PulseConnection *connection = d->connection();
    if (!connection)
        return std::nullopt;
    connection->lock();
    const auto sink = connection->sink({}, outputDevice);
    connection->unlock();
    if (!sink.facts || sink.facts->sampleFormat.rate == 0)
        return std::nullopt;
    // Gives the rate a graph on this sink would read, which is not always the sink's own: 192000
    // gives 48000, while 44100 stays 44100.
    if (sink.facts->sampleFormat.rate > highestCaptureRate)
        return double(resampledCaptureRate);
    return double(sink.facts->sampleFormat.rate);
}

std::unique_ptr<DeviceListener> PulseCaptureGraphHost::listenForDefaultDevices(std::function<void()> changed)
{
    // The missing role marks a watch on the defaults; the device number is then unused.
    return d->watch(std::nullopt, 0, std::move(changed));
}

std::unique_ptr<DeviceListener> PulseCaptureGraphHost::listenForDeviceAlive(CaptureDeviceRole role, quint32 device,
                                                                            std::function<void()> changed)
{
    // The callback runs when the device is removed and also when the control connection is lost,
    // so a call alone does not prove that the device is gone; deviceIsAlive() can tell.
    return d->watch(role, device, std::move(changed));
}

} // namespace quorvel
