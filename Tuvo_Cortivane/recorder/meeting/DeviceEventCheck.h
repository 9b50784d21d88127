#pragma once

#include <QtCore/QString>

#include <optional>

namespace quorvel {

class CaptureGraphHost;
class LiveCaptureGraph;

// What a device event changed for a running graph, decided off the UI thread.
struct DeviceEventCheck
{
    enum class Outcome {
        keepAliveRestartFailed, // same devices, all alive; the keep-alive stopped and would not start again
        unchanged,              // same devices, all alive, keep-alive running
        keepAliveRestarted,     // same devices, all alive; the keep-alive had stopped and was started again
        devicesChanged,         // a default device differs from the graph's, a graph device is gone, or the
                                // graph's server connection is (the server restarted)
    };

    Outcome outcome = Outcome::unchanged;
    // Why the keep-alive would not restart.
    QString reason;

    // Reads whether the graph's connection still stands, compares the current default devices with the
    // graph's, reads whether its devices are alive,
    // and restarts a stopped keep-alive. Blocking.
    static DeviceEventCheck run(CaptureGraphHost &host, LiveCaptureGraph &keepAlive, std::optional<quint32> input,
                                quint32 output);
};

} // namespace quorvel
