#pragma once

#include "voiceagent/VoiceAgentClient.h"

#include "support/AsyncSettle.h"

#include <QtCore/QStringList>

#include <exception>
#include <memory>

namespace quorvel {

// A conversation driven by hand: tests publish its state, mode, mute and messages and read what the
// caller sent.
class ScriptedVoiceConversation final : public VoiceConversation
{
    Q_OBJECT
public:
    using VoiceConversation::VoiceConversation;

    void setState(State state, QString detail = {}) { publishState(state, std::move(detail)); }
    void setMode(QString mode) { publishMode(std::move(mode)); }
    void setMutedFlag(bool muted) { publishMuted(muted); }
    void setMessages(QList<VoiceMessage> messages) { publishMessages(std::move(messages)); }
    void setTracks(std::shared_ptr<VoiceAudioTrack> agent, std::shared_ptr<VoiceAudioTrack> microphone)
    {
        m_agentTrack = std::move(agent);
        m_microphoneTrack = std::move(microphone);
    }
    // Every send fails from now on.
    void setSendsFail(bool fail) { m_sendsFail = fail; }

    const QStringList &userMessages() const { return m_userMessages; }
    const QStringList &contextualUpdates() const { return m_contextualUpdates; }
    int userActivitySignals() const { return m_userActivity; }
    const QList<bool> &muteRequests() const { return m_muteRequests; }
    int endRequests() const { return m_ends; }

    QCoro::Task<> sendUserMessage(QString text) override;
    QCoro::Task<> sendContextualUpdate(QString text) override;
    QCoro::Task<> sendUserActivity() override;
    QCoro::Task<> setMuted(bool muted) override;
    QCoro::Task<> endSession() override;

    std::shared_ptr<VoiceAudioTrack> agentAudioTrack() const override { return m_agentTrack; }
    std::shared_ptr<VoiceAudioTrack> localMicrophoneTrack() const override { return m_microphoneTrack; }

private:
    void refuseUnlessConnected() const;

    std::shared_ptr<VoiceAudioTrack> m_agentTrack;
    std::shared_ptr<VoiceAudioTrack> m_microphoneTrack;
    bool m_sendsFail = false;
    QStringList m_userMessages;
    QStringList m_contextualUpdates;
    int m_userActivity = 0;
    QList<bool> m_muteRequests;
    int m_ends = 0;
};

// The voice-agent client's twin: each start hands out a scripted conversation, at once or when the test
// releases it, or fails.
class ScriptedVoiceAgentClient final : public VoiceAgentClient
{
public:
    bool microphoneAllowed = true;
    // Starts wait for releaseStart() / failStart() instead of answering at once.
    bool holdStarts = false;

    QCoro::Task<bool> microphoneAvailable() override;
    QCoro::Task<std::shared_ptr<VoiceConversation>> startConversation(QString conversationToken,
                                                                      VoiceConversationConfig config) override;

    void releaseStart();
    void failStart(std::exception_ptr error);
    // The next start fails at once with this error.
    void failNextStart(std::exception_ptr error) { m_nextFailure = std::move(error); }

    int startCount() const { return m_starts; }
    const QString &lastToken() const { return m_lastToken; }
    const VoiceConversationConfig &lastConfig() const { return m_lastConfig; }
    // The conversations handed out (or being handed out), oldest first.
    const QList<std::shared_ptr<ScriptedVoiceConversation>> &conversations() const { return m_conversations; }
    ScriptedVoiceConversation *latest() const { return m_conversations.isEmpty() ? nullptr : m_conversations.last().get(); }

private:
    int m_starts = 0;
    QString m_lastToken;
    VoiceConversationConfig m_lastConfig;
    std::exception_ptr m_nextFailure;
    QList<std::shared_ptr<ScriptedVoiceConversation>> m_conversations;
    std::shared_ptr<Settlement<bool>> m_pending;
};

} // namespace quorvel
