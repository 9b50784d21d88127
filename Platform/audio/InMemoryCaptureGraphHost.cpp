/*
 * Plays the audio system with sets of device numbers and a list of watches, so capture graphs can
 * be built, fed and broken by plain calls. Building takes the current default devices and opens
 * the graph on its sink; deliver() then pushes buffers to the newest graph still running. Device
 * changes call the matching watches on the caller's thread before they return. One mutex guards
 * all this state and stays held during calls to watches and sinks; since tearDown() holds it while
 * forget() locks it again, it has to be recursive.
 */
#include "audio/InMemoryCaptureGraphHost.h"

#include <algorithm>

namespace quorvel {

// Owned by the caller of buildGraph; the host keeps a bare pointer, which tearDown takes off its
// list. The host must outlive the graph, even one already torn down, because the destructor locks
// the host's mutex before it looks at `running`.
class InMemoryCaptureGraphHost::Graph final : public LiveCaptureGraph
{
public:
    Graph(InMemoryCaptureGraphHost &host, std::shared_ptr<CaptureCycleSink> sink, quint64 token,
          std::optional<quint32> input, quint32 output)
        : host(host)
        , sink(std::move(sink))
        , token(token)
        , input(input)
        , output(output)
    {
    }
    ~Graph() override { tearDown(); }

    std::optional<quint32> inputDevice() const override { return input; }
    quint32 outputDevice() const override { return output; }
    bool keepAliveRunning() override
    {
        std::lock_guard guard(host.m_mutex);
        return keepAlive;
    }
    bool connectionLost() override
    {
        std::lock_guard guard(host.m_mutex);
        return lost;
    }
    void startKeepAlive() override
    {
        std::lock_guard guard(host.m_mutex);
        // The refusal is not used up by the throw: later starts are refused as well, and keepAlive
        // stays as it was.
        if (restartRefusal)
            throw CaptureGraphError(CaptureGraphFailure::keepAliveFailed, 0, *restartRefusal);
        keepAlive = true;
    }
    void stopKeepAlive() override
    {
        std::lock_guard guard(host.m_mutex);
        keepAlive = false;
    }
    void tearDown() override
    {
        std::lock_guard guard(host.m_mutex);
        // Makes a second call harmless, as when the destructor follows an explicit tearDown.
        if (!running)
            return;
        running = false;
        host.forget(this);
    }

