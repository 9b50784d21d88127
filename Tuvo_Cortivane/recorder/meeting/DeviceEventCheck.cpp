/*
 * Decides whether a device event really calls for a new capture graph. The checks run from the
 * lost connection through changed defaults to dead devices, and the first mismatch ends them; the
 * keep-alive is touched only once all of them have passed.
 */
#include "DeviceEventCheck.h"

#include "audio/CaptureGraphHost.h"

namespace quorvel {

DeviceEventCheck DeviceEventCheck::run(CaptureGraphHost &host, LiveCaptureGraph &keepAlive, std::optional<quint32> input,
                                       quint32 output)
{
    const DeviceEventCheck changed{Outcome::devicesChanged, {}};
    // A server back within the debounce names the same devices, but the graph's streams went with it.
    if (keepAlive.connectionLost())
        return changed;
    const std::optional<quint32> currentOutput = host.defaultDevice(CaptureDeviceRole::output);
    if (!currentOutput || *currentOutput != output)
        return changed;
    // Two absent microphones compare equal, but one appearing or vanishing counts as a change.
    if (host.defaultDevice(CaptureDeviceRole::input) != input)
        return changed;
    // Anything other than a definite true counts as a device that is gone.
    if (host.deviceIsAlive(CaptureDeviceRole::output, output) != true)
        return changed;
    if (input && host.deviceIsAlive(CaptureDeviceRole::input, *input) != true)
        return changed;
    if (keepAlive.keepAliveRunning())
        return {Outcome::unchanged, {}};
    try {
        keepAlive.startKeepAlive();
    } catch (const CaptureGraphError &failure) {
        return {Outcome::keepAliveRestartFailed, failure.detail().isEmpty() ? failure.sentence() : failure.detail()};
    }
    return {Outcome::keepAliveRestarted, {}};
}

} // namespace quorvel
