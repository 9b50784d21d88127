#pragma once

#include <chrono>
#include <optional>

#include <QtCore/QtGlobal>

namespace quorvel {

// Whether a live call's agent is still there. An open socket says nothing on its own: an agent that stops
// reading and writing leaves it open while the microphone's audio piles up unsent. The call checks this at
// every tick of its clock and ends as dropped on any verdict but `alive`.
class VoiceCallLiveness
{
public:
    using Duration = std::chrono::milliseconds;

    enum class Verdict { alive, pongOverdue, agentSilent, sendBacklog };

    // How often the call pings and checks.
    static constexpr Duration checkInterval = std::chrono::seconds(5);
    // A ping unanswered this long: the peer is gone.
    static constexpr Duration pongDeadline = std::chrono::seconds(10);
    // No frame from the agent this long while it should be speaking or listening. Long enough for a user who
    // says nothing for a while; a thinking agent (a tool call) is not held to it.
    static constexpr Duration silenceDeadline = std::chrono::seconds(30);
    // Ten seconds of 16 kHz mono s16le microphone audio waiting to be sent: the agent no longer reads.
    static constexpr qint64 unsentBound = 10 * 16000 * 2;

    explicit VoiceCallLiveness(Duration openedAt);

    // A ping goes out only when none is outstanding, so the deadline runs from the first unanswered one.
    bool shouldPing() const { return !m_pingOutstandingSince.has_value(); }
    void pingSent(Duration at);
    void pongReceived();
    void frameReceived(Duration at);

    // `heldToSilence`: the agent should be speaking or listening now.
    Verdict check(Duration now, bool heldToSilence, qint64 unsentBytes) const;

    static const char *describe(Verdict verdict);

private:
    Duration m_lastFrame;
    std::optional<Duration> m_pingOutstandingSince;
};

} // namespace quorvel
