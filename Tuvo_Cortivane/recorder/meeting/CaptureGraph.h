#pragma once

#include <QtCore/QtGlobal>

#include <memory>
#include <optional>

namespace quorvel {

class CaptureGraphHost;
class LiveCaptureGraph;
class MeetingTapWriter;

// A meeting's running capture graph as the engine keeps it: the devices it was built on and the
// running capture itself (whose output it also keeps alive).
struct CaptureGraph
{
    // A fresh number for every build, so an event of a replaced graph can be told apart.
    quint64 aggregateID = 0;
    std::shared_ptr<LiveCaptureGraph> live;
    std::optional<quint32> inputDeviceID;
    quint32 outputDeviceID = 0;

    // Builds a running graph feeding `writer` over the current default devices. Blocking: call off
    // the UI thread. Throws EngineError with what the user is told.
    // `microphoneOptional`: a microphone that cannot be opened is left out (during a rebuild).
    static CaptureGraph build(CaptureGraphHost &host, std::shared_ptr<MeetingTapWriter> writer,
                              std::optional<double> advertisedRateOverride, bool microphoneOptional = false);
    // Stops the capture; failures are ignored. Blocking.
    void tearDown() const;
};

} // namespace quorvel
