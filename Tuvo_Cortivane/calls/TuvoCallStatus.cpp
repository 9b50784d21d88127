/*
 * Turns the state of a call into the sphere's mood, the status line and the actions offered once
 * it is over. The functions in TuvoCallStatus depend only on their arguments; the session's
 * methods of the same names hand them its present state. The phase decides first, and the agent's
 * flags count only in a live call. Several flags can be set at once, so the order of the tests
 * picks the winner, and mood and line must keep the same order to agree.
 */
#include "TuvoCallStatus.h"

#include "TuvoCallSession.h"

using namespace Qt::StringLiterals;

namespace quorvel {

QString toString(TuvoCallEndAction action)
{
    switch (action) {
    case TuvoCallEndAction::close: return u"close"_s;
    case TuvoCallEndAction::callAgain: return u"callAgain"_s;
    case TuvoCallEndAction::settings: return u"settings"_s;
    case TuvoCallEndAction::allowMicrophone: return u"allowMicrophone"_s;
    }
    // The switch has no default, which lets the compiler warn about an action without a name; a
    // value outside the enum ends here as an empty string.
    return {};
}

namespace TuvoCallStatus {

using Kind = TuvoCallPhase::Kind;
using Failure = TuvoCallFailure::Kind;

EchoSphereMood sphereMood(const TuvoCallSignals &call, bool isTyping)
{
    switch (call.phase.kind) {
    case Kind::idle:
    case Kind::connecting: return EchoSphereMood::thinking;
    case Kind::ended:
    case Kind::failed: return EchoSphereMood::resting;
    case Kind::live: break;
    }
    // Searching is asked before speaking: a lookup is what the user waits on.
    if (call.justSaved)
        return EchoSphereMood::saved;
    if (call.agentSearching)
        return EchoSphereMood::searching;
    if (call.agentSpeaking)
        return EchoSphereMood::speaking;
    if (call.agentThinking)
        return EchoSphereMood::thinking;
    // Typing and mute look the same on the sphere; the status line tells them apart.
    if (isTyping || call.isMuted)
        return EchoSphereMood::resting;
    return EchoSphereMood::listening;
}

QString statusLine(const TuvoCallSignals &call, bool isTyping)
{
    switch (call.phase.kind) {
    case Kind::idle:
    case Kind::connecting: return u"Calling\u2026"_s;
    case Kind::ended: return u"Call ended"_s;
    case Kind::failed: {
        // A failed phase that carries no failure is treated as other with an empty message, so the
        // line is blank and endActions() offers close and callAgain.
        const TuvoCallFailure failure = call.phase.failure.value_or(TuvoCallFailure::other({}));
        switch (failure.kind) {
        // These two bring their own text, such as the one callFailureFor() took from a busy
        // refusal; the other kinds have a fixed line.
        case Failure::busy:
        case Failure::other: return failure.message;
        case Failure::noBridge: return u"Turn on Claude Code in Settings first, so Tuvo can reach your chats."_s;
        case Failure::signedOut: return u"You're signed out. Sign in to Tuvo again."_s;
        case Failure::microphoneDenied: return microphoneDeniedText;
        }
        return failure.message;
    }
    case Kind::live: break;
    }
    if (call.justSaved)
        return u"Saved"_s;
    if (call.agentSearching)
        return u"Searching"_s;
    if (call.agentSpeaking)
        return u"Speaking"_s;
    if (call.agentThinking)
        return u"Thinking"_s;
    // Asked before mute, so someone who types while muted reads why the microphone is off rather
    // than just "Muted".
    if (isTyping)
        return u"Your mic is off while you type"_s;
    if (call.isMuted)
        return u"Muted"_s;
    return u"Listening"_s;
}

QList<TuvoCallEndAction> endActions(const TuvoCallPhase &phase)
{
    using Action = TuvoCallEndAction;
    switch (phase.kind) {
    case Kind::idle:
    case Kind::connecting:
    case Kind::live: return {};
    case Kind::ended: return {Action::close, Action::callAgain};
    case Kind::failed: break;
    }
    // Calling again is offered only for busy and other. The remaining kinds have a cause that the
    // user must clear first, so they lead elsewhere or just close.
    switch (phase.failure.value_or(TuvoCallFailure::other({})).kind) {
    case Failure::busy:
    case Failure::other: return {Action::close, Action::callAgain};
    case Failure::noBridge: return {Action::close, Action::settings};
    case Failure::signedOut: return {Action::close};
    case Failure::microphoneDenied: return {Action::close, Action::allowMicrophone};
    }
    return {Action::close};
}

} // namespace TuvoCallStatus

TuvoCallSignals TuvoCallSession::callSignals() const
{
    // The values are matched by position to the fields of TuvoCallSignals. Five of them are bools,
    // so a changed order would still compile and show the wrong state.
    return {m_phase, m_justSaved, m_agentSearching, m_agentSpeaking, m_agentThinking, m_isMuted};
}

EchoSphereMood TuvoCallSession::sphereMood(bool isTyping) const
{
    return TuvoCallStatus::sphereMood(callSignals(), isTyping);
}

QString TuvoCallSession::statusLine(bool isTyping) const
{
    return TuvoCallStatus::statusLine(callSignals(), isTyping);
}

QList<TuvoCallEndAction> TuvoCallSession::endActions() const
{
    // Takes the phase alone, as no flag of the agent affects which actions are offered.
    return TuvoCallStatus::endActions(m_phase);
}

} // namespace quorvel
