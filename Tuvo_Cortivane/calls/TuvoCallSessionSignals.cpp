// What the running conversation publishes, the agent's tools, and what the user sends.
#include "TuvoCallSession.h"

#include "assistant/TuvoCallIntro.h"
#include "calls/EchoSphereToolMoment.h"
#include "support/FireAndForget.h"
#include "support/TextRules.h"
#include "voiceagent/VoiceAgentClient.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString callSignalsTag = u"TuvoCall"_s;

// With a context it sends that text, without one it only signals that the user is active. A
// failure is dropped, as neither message decides the fate of the call.
QCoro::Task<> sendToAgentQuietly(std::shared_ptr<VoiceConversation> conversation, std::optional<QString> context)
{
    try {
        if (context)
            co_await conversation->sendContextualUpdate(*context);
        else
            co_await conversation->sendUserActivity();
    } catch (...) {
    }
}

// A failed request leaves the mute flag as it was, because the flag changes only when the
// conversation publishes a new value.
QCoro::Task<> muteAgentQuietly(std::shared_ptr<VoiceConversation> conversation, bool muted)
{
    try {
        co_await conversation->setMuted(muted);
    } catch (...) {
    }
}

} // namespace

// Needs m_conversation to be set. A conversation that became active before these connections would
// never report it again, and the phase would stay at connecting; the direct handler calls at the
// end cover that.
void TuvoCallSession::subscribe()
{
    VoiceConversation *conversation = m_conversation.get();
    m_bag.append(connect(conversation, &VoiceConversation::stateChanged, this, &TuvoCallSession::conversationStateChanged));
    m_bag.append(connect(conversation, &VoiceConversation::modeChanged, this, &TuvoCallSession::conversationModeChanged));
    m_bag.append(connect(conversation, &VoiceConversation::mutedChanged, this,
                         [this] { setMutedFlag(m_conversation->isMuted()); }));
    m_bag.append(connect(conversation, &VoiceConversation::messagesChanged, this,
                         &TuvoCallSession::conversationMessagesChanged));
    // Like any subscription, each starts with the current value.
    conversationStateChanged();
    conversationModeChanged();
    setMutedFlag(conversation->isMuted());
    conversationMessagesChanged();
}

// Removes just the connections made by subscribe(). With an empty list it does nothing, so end()
// followed by the destructor is fine.
void TuvoCallSession::unsubscribe()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_bag))
        disconnect(connection);
    m_bag.clear();
}

void TuvoCallSession::conversationStateChanged()
{
    switch (m_conversation->state()) {
    case VoiceConversation::State::active:
        wentLive();
        break;
    case VoiceConversation::State::ended:
        // An idle session has no call to end, so it stays idle.
        if (m_phase.kind != TuvoCallPhase::Kind::idle)
            setPhase(TuvoCallPhase::ended());
        break;
    case VoiceConversation::State::error:
        setPhase(TuvoCallPhase::failed(TuvoCallFailure::other(u"The call dropped. Check your connection and call again."_s)));
        break;
    // Nothing to do, as start() has already set the connecting phase.
    case VoiceConversation::State::idle:
    case VoiceConversation::State::connecting:
        break;
    }
}

void TuvoCallSession::wentLive()
{
    setPhase(TuvoCallPhase::live());
    // A repeated active report keeps the first connection time.
    if (!m_connectedAt)
        m_connectedAt = m_services.clock->now();
    if (m_services.markCallUsed)
        m_services.markCallUsed();
    startTapAttempts();
    if (m_pendingBoard) {
        // The exchange empties m_pendingBoard before the send begins, so the board text goes out
        // once even if the state is reported active again.
        fireAndForget(sendToAgentQuietly(m_conversation, std::exchange(m_pendingBoard, std::nullopt)), callSignalsTag);
    }
    // The listener is empty unless start() chose the greeting, and is cleared afterwards so that
    // it is marked once.
    TuvoCallIntro::markHeard(m_introListener, *m_services.preferences);
    m_introListener.reset();
}

void TuvoCallSession::conversationModeChanged()
{
    const QString &mode = m_conversation->mode();
    // The mode is searched for the words, not compared whole. Searching and saved come from the
    // tools, so their present values are passed through.
    setAgentSignals(mode.contains(u"speaking"_s), mode.contains(u"thinking"_s), m_agentSearching, m_justSaved);
    // Another chance for a track that appeared after the timed attempts ran out; sides already
    // tapped are skipped.
    attachLevelTaps();
}

void TuvoCallSession::conversationMessagesChanged()
{
    // The lines are rebuilt from all messages each time; setLines() drops a result equal to the
    // last.
    setLines(TuvoCallTranscript::lines(m_conversation->messages()));
}

void TuvoCallSession::setMutedFlag(bool muted)
{
    if (muted == m_isMuted)
        return;
    m_isMuted = muted;
    Q_EMIT mutedChanged();
}

void TuvoCallSession::setLines(QList<TuvoCallLine> lines)
{
    if (lines == m_lines)
        return;
    m_lines = std::move(lines);
    Q_EMIT linesChanged();
}

