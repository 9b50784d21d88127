// The meters on both sides' audio of a call.
#include "TuvoCallSession.h"

#include "calls/CallLevelTap.h"
#include "voiceagent/VoiceAgentClient.h"

#include <QtCore/QPointer>

namespace quorvel {

void TuvoCallSession::attachLevelTaps()
{
    if (!m_conversation)
        return;
    if (!m_tappedAgentTrack) {
        if (std::shared_ptr<VoiceAudioTrack> track = m_conversation->agentAudioTrack()) {
            m_agentTap = std::make_shared<CallLevelTap>(m_levels, CallLevelTap::Side::agent);
            track->addRenderer(m_agentTap);
            m_tappedAgentTrack = std::move(track);
        }
    }
    if (!m_tappedInputTrack) {
        if (std::shared_ptr<VoiceAudioTrack> track = m_conversation->localMicrophoneTrack()) {
            m_inputTap = std::make_shared<CallLevelTap>(m_levels, CallLevelTap::Side::user);
            track->addRenderer(m_inputTap);
            m_tappedInputTrack = std::move(track);
        }
    }
}

void TuvoCallSession::startTapAttempts()
{
    m_tapAttempts.reset();
    m_tapAttemptsLeft = tapAttemptLimit;
    // True when no further attempt is due.
    auto attempt = [this] {
        --m_tapAttemptsLeft;
        attachLevelTaps();
        if ((m_tappedAgentTrack && m_tappedInputTrack) || m_tapAttemptsLeft <= 0) {
            m_tapAttemptsLeft = 0;
            return true;
        }
        return false;
    };
    if (attempt())
        return;
    QPointer<TuvoCallSession> self(this);
    // The media connection may come up a little after the call goes live: look again for about 10 s.
    m_tapAttempts = m_services.clock->repeating(tapRetryInterval, [self, attempt] {
        if (!self || self->m_tapAttemptsLeft <= 0)
            return;
        if (attempt()) {
            // Not from inside its own callback: the timer goes on the next turn.
            QMetaObject::invokeMethod(
                self.data(),
                [self] {
                    if (self && self->m_tapAttemptsLeft <= 0)
                        self->m_tapAttempts.reset();
                },
                Qt::QueuedConnection);
        }
    });
}

void TuvoCallSession::detachLevelTaps()
{
    m_tapAttempts.reset();
    m_tapAttemptsLeft = 0;
    if (m_tappedAgentTrack && m_agentTap)
        m_tappedAgentTrack->removeRenderer(m_agentTap);
    if (m_tappedInputTrack && m_inputTap)
        m_tappedInputTrack->removeRenderer(m_inputTap);
    m_tappedAgentTrack.reset();
    m_tappedInputTrack.reset();
    m_agentTap.reset();
    m_inputTap.reset();
    m_levels->reset();
}

} // namespace quorvel
