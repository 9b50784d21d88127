/*
 * Wraps the host's live capture in a numbered value that the engine can copy, compare and tear
 * down. Build failures leave here as EngineError, so callers need not know the host's error type.
 */
#include "CaptureGraph.h"

#include "EngineError.h"
#include "MeetingTapWriter.h"
#include "audio/CaptureGraphHost.h"

#include <atomic>

namespace quorvel {

CaptureGraph CaptureGraph::build(CaptureGraphHost &host, std::shared_ptr<MeetingTapWriter> writer,
                                 std::optional<double> advertisedRateOverride, bool microphoneOptional)
{
    static std::atomic<quint64> builds{0};
    std::shared_ptr<LiveCaptureGraph> live;
    try {
        live = host.buildGraph(std::move(writer), advertisedRateOverride,
                               microphoneOptional ? MicrophoneNeed::optional : MicrophoneNeed::required);
    } catch (const CaptureGraphError &failure) {
        throw EngineError::fromGraphFailure(failure);
    }
    // Counting up before use makes the first build 1, so 0 stays the mark of a graph that was not
    // built.
    return CaptureGraph{++builds, live, live->inputDevice(), live->outputDevice()};
}

void CaptureGraph::tearDown() const
{
    if (live)
        live->tearDown();
}

} // namespace quorvel
