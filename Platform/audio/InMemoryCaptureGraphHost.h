#pragma once

#include "audio/CaptureGraphHost.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>

#include <mutex>

namespace quorvel {

// A scripted sound system for tests and demonstrations: devices appear, go away and become the
// defaults when told; graphs are built over the defaults, and the test delivers their IO cycles.
// Listeners are called on the thread that changes the script. Every call is thread-safe; the host
// outlives its graphs and listeners.
class InMemoryCaptureGraphHost final : public CaptureGraphHost
{
public:
    // Output 1 and input 2 exist and are the defaults, at 48000 Hz.
    InMemoryCaptureGraphHost();
    ~InMemoryCaptureGraphHost() override;

    std::unique_ptr<LiveCaptureGraph> buildGraph(std::shared_ptr<CaptureCycleSink> sink,
                                                 std::optional<double> advertisedRateOverride,
                                                 MicrophoneNeed microphone = MicrophoneNeed::required) override;
    std::optional<quint32> defaultDevice(CaptureDeviceRole role) override;
    std::optional<bool> deviceIsAlive(CaptureDeviceRole role, quint32 device) override;
    std::optional<double> audioDeviceNominalSampleRate(quint32 outputDevice) override;
    std::unique_ptr<DeviceListener> listenForDefaultDevices(std::function<void()> changed) override;
    std::unique_ptr<DeviceListener> listenForDeviceAlive(CaptureDeviceRole role, quint32 device,
                                                         std::function<void()> changed) override;

    // The script. A device added is alive; a default that is set is added first.
    void addDevice(CaptureDeviceRole role, quint32 device);
    // The device goes away (its alive listeners are called); a default it was stays named.
    void removeDevice(CaptureDeviceRole role, quint32 device);
    // Calls the default-device listeners when the default changes.
    void setDefaultDevice(CaptureDeviceRole role, std::optional<quint32> device);
    void setNominalSampleRate(quint32 outputDevice, std::optional<double> rate);
    // While set, every build fails with this error.
    void setBuildFailure(std::optional<CaptureGraphError> failure);
    // While set, the default input cannot be opened: a build that needs it fails (microphoneRefused),
    // one that may go without leaves it out.
    void setMicrophoneRefused(bool refused);
    // The server restarts and is back at once with the same devices: every running graph lost its connection,
    // and every listener hears of it.
    void restartServerQuickly();
    // The newest graph's keep-alive stops; with a refusal it will not start again.
    void stopKeepAlive(std::optional<QString> restartRefusal = std::nullopt);

    // Hands one cycle to the newest running graph's sink with its token; false when none runs.
    bool deliver(std::span<const CaptureBuffer> buffers, const CaptureTimestamp &timestamp);

    int buildCount() const;
    int runningGraphCount() const;
    int defaultListenerCount() const;
    int aliveListenerCount() const;
    // Devices of the newest running graph.
    std::optional<quint32> runningInput() const;
    std::optional<quint32> runningOutput() const;

private:
    class Graph;
    class Listener;
    struct Watch
    {
        quint64 id;
        std::optional<CaptureDeviceRole> role; // none: the default devices
        quint32 device;
        std::function<void()> changed;
    };

    void forget(Graph *graph);
    void forget(quint64 watch);
    void call(const std::function<bool(const Watch &)> &which);
    QSet<quint32> &devices(CaptureDeviceRole role);
    std::optional<quint32> &defaultOf(CaptureDeviceRole role);

    mutable std::recursive_mutex m_mutex;
    QSet<quint32> m_outputs;
    QSet<quint32> m_inputs;
    std::optional<quint32> m_defaultOutput;
    std::optional<quint32> m_defaultInput;
    QHash<quint32, double> m_rates;
    std::optional<CaptureGraphError> m_buildFailure;
    bool m_microphoneRefused = false;
    QList<Graph *> m_graphs;
    QList<Watch> m_watches;
    quint64 m_nextWatch = 1;
    int m_builds = 0;
};

} // namespace quorvel
