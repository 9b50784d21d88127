#pragma once

#include "TuvoCallPhase.h"
#include "TuvoCallStatus.h"
#include "calls/CallAudioLevels.h"
#include "calls/TuvoCallTranscript.h"
#include "support/Clock.h"

#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

class CallLevelTap;
class Preferences;
class VoiceAgentClient;
class VoiceAudioTrack;
class VoiceConversation;
struct ClaudeCodeVoiceSession;
struct TuvoCallIntroContext;

// What a call reaches outside itself; app() fills them from the shared instances.
struct TuvoCallSessionServices
{
    VoiceAgentClient *client = nullptr;
    // The cc-voice-session request of this call (client "mac", supports_intro true).
    std::function<QCoro::Task<ClaudeCodeVoiceSession>()> startVoiceSession;
    std::function<std::optional<QUuid>()> currentUserId;
    Preferences *preferences = nullptr;
    Clock *clock = nullptr;
    // The call mode was used (the capture-modes card).
    std::function<void()> markCallUsed;
    // The first-call context, at most 2 s late.
    std::function<QCoro::Task<TuvoCallIntroContext>()> introContext;

    static TuvoCallSessionServices app();
};

// One spoken conversation with the assistant over the voice agent: phase, transcript, the agent's
// signals, mute, typed messages and both sides' audio levels. Lives on the user-interface thread.
// The agent's search shows for at most 20 s and a save flashes 2.2 s (on the Clock); typing is
// throttled; the board text goes out once the call is live; a first call gets the greeting and intro
// context (TuvoCallIntroLookup, within 2 s through withTimeout); the level meters stay attached for about
// 10 s after going live. Members by concern: TuvoCallSession.cpp (start and end),
// TuvoCallSessionSignals.cpp, TuvoCallSessionLevels.cpp.
class TuvoCallSession final : public QObject
{
    Q_OBJECT
public:
    static constexpr Clock::Duration searchGuard = std::chrono::seconds(20);
    static constexpr Clock::Duration searchStaleAge = std::chrono::seconds(19);
    static constexpr Clock::Duration savedFlashLength = std::chrono::milliseconds(2200);
    static constexpr Clock::Duration typingInterval = std::chrono::seconds(3);
    static constexpr Clock::Duration tapRetryInterval = std::chrono::milliseconds(500);
    static constexpr int tapAttemptLimit = 20;

    explicit TuvoCallSession(TuvoCallSessionServices services, QObject *parent = nullptr);
    ~TuvoCallSession() override;

    const TuvoCallPhase &phase() const { return m_phase; }
    bool isActive() const { return m_phase.isActive(); }
    const QList<TuvoCallLine> &lines() const { return m_lines; }
    bool agentSpeaking() const { return m_agentSpeaking; }
    bool agentThinking() const { return m_agentThinking; }
    bool agentSearching() const { return m_agentSearching; }
    bool justSaved() const { return m_justSaved; }
    bool isMuted() const { return m_isMuted; }
    const std::optional<QDateTime> &connectedAt() const { return m_connectedAt; }
    VoiceConversation *conversation() const { return m_conversation.get(); }
    const CallAudioLevels &levels() const { return *m_levels; }
    // What the voice sphere shows: the agent while it speaks, nothing while muted, else the user.
    float currentLevel() const;
    bool hasLevelTaps() const { return m_agentTap || m_inputTap; }

    // Sets the call up; the outcome is the phase. Nothing while connecting or live.
    QCoro::Task<> start();
    // Tears the call down; the phase becomes ended unless it was idle or failed.
    QCoro::Task<> end();
    // True when the trimmed text went out to the agent.
    QCoro::Task<bool> sendText(QString text);
    // At most once every 3 s, and never while the agent speaks.
    void userTyping();
    // Asks the conversation to flip its mute; isMuted follows what it publishes.
    void toggleMute();
    // Asks the running conversation to mute or unmute; no conversation asks nothing, a failure is ignored.
    void requestMuted(bool muted);

    // The sphere's mood, the status line and the end actions of this moment (TuvoCallStatus).
    TuvoCallSignals callSignals() const;
    EchoSphereMood sphereMood(bool isTyping) const;
    QString statusLine(bool isTyping) const;
    QList<TuvoCallEndAction> endActions() const;

    // Sets the phase from outside (the coordinator's busy refusal).
    void setPhase(TuvoCallPhase phase);

    // One attempt to put the meters on the tracks; a track is tapped once.
    void attachLevelTaps();

Q_SIGNALS:
    void phaseChanged();
    void linesChanged();
    void agentSignalsChanged();
    void mutedChanged();

private:
    struct Search
    {
        Clock::Duration startedAt;
        std::unique_ptr<ClockTimer> guard;
    };

    void subscribe();
    void unsubscribe();
    void conversationStateChanged();
    void conversationModeChanged();
    void conversationMessagesChanged();
    void setMutedFlag(bool muted);
    void setLines(QList<TuvoCallLine> lines);
    void setAgentSignals(bool speaking, bool thinking, bool searching, bool saved);
    void wentLive();

    void toolStarted(const QString &toolName, const QString &toolCallId);
    void toolFinished(const QString &toolName, const QString &toolCallId, bool failed);
    void searchGuardFired(const QString &toolCallId);
    void flashSaved();

    void startTapAttempts();
    void detachLevelTaps();

    TuvoCallSessionServices m_services;
    TuvoCallPhase m_phase;
    QList<TuvoCallLine> m_lines;
    bool m_agentSpeaking = false;
    bool m_isMuted = false;
    bool m_agentThinking = false;
    bool m_agentSearching = false;
    bool m_justSaved = false;
    std::optional<QDateTime> m_connectedAt;

    std::map<QString, Search> m_searchesInFlight;
    std::unique_ptr<ClockTimer> m_savedFlash;
    std::shared_ptr<CallAudioLevels> m_levels;
    std::shared_ptr<CallLevelTap> m_agentTap;
    std::shared_ptr<CallLevelTap> m_inputTap;
    std::shared_ptr<VoiceAudioTrack> m_tappedAgentTrack;
    std::shared_ptr<VoiceAudioTrack> m_tappedInputTrack;
    std::unique_ptr<ClockTimer> m_tapAttempts;
    int m_tapAttemptsLeft = 0;
    std::shared_ptr<VoiceConversation> m_conversation;
    QList<QMetaObject::Connection> m_bag;
    std::optional<Clock::Duration> m_lastTypingSignal;
    std::optional<QUuid> m_introListener;
    std::optional<QString> m_pendingBoard;
};

} // namespace quorvel
