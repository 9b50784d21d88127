#pragma once

#include "audio/CaptureGraphHost.h"

namespace quorvel {

// Meeting capture through the PulseAudio client library (also PipeWire's pulse server): system audio
// is the default sink's monitor, the microphone the default source (left out when there is none or
// it is itself a monitor). Both are read as float at the sink's rate on one thread per graph,
// "quorvel.meeting.capture"; the monitor paces the cycles. Device changes come from the server's
// subscription events. A sink's monitor also carries this application's own sounds. Each graph keeps its
// sink rendering with a silent playback stream, its keep-alive.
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
