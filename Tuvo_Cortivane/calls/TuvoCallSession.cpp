/*
 * Carries one call from setup to teardown. start() goes through the microphone check, the voice
 * session request, the choice of greeting and the opening of the conversation, then subscribes to
 * what the conversation publishes. The phase is both the result and the cancel flag: end() may run
 * while start() is suspended, so start() looks after its waits whether the session still exists
 * and is still connecting. Errors thrown by the voice session request or the conversation start
 * become a failed phase instead of leaving the coroutine. end() cuts the subscriptions first, then
 * waits for the conversation to close.
 */
#include "TuvoCallSession.h"

#include "assistant/TuvoCallIntro.h"
#include "assistant/TuvoCallIntroContext.h"
#include "calls/CallLevelTap.h"
#include "claudecode/ClaudeCodeError.h"
#include "claudecode/ClaudeCodeVoiceSession.h"
#include "support/FireAndForget.h"
#include "voiceagent/VoiceAgentClient.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString sessionTag = u"TuvoCall"_s;

// Rethrows the stored exception to get its type back. A busy refusal keeps the text it came with,
// while an exception that is not a ClaudeCodeError falls through to the general text at the
// bottom.
TuvoCallFailure callFailureFor(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ClaudeCodeError &refusal) {
        switch (refusal.kind()) {
        case ClaudeCodeErrorKind::noBridge: return TuvoCallFailure::noBridge();
        case ClaudeCodeErrorKind::signedOut: return TuvoCallFailure::signedOut();
        case ClaudeCodeErrorKind::busy: return TuvoCallFailure::busy(QString::fromUtf8(refusal.what()));
        case ClaudeCodeErrorKind::server:
            return TuvoCallFailure::other(u"Tuvo couldn't start the call. Try again in a moment."_s);
        }
    } catch (...) {
    }
    return TuvoCallFailure::other(TuvoCallIntro::callFailedText);
}

// Holds the conversation until it has ended; its failure changes nothing.
QCoro::Task<> endCallConversation(std::shared_ptr<VoiceConversation> conversation)
{
    // The shared pointer is a by-value parameter, so the coroutine itself keeps the conversation
    // alive until it has ended, even when the session is gone.
    try {
        co_await conversation->endSession();
    } catch (...) {
    }
}

} // namespace

