#pragma once

#include "support/QuorvelError.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace quorvel {

// One buffer of an IO cycle: interleaved 32-bit float samples; no data for a gap.
struct CaptureBuffer
{
    const float *data = nullptr;
    qsizetype byteSize = 0;
    int channels = 1;
};

// When a cycle's first frame was captured: its position in the clock master's stream, and the
// monotonic host time in nanoseconds. Either may be unknown.
struct CaptureTimestamp
{
    std::optional<double> sampleTime;
    std::optional<quint64> hostNanoseconds;
};

// Takes the IO cycles of the capture graphs built for it. Both calls may come from any thread.
class CaptureCycleSink
{
public:
    virtual ~CaptureCycleSink() = default;
    // A new graph clocked by `clockMaster` at `rate` Hz; answers the token its cycles carry.
    virtual quint64 beginGraph(quint32 clockMaster, double rate) = 0;
    // One cycle: [microphone, system audio], or [system audio] alone without a microphone.
    virtual void handleInput(std::span<const CaptureBuffer> buffers, const CaptureTimestamp &timestamp, quint64 token) = 0;
};

enum class CaptureDeviceRole {
    input,  // the microphone (a capture source)
    output, // what the computer plays (a sink), the graph's clock master
};

// Whether a graph may be built without the microphone when it cannot be opened: not at the start (the
// user is told), but during a rebuild, so that the other side of the call keeps being recorded.
enum class MicrophoneNeed { required, optional };

enum class CaptureGraphFailure {
    ownProcessUnavailable, // this process cannot be told apart from the others
    systemAudioRefused,    // the system-audio capture was refused (status: the platform's code)
    noOutputDevice,        // no default output device, or it cannot be named
    aggregateFailed,       // the devices cannot be combined (status)
    keepAliveFailed,       // the output's keep-alive does not start (detail: why)
    ioProcedureFailed,     // the capture callback cannot be installed (status)
    captureFailed,         // the capture does not start (status)
    microphoneRefused,     // the default input exists but cannot be opened
    serverUnavailable,     // the sound server cannot be reached (not running, or restarting)
};

// A graph that could not be built or restarted; the sentence is for logs, callers choose the user's.
class CaptureGraphError : public KindedError<CaptureGraphFailure>
{
public:
    CaptureGraphError(CaptureGraphFailure kind, int status = 0, QString detail = {});

    int status() const noexcept { return m_status; }
    const QString &detail() const noexcept { return m_detail; }

private:
    int m_status;
    QString m_detail;
};

// A running graph: system audio and the microphone flow into its sink until tearDown().
class LiveCaptureGraph
{
public:
    // Tears the graph down when that was not done before.
    virtual ~LiveCaptureGraph() = default;

    virtual std::optional<quint32> inputDevice() const = 0;
    virtual quint32 outputDevice() const = 0;
    // Whether the output is kept running on the graph's behalf.
    virtual bool keepAliveRunning() = 0;
    // Whether the graph's connection to the sound server has gone, and every stream with it. A server that
    // restarted quickly answers again with the same devices, but not on this connection. Blocking.
    virtual bool connectionLost() = 0;
    // Starts the keep-alive again; throws CaptureGraphError (keepAliveFailed). Blocking.
    virtual void startKeepAlive() = 0;
    // Stops the keep-alive alone, as a device that drops it would; the capture goes on. Blocking.
    virtual void stopKeepAlive() = 0;
    // Stops the capture; no cycle reaches the sink once it returns. Blocking; failures are ignored.
    virtual void tearDown() = 0;
};

// A device watch; destroying it removes the listener, and no call follows once the destructor returns.
class DeviceListener
{
public:
    virtual ~DeviceListener() = default;
};

// The sound system as a meeting recording needs it: building capture graphs of what the computer
// plays and the microphone, reading the default devices, and watching them change. The blocking
// calls belong on worker threads; listeners are called on the sound system's own thread.
class CaptureGraphHost
{
public:
    virtual ~CaptureGraphHost() = default;

    // Builds and starts a graph over the current default devices, registered with `sink` through
    // beginGraph at the graph's rate (`advertisedRateOverride`, else the output's nominal rate, else
    // 48000 Hz). Throws CaptureGraphError; a failed build leaves nothing running.
    virtual std::unique_ptr<LiveCaptureGraph> buildGraph(std::shared_ptr<CaptureCycleSink> sink,
                                                         std::optional<double> advertisedRateOverride,
                                                         MicrophoneNeed microphone = MicrophoneNeed::required)
        = 0;
    // None when there is no such device (for input: also when the default input is not a microphone).
    virtual std::optional<quint32> defaultDevice(CaptureDeviceRole role) = 0;
    // Whether the device still exists; none when that cannot be read.
    virtual std::optional<bool> deviceIsAlive(CaptureDeviceRole role, quint32 device) = 0;
    // The output device's nominal sample rate, when known and above 0.
    virtual std::optional<double> audioDeviceNominalSampleRate(quint32 outputDevice) = 0;

    // Called when the default input or output device changes, and when the connection to the sound
    // server is lost (every device is gone then); nullptr when it cannot be watched.
    virtual std::unique_ptr<DeviceListener> listenForDefaultDevices(std::function<void()> changed) = 0;
    // Called when the device goes away, or the sound server with it; nullptr when it cannot be watched.
    virtual std::unique_ptr<DeviceListener> listenForDeviceAlive(CaptureDeviceRole role, quint32 device,
                                                                 std::function<void()> changed)
        = 0;
};

} // namespace quorvel
