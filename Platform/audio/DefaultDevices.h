#pragma once

#include "audio/CaptureGraphHost.h"

#include <QtCore/QString>

#include <optional>

namespace quorvel {

// The sound server's default sink or source as diagnostics name it.
struct DefaultDeviceFacts
{
    QString name;        // the server's name of it (stable across restarts, like a device UID)
    QString description; // what a person reads; may be empty
    quint32 index = 0;
    int channels = 0;
    double rate = 0;
};

// The facts, or why there are none: `status` is the server's error code (0 when the server answered
// that there is no such default).
struct DefaultDeviceLookup
{
    std::optional<DefaultDeviceFacts> facts;
    int status = 0;
};

// Asks the server (pa_context_get_server_info, then the sink or source). Blocking: a round trip.
DefaultDeviceLookup lookUpDefaultDevice(CaptureDeviceRole role);

// "<description> (id <index>, <rate> Hz)"; "id <index>" when the device has no description; "unknown" when
// the default cannot be read. Blocking.
QString describeDefaultDevice(CaptureDeviceRole role);

} // namespace quorvel