TuvoCallSession::TuvoCallSession(TuvoCallSessionServices services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_levels(std::make_shared<CallAudioLevels>())
{
}

TuvoCallSession::~TuvoCallSession()
{
    // Unsubscribing comes first, because a mode change that still arrived would attach the meters
    // again.
    unsubscribe();
    detachLevelTaps();
}

float TuvoCallSession::currentLevel() const
{
    // Speaking is tested before mute, so a muted user still sees the agent's level.
    if (m_agentSpeaking)
        return m_levels->agent();
    if (m_isMuted)
        return 0;
    return m_levels->user();
}

void TuvoCallSession::setPhase(TuvoCallPhase phase)
{
    // An equal phase emits nothing: when the conversation has already reported its end, a later
    // end() does not signal it twice.
    if (phase == m_phase)
        return;
    m_phase = std::move(phase);
    Q_EMIT phaseChanged();
}

QCoro::Task<> TuvoCallSession::start()
{
    if (isActive())
        co_return;
    // Set before the first suspension, so a second start() in the meantime returns at the check
    // above.
    setPhase(TuvoCallPhase::connecting());
    setLines({});
    // Turns null if the session is destroyed during a wait; members may be touched only after
    // testing it.
    QPointer<TuvoCallSession> self(this);
    VoiceAgentClient *client = m_services.client;

    // The microphone counts as granted when a record stream can open; it is closed again at once.
    const bool microphone = co_await client->microphoneAvailable();
    if (!self)
        co_return;
    if (!microphone) {
        setPhase(TuvoCallPhase::failed(TuvoCallFailure::microphoneDenied()));
        co_return;
    }
    // end() during the microphone check has moved the phase on, and this run must not bring the
    // call back.
    if (m_phase.kind != TuvoCallPhase::Kind::connecting)
        co_return;

    std::optional<ClaudeCodeVoiceSession> voice;
    // The exception is kept rather than handled in the catch block, so that the session's
    // existence is tested before setPhase.
    std::exception_ptr failure;
    try {
        voice = co_await m_services.startVoiceSession();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        setPhase(TuvoCallPhase::failed(callFailureFor(failure)));
        co_return;
    }
    if (m_phase.kind != TuvoCallPhase::Kind::connecting)
        co_return;

    VoiceConversationConfig config;
    if (voice->mode == u"intro"_s) {
        m_pendingBoard.reset();
        const TuvoCallIntroContext context = co_await m_services.introContext();
        if (!self || m_phase.kind != TuvoCallPhase::Kind::connecting)
            co_return;
        config.dynamicVariables = context.dynamicVariables(voice->voiceToken);
        config.firstMessage = context.greeting();
    } else {
        // Held until wentLive() sends it, since there is no conversation to take it yet.
        m_pendingBoard = voice->board;
        config.dynamicVariables = {{u"secret__tuvo_token"_s, voice->voiceToken}};
        const std::optional<QUuid> userId = m_services.currentUserId();
        if (TuvoCallIntro::needsGreeting(userId, *m_services.preferences)) {
            // A voice session that doesn't say whether there is a bridge is greeted as if there
            // were one.
            config.firstMessage = TuvoCallIntro::greeting(voice->hasBridge.value_or(true));
            // Only noted here; wentLive() marks the greeting as heard, so a call that fails before
            // that doesn't use it up.
            m_introListener = userId;
        }
    }
    // The work is queued on the application object rather than the session, which may be gone by
    // then; self is tested again when it runs.
    config.onToolRequest = [self](QString name, QString id) {
        QMetaObject::invokeMethod(
            qApp, [self, name, id] { if (self) self->toolStarted(name, id); }, Qt::QueuedConnection);
    };
    config.onToolAnswer = [self](QString name, QString id, bool failed) {
        QMetaObject::invokeMethod(
            qApp, [self, name, id, failed] { if (self) self->toolFinished(name, id, failed); }, Qt::QueuedConnection);
    };

    std::shared_ptr<VoiceConversation> conversation;
    try {
        conversation = co_await client->startConversation(voice->conversationToken, std::move(config));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        // The conversation opened after its session was destroyed, so nobody else is left to end
        // it.
        if (conversation)
            fireAndForget(endCallConversation(conversation), sessionTag);
        co_return;
    }
    if (failure) {
        setPhase(TuvoCallPhase::failed(callFailureFor(failure)));
        co_return;
    }
    if (m_phase.kind != TuvoCallPhase::Kind::connecting) {
        // end() ran while the conversation was starting: it must not go on unseen.
        fireAndForget(endCallConversation(conversation), sessionTag);
        co_return;
    }
    // Stored before subscribe(), whose handlers read m_conversation at once.
    m_conversation = std::move(conversation);
    subscribe();
}

QCoro::Task<> TuvoCallSession::end()
{
    unsubscribe();
    detachLevelTaps();
    m_searchesInFlight.clear();
    m_savedFlash.reset();
    // Speaking and thinking keep their last values; only searching and saved are cleared.
    setAgentSignals(m_agentSpeaking, m_agentThinking, false, false);
    QPointer<TuvoCallSession> self(this);
    // The local copy holds the conversation during the wait. Without a conversation there is no
    // wait, so ending a connecting call changes the phase in the same turn, where start() will
    // find it.
    if (std::shared_ptr<VoiceConversation> conversation = m_conversation) {
        co_await endCallConversation(conversation);
        if (!self)
            co_return;
    }
    m_conversation.reset();
    m_pendingBoard.reset();
    // Idle and failed are left as they are, so a failed call keeps its reason for the status line
    // and the end actions.
    if (m_phase.kind == TuvoCallPhase::Kind::connecting || m_phase.kind == TuvoCallPhase::Kind::live
        || m_phase.kind == TuvoCallPhase::Kind::ended)
        setPhase(TuvoCallPhase::ended());
}

} // namespace quorvel
