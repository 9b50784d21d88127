/*
 * Plays a voice conversation and its client in memory: sends are recorded for later reading, and
 * state moves only through the publish calls. A start is recorded first, then fails, waits or
 * returns its conversation in the connecting state; sends are refused until setState() makes it
 * active.
 */
#include "voiceagent/ScriptedVoiceAgentClient.h"

#include "voiceagent/VoiceAgentError.h"

namespace quorvel {

void ScriptedVoiceConversation::refuseUnlessConnected() const
{
    if (m_sendsFail || state() != State::active)
        throw VoiceAgentError(VoiceAgentErrorKind::notConnected, QStringLiteral("The call is not connected."));
}

QCoro::Task<> ScriptedVoiceConversation::sendUserMessage(QString text)
{
    // Checked before recording, so a refused text never shows up in the lists; the error reaches
    // the caller through the awaited task.
    refuseUnlessConnected();
    m_userMessages.append(text);
    appendMessage({QStringLiteral("user"), text});
    co_return;
}

QCoro::Task<> ScriptedVoiceConversation::sendContextualUpdate(QString text)
{
    refuseUnlessConnected();
    m_contextualUpdates.append(text);
    co_return;
}

QCoro::Task<> ScriptedVoiceConversation::sendUserActivity()
{
    refuseUnlessConnected();
    ++m_userActivity;
    co_return;
}

QCoro::Task<> ScriptedVoiceConversation::setMuted(bool muted)
{
    refuseUnlessConnected();
    m_muteRequests.append(muted);
    publishMuted(muted);
    co_return;
}

QCoro::Task<> ScriptedVoiceConversation::endSession()
{
    // Works in any state; a repeated call is counted, but publishState() signals the same ending
    // only once.
    ++m_ends;
    publishState(State::ended, QStringLiteral("ended by the caller"));
    co_return;
}

QCoro::Task<bool> ScriptedVoiceAgentClient::microphoneAvailable()
{
    co_return microphoneAllowed;
}

QCoro::Task<std::shared_ptr<VoiceConversation>> ScriptedVoiceAgentClient::startConversation(QString conversationToken,
                                                                                           VoiceConversationConfig config)
{
    ++m_starts;
    m_lastToken = conversationToken;
    m_lastConfig = config;
    // The exchange clears the error, so just one start fails; it is counted but adds no
    // conversation.
    if (m_nextFailure)
        std::rethrow_exception(std::exchange(m_nextFailure, nullptr));
    auto conversation = std::make_shared<ScriptedVoiceConversation>();
    // Listed before the wait, so latest() reaches the conversation while its start is still held.
    m_conversations.append(conversation);
    if (holdStarts) {
        m_pending = std::make_shared<Settlement<bool>>();
        // This copy keeps the settlement alive after releaseStart() or failStart() empties the
        // member.
        const std::shared_ptr<Settlement<bool>> pending = m_pending;
        co_await Settlement<bool>::result(pending);
    }
    conversation->setState(VoiceConversation::State::connecting);
    co_return conversation;
}

void ScriptedVoiceAgentClient::releaseStart()
{
    if (m_pending)
        std::exchange(m_pending, nullptr)->succeed(true);
}

void ScriptedVoiceAgentClient::failStart(std::exception_ptr error)
{
    if (m_pending)
        std::exchange(m_pending, nullptr)->fail(std::move(error));
}

} // namespace quorvel