// All four flags change together under one signal, so listeners never see a half-made update.
// Callers pass the current value of each flag they don't mean to change.
void TuvoCallSession::setAgentSignals(bool speaking, bool thinking, bool searching, bool saved)
{
    if (speaking == m_agentSpeaking && thinking == m_agentThinking && searching == m_agentSearching && saved == m_justSaved)
        return;
    m_agentSpeaking = speaking;
    m_agentThinking = thinking;
    m_agentSearching = searching;
    m_justSaved = saved;
    Q_EMIT agentSignalsChanged();
}

void TuvoCallSession::toolStarted(const QString &toolName, const QString &toolCallId)
{
    // Only searches are tracked from their start; a save matters when it finishes.
    if (toolMomentOf(toolName) != EchoSphereToolMoment::search)
        return;
    QPointer<TuvoCallSession> self(this);
    // A repeated id reuses its entry, with a new start time and a new timer.
    Search &search = m_searchesInFlight[toolCallId];
    search.startedAt = m_services.clock->monotonic();
    // A search that never answers stops showing after 20 s.
    search.guard = m_services.clock->singleShot(searchGuard, [self, toolCallId] {
        if (self)
            self->searchGuardFired(toolCallId);
    });
    setAgentSignals(m_agentSpeaking, m_agentThinking, true, m_justSaved);
}

void TuvoCallSession::searchGuardFired(const QString &toolCallId)
{
    const auto found = m_searchesInFlight.find(toolCallId);
    // The limit is 19 s against a 20 s timer, so a timer that fires slightly early, say at 19.8 s,
    // still removes its search, while an entry restarted 5 s ago stays.
    if (found != m_searchesInFlight.end() && m_services.clock->monotonic() - found->second.startedAt >= searchStaleAge) {
        // Taken out before the erase, which would otherwise destroy the timer while its callback
        // is running.
        std::unique_ptr<ClockTimer> guard = std::move(found->second.guard); // this callback's own timer
        m_searchesInFlight.erase(found);
        // The empty lambda only owns the timer, which is freed after the callback has returned.
        QMetaObject::invokeMethod(this, [kept = std::shared_ptr<ClockTimer>(std::move(guard))] {}, Qt::QueuedConnection);
    }
    // With two searches running, the end of one leaves the flag on until the other is gone too.
    setAgentSignals(m_agentSpeaking, m_agentThinking, !m_searchesInFlight.empty(), m_justSaved);
}

void TuvoCallSession::toolFinished(const QString &toolName, const QString &toolCallId, bool failed)
{
    // Nothing is erased for other tools, or for a search whose guard has already fired, so a late
    // answer changes no flag.
    if (m_searchesInFlight.erase(toolCallId) > 0)
        setAgentSignals(m_agentSpeaking, m_agentThinking, !m_searchesInFlight.empty(), m_justSaved);
    if (!failed && toolMomentOf(toolName) == EchoSphereToolMoment::save)
        flashSaved();
}

void TuvoCallSession::flashSaved()
{
    QPointer<TuvoCallSession> self(this);
    setAgentSignals(m_agentSpeaking, m_agentThinking, m_agentSearching, true);
    // The new timer replaces the previous one: a second save 1 s into the flash keeps it on until
    // 3.2 s after the first.
    m_savedFlash = m_services.clock->singleShot(savedFlashLength, [self] {
        if (self)
            self->setAgentSignals(self->m_agentSpeaking, self->m_agentThinking, self->m_agentSearching, false);
    });
}

QCoro::Task<bool> TuvoCallSession::sendText(QString text)
{
    const QString trimmed = trimmedWhitespaceAndNewlines(text);
    if (trimmed.isEmpty() || !m_conversation || m_phase.kind != TuvoCallPhase::Kind::live)
        co_return false;
    // end() may clear m_conversation while the message is on its way; this copy keeps the object
    // alive until the send returns.
    const std::shared_ptr<VoiceConversation> conversation = m_conversation;
    try {
        co_await conversation->sendUserMessage(trimmed);
    } catch (...) {
        co_return false;
    }
    co_return true;
}

void TuvoCallSession::userTyping()
{
    if (m_phase.kind != TuvoCallPhase::Kind::live || m_agentSpeaking || !m_conversation)
        return;
    const Clock::Duration now = m_services.clock->monotonic();
    // Exactly 3 s still counts as too soon. After a signal at 0 s, typing at 2 s and 3 s is
    // skipped and typing at 3.1 s sends. Skipped calls don't move the stored time, so steady
    // typing can't hold the signal back for good.
    if (m_lastTypingSignal && now - *m_lastTypingSignal <= typingInterval)
        return;
    m_lastTypingSignal = now;
    fireAndForget(sendToAgentQuietly(m_conversation, std::nullopt), callSignalsTag);
}

void TuvoCallSession::toggleMute()
{
    if (m_conversation)
        fireAndForget(muteAgentQuietly(m_conversation, !m_isMuted), callSignalsTag);
}

// Names the wanted state instead of flipping it, so asking twice has the same effect as asking
// once.
void TuvoCallSession::requestMuted(bool muted)
{
    if (m_conversation)
        fireAndForget(muteAgentQuietly(m_conversation, muted), callSignalsTag);
}

} // namespace quorvel