    InMemoryCaptureGraphHost &host;
    std::shared_ptr<CaptureCycleSink> sink;
    quint64 token;
    std::optional<quint32> input;
    quint32 output;
    bool running = true;
    bool keepAlive = true;
    bool lost = false;
    std::optional<QString> restartRefusal;
};

// Keeps the watch's number and not its place, since the list shifts as others come and go.
// Destroying the listener ends the watch, so the host must still exist then.
class InMemoryCaptureGraphHost::Listener final : public DeviceListener
{
public:
    Listener(InMemoryCaptureGraphHost &host, quint64 id)
        : m_host(host)
        , m_id(id)
    {
    }
    ~Listener() override { m_host.forget(m_id); }

private:
    InMemoryCaptureGraphHost &m_host;
    quint64 m_id;
};

// Starts with output 1 at 48000 and input 2, both as defaults, so a graph can be built without any
// setup.
InMemoryCaptureGraphHost::InMemoryCaptureGraphHost()
{
    m_outputs.insert(1);
    m_inputs.insert(2);
    m_defaultOutput = 1;
    m_defaultInput = 2;
    m_rates.insert(1, 48000);
}

InMemoryCaptureGraphHost::~InMemoryCaptureGraphHost() = default;

std::unique_ptr<LiveCaptureGraph> InMemoryCaptureGraphHost::buildGraph(std::shared_ptr<CaptureCycleSink> sink,
                                                                       std::optional<double> advertisedRateOverride,
                                                                       MicrophoneNeed microphone)
{
    std::lock_guard guard(m_mutex);
    // Counted before any refusal, so failed builds are part of buildCount().
    ++m_builds;
    if (m_buildFailure)
        throw *m_buildFailure;
    // removeDevice leaves the default as it is, so a default can name a device that is gone. For
    // the output this ends the build; for the input, below, the graph goes on without one.
    if (!m_defaultOutput || !m_outputs.contains(*m_defaultOutput))
        throw CaptureGraphError(CaptureGraphFailure::noOutputDevice);
    const quint32 output = *m_defaultOutput;
    std::optional<quint32> input;
    if (m_defaultInput && m_inputs.contains(*m_defaultInput))
        input = m_defaultInput;
    if (input && m_microphoneRefused) {
        if (microphone == MicrophoneNeed::required)
            throw CaptureGraphError(CaptureGraphFailure::microphoneRefused);
        input.reset();
    }
    // The override wins over the device's own rate: with output 1 set to 44100 and an override of
    // 16000 the sink is told 16000, without the override 44100, and 48000 if the device has no
    // rate entry.
    const double rate = advertisedRateOverride.value_or(m_rates.value(output, 48000));
    // Has to come before the sink is moved into the graph. The token is kept there and goes back
    // to the sink with every delivery.
    const quint64 token = sink->beginGraph(output, rate);
    auto graph = std::make_unique<Graph>(*this, std::move(sink), token, input, output);
    m_graphs.append(graph.get());
    return graph;
}

std::optional<quint32> InMemoryCaptureGraphHost::defaultDevice(CaptureDeviceRole role)
{
    std::lock_guard guard(m_mutex);
    return defaultOf(role);
}

std::optional<bool> InMemoryCaptureGraphHost::deviceIsAlive(CaptureDeviceRole role, quint32 device)
{
    std::lock_guard guard(m_mutex);
    return devices(role).contains(device);
}

std::optional<double> InMemoryCaptureGraphHost::audioDeviceNominalSampleRate(quint32 outputDevice)
{
    std::lock_guard guard(m_mutex);
    const auto found = m_rates.constFind(outputDevice);
    // Written as a negation so that NaN, like zero and negative rates, reads as no rate.
    if (found == m_rates.cend() || !(*found > 0))
        return std::nullopt;
    return *found;
}

std::unique_ptr<DeviceListener> InMemoryCaptureGraphHost::listenForDefaultDevices(std::function<void()> changed)
{
    std::lock_guard guard(m_mutex);
    const quint64 id = m_nextWatch++;
    // A watch without a role follows the default devices; its 0 is a filler that removeDevice
    // never gets to compare.
    m_watches.append({id, std::nullopt, 0, std::move(changed)});
    return std::make_unique<Listener>(*this, id);
}

std::unique_ptr<DeviceListener> InMemoryCaptureGraphHost::listenForDeviceAlive(CaptureDeviceRole role, quint32 device,
                                                                               std::function<void()> changed)
{
    std::lock_guard guard(m_mutex);
    const quint64 id = m_nextWatch++;
    m_watches.append({id, role, device, std::move(changed)});
    return std::make_unique<Listener>(*this, id);
}

void InMemoryCaptureGraphHost::addDevice(CaptureDeviceRole role, quint32 device)
{
    std::lock_guard guard(m_mutex);
    devices(role).insert(device);
}

void InMemoryCaptureGraphHost::removeDevice(CaptureDeviceRole role, quint32 device)
{
    std::lock_guard guard(m_mutex);
    // Removing an unknown device calls nobody. Watches on the defaults have no role and so do not
    // match below, even when the removed device is the default.
    if (!devices(role).remove(device))
        return;
    call([role, device](const Watch &watch) { return watch.role == role && watch.device == device; });
}

void InMemoryCaptureGraphHost::setDefaultDevice(CaptureDeviceRole role, std::optional<quint32> device)
{
    std::lock_guard guard(m_mutex);
    // Done before the comparison, so naming the current default again brings back a removed
    // device: after input 2 was removed, setting input 2 inserts it, finds the default unchanged
    // and calls no watch.
    if (device)
        devices(role).insert(*device);
    if (defaultOf(role) == device)
        return;
    defaultOf(role) = device;
    call([](const Watch &watch) { return !watch.role; });
}

void InMemoryCaptureGraphHost::setNominalSampleRate(quint32 outputDevice, std::optional<double> rate)
{
    std::lock_guard guard(m_mutex);
    if (rate)
        m_rates.insert(outputDevice, *rate);
    else
        m_rates.remove(outputDevice);
}

void InMemoryCaptureGraphHost::setMicrophoneRefused(bool refused)
{
    std::lock_guard guard(m_mutex);
    m_microphoneRefused = refused;
}

// Stays in force for every build until it is replaced, or cleared with an empty value.
void InMemoryCaptureGraphHost::setBuildFailure(std::optional<CaptureGraphError> failure)
{
    std::lock_guard guard(m_mutex);
    m_buildFailure = std::move(failure);
}

void InMemoryCaptureGraphHost::restartServerQuickly()
{
    std::lock_guard guard(m_mutex);
    // Marked before the watches are called, so one that asks connectionLost() already gets true.
    // Devices, defaults and the list of graphs stay as they were.
    for (Graph *graph : std::as_const(m_graphs))
        graph->lost = true;
    call([](const Watch &) { return true; });
}

void InMemoryCaptureGraphHost::stopKeepAlive(std::optional<QString> restartRefusal)
{
    std::lock_guard guard(m_mutex);
    if (m_graphs.isEmpty())
        return;
    // Only the newest running graph is touched. Without a refusal, its next startKeepAlive()
    // succeeds.
    m_graphs.last()->keepAlive = false;
    m_graphs.last()->restartRefusal = std::move(restartRefusal);
}

bool InMemoryCaptureGraphHost::deliver(std::span<const CaptureBuffer> buffers, const CaptureTimestamp &timestamp)
{
    std::lock_guard guard(m_mutex);
    if (m_graphs.isEmpty())
        return false;
    Graph *graph = m_graphs.last();
    // Runs the sink on the caller's thread with the mutex held, so another thread's tearDown()
    // waits until the buffers are handled.
    graph->sink->handleInput(buffers, timestamp, graph->token);
    return true;
}

int InMemoryCaptureGraphHost::buildCount() const
{
    std::lock_guard guard(m_mutex);
    return m_builds;
}

int InMemoryCaptureGraphHost::runningGraphCount() const
{
    std::lock_guard guard(m_mutex);
    return int(m_graphs.size());
}

int InMemoryCaptureGraphHost::defaultListenerCount() const
{
    std::lock_guard guard(m_mutex);
    return int(std::count_if(m_watches.cbegin(), m_watches.cend(), [](const Watch &watch) { return !watch.role; }));
}

int InMemoryCaptureGraphHost::aliveListenerCount() const
{
    std::lock_guard guard(m_mutex);
    return int(std::count_if(m_watches.cbegin(), m_watches.cend(), [](const Watch &watch) { return bool(watch.role); }));
}

std::optional<quint32> InMemoryCaptureGraphHost::runningInput() const
{
    std::lock_guard guard(m_mutex);
    return m_graphs.isEmpty() ? std::nullopt : m_graphs.last()->input;
}

std::optional<quint32> InMemoryCaptureGraphHost::runningOutput() const
{
    std::lock_guard guard(m_mutex);
    return m_graphs.isEmpty() ? std::nullopt : std::optional<quint32>(m_graphs.last()->output);
}

void InMemoryCaptureGraphHost::forget(Graph *graph)
{
    std::lock_guard guard(m_mutex);
    m_graphs.removeOne(graph);
}

void InMemoryCaptureGraphHost::forget(quint64 watch)
{
    std::lock_guard guard(m_mutex);
    m_watches.removeIf([watch](const Watch &entry) { return entry.id == watch; });
}

// Expects the caller to hold the mutex. The copy also keeps a function alive while it runs, should
// it remove its own watch; watches added meanwhile are not called this time.
void InMemoryCaptureGraphHost::call(const std::function<bool(const Watch &)> &which)
{
    // A listener may remove itself or another while it runs: call from a copy, skipping the removed.
    const QList<Watch> watches = m_watches;
    for (const Watch &watch : watches) {
        // Looked up afresh for each watch: with 5, 6 and 7 listed, if 5 removes 6, then 6 is
        // skipped and 7 is still called.
        const bool stillThere = std::any_of(m_watches.cbegin(), m_watches.cend(),
                                            [&watch](const Watch &entry) { return entry.id == watch.id; });
        if (stillThere && which(watch))
            watch.changed();
    }
}

QSet<quint32> &InMemoryCaptureGraphHost::devices(CaptureDeviceRole role)
{
    return role == CaptureDeviceRole::input ? m_inputs : m_outputs;
}

// Returns a reference so that setDefaultDevice can assign through it; callers hold the mutex while
// they use it.
std::optional<quint32> &InMemoryCaptureGraphHost::defaultOf(CaptureDeviceRole role)
{
    return role == CaptureDeviceRole::input ? m_defaultInput : m_defaultOutput;
}

} // namespace quorvel
