/*
 * Keeps the time of the agent's last frame and of the oldest unanswered ping, and turns them, with
 * the unsent byte count, into one verdict per check. It reads no clock itself: the caller passes
 * in each time, so all must come from the same clock.
 */
#include "voiceagent/VoiceCallLiveness.h"

namespace quorvel {

VoiceCallLiveness::VoiceCallLiveness(Duration openedAt)
    : m_lastFrame(openedAt)
{
}

void VoiceCallLiveness::pingSent(Duration at)
{
    if (!m_pingOutstandingSince)
        m_pingOutstandingSince = at;
}

void VoiceCallLiveness::pongReceived()
{
    m_pingOutstandingSince.reset();
}

void VoiceCallLiveness::frameReceived(Duration at)
{
    m_lastFrame = at;
}

VoiceCallLiveness::Verdict VoiceCallLiveness::check(Duration now, bool heldToSilence, qint64 unsentBytes) const
{
    // The bound is 320000 bytes and must be exceeded, while the deadlines below count once
    // reached.
    if (unsentBytes > unsentBound)
        return Verdict::sendBacklog;
    if (m_pingOutstandingSince && now - *m_pingOutstandingSince >= pongDeadline)
        return Verdict::pongOverdue;
    if (heldToSilence && now - m_lastFrame >= silenceDeadline)
        return Verdict::agentSilent;
    return Verdict::alive;
}

const char *VoiceCallLiveness::describe(Verdict verdict)
{
    switch (verdict) {
    case Verdict::alive:
        return "alive";
    case Verdict::pongOverdue:
        return "the voice agent stopped answering pings";
    case Verdict::agentSilent:
        return "the voice agent sent nothing while the call was live";
    case Verdict::sendBacklog:
        return "the voice agent stopped reading the call's audio";
    }
    return "unknown";
}

} // namespace quorvel
