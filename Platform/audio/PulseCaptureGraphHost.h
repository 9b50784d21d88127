#pragma once

#include "audio/CaptureGraphHost.h"

namespace quorvel {

// Meeting capture through the PulseAudio client library (also PipeWire's pulse server): system audio
// is the default sink's monitor, the microphone the default source (left out when there is none or
// it is itself a monitor). Both are read as float at the sink's rate on one thread per graph,
// "quorvel.meeting.capture"; the monitor paces the cycles. Device changes come from the server's
// subscription events. A sink's monitor also carries this application's own sounds. Each graph keeps its
// sink rendering with a silent playback stream, its keep-alive.
// The monitor's frames are dated on CLOCK_MONOTONIC from the least-delayed read of the last second, so
// callback jitter never reads as a new rate; microphone frames wait in a 200 ms backlog (silence when
// short). Streams do not follow a device that goes: pa_context_subscribe on a control connection reports
// default-device changes and removed devices, and a failing control connection (the server stopped or
// restarts) calls every watch. `connectionLost` tells a graph whose own connection is gone; a server back
// within the debounce names the same devices, so DeviceEventCheck counts it as a device change and the
// graph is rebuilt into the same file. A sink above 96 kHz is read at 48 kHz through the server's resampler.
class PulseCaptureGraphHost final : public CaptureGraphHost
{
public:
    PulseCaptureGraphHost();
    ~PulseCaptureGraphHost() override;

    std::unique_ptr<LiveCaptureGraph> buildGraph(std::shared_ptr<CaptureCycleSink> sink,
                                                 std::optional<double> advertisedRateOverride,
                                                 MicrophoneNeed microphone = MicrophoneNeed::required) override;
    std::optional<quint32> defaultDevice(CaptureDeviceRole role) override;
    std::optional<bool> deviceIsAlive(CaptureDeviceRole role, quint32 device) override;
    std::optional<double> audioDeviceNominalSampleRate(quint32 outputDevice) override;
    std::unique_ptr<DeviceListener> listenForDefaultDevices(std::function<void()> changed) override;
    std::unique_ptr<DeviceListener> listenForDeviceAlive(CaptureDeviceRole role, quint32 device,
                                                         std::function<void()> changed) override;

    // Microphone frames held while they wait for the system audio; older ones are dropped.
    static constexpr double microphoneBacklogSeconds = 0.2;
    // A sink faster than this (the AAC file cannot follow) is read through the server's resampler.
    static constexpr uint32_t highestCaptureRate = 96000;
    static constexpr uint32_t resampledCaptureRate = 48000;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quorvel
