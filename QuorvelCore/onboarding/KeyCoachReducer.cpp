/*
 * Advances the key coach by computing a new state from the old one and a single event, without
 * timers or side effects. Phases of the dictation and quick note try-outs are first translated
 * into one shared set of signals, which then arrive wrapped in an event. Key events open or cut
 * short an attempt, and signals carry it on to its result. The caller has to measure how long a
 * key was held and send the timeout event itself.
 */
#include "onboarding/KeyCoachReducer.h"

namespace quorvel {

KeyCoachSignal KeyCoachSignal::fromDictationPhase(const DictationTrialPhase &phase)
{
    switch (phase.kind()) {
    case DictationTrialPhase::Kind::listening: return engaged(phase.seconds());
    case DictationTrialPhase::Kind::transcribing: return working();
    case DictationTrialPhase::Kind::inserted: return delivered();
    case DictationTrialPhase::Kind::failed: return failed(phase.text());
    case DictationTrialPhase::Kind::idle: return idle();
    }
    return idle();
}

KeyCoachSignal KeyCoachSignal::fromQuickNotePhase(const QuickNoteTrialPhase &phase)
{
    switch (phase.kind()) {
    case QuickNoteTrialPhase::Kind::recording: return engaged(phase.seconds());
    case QuickNoteTrialPhase::Kind::saving: return working();
    // These three phases give the same signal, so a note moving from processing to ready leaves a
    // delivered coach state unchanged.
    case QuickNoteTrialPhase::Kind::processing:
    case QuickNoteTrialPhase::Kind::transcribed:
    case QuickNoteTrialPhase::Kind::ready: return delivered();
    case QuickNoteTrialPhase::Kind::failed: return failed(phase.text());
    case QuickNoteTrialPhase::Kind::idle: return idle();
    }
    return idle();
}

namespace KeyCoachReducer {

namespace {

bool isKeyBeat(const KeyCoachBeat &beat)
{
    return beat.kind() == KeyCoachBeat::Kind::dictate || beat.kind() == KeyCoachBeat::Kind::quickNote;
}

bool isHoldToTalk(const KeyCoachBeat &beat)
{
    return beat.kind() == KeyCoachBeat::Kind::dictate && beat.holdKey();
}

// Changes only stage and hint. `keyIsDown` and `attempts` belong to the key events, so a signal
// arriving while the key is still held does not release it.
KeyCoachState applySignal(KeyCoachState next, const KeyCoachSignal &signal)
{
    using S = KeyCoachStage::Kind;
    switch (signal.kind()) {
    case KeyCoachSignal::Kind::engaged:
        next.stage = KeyCoachStage::reacting(signal.seconds());
        next.hint = next.beat.kind() == KeyCoachBeat::Kind::quickNote ? std::optional(KeyCoachHint::pressAgainToStop)
                                                                       : std::nullopt;
        return next;
    case KeyCoachSignal::Kind::failed:
        next.stage = KeyCoachStage::failed(signal.message());
        next.hint.reset();
        return next;
    case KeyCoachSignal::Kind::working:
        next.stage = KeyCoachStage::working();
        next.hint.reset();
        return next;
    case KeyCoachSignal::Kind::delivered:
        next.stage = KeyCoachStage::delivered();
        next.hint.reset();
        return next;
    case KeyCoachSignal::Kind::idle:
        // Idle ends only an attempt that was under way. A pressed stage stays, because capture may
        // not have started yet and the press timeout covers that case; delivered and failed stay
        // so their result remains visible. In hold mode, falling back from reacting counts as
        // letting go too early.
        if (next.stage.kind() == S::reacting || next.stage.kind() == S::working) {
            next.stage = KeyCoachStage::waiting();
            next.hint = isHoldToTalk(next.beat) ? std::optional(KeyCoachHint::holdLonger) : std::nullopt;
        }
        return next;
    }
    return next;
}

} // namespace

KeyCoachState reduce(const KeyCoachState &state, const KeyCoachEvent &event)
{
    using S = KeyCoachStage::Kind;
    KeyCoachState next = state;
    switch (event.kind()) {
    case KeyCoachEvent::Kind::keyDown:
        if (!isKeyBeat(state.beat))
            return state;
        next.keyIsDown = true;
        next.hint.reset();
        // Only a press that opens an attempt is counted. From waiting with 0 attempts, the first
        // keyDown gives pressed and 1; a repeated keyDown, or the second press that stops a
        // running capture, leaves both stage and count alone.
        if (state.stage.kind() == S::waiting || state.stage.kind() == S::delivered || state.stage.kind() == S::failed) {
            next.stage = KeyCoachStage::pressed();
            ++next.attempts;
        }
        return next;
    case KeyCoachEvent::Kind::keyUp:
        if (!isKeyBeat(state.beat))
            return state;
        next.keyIsDown = false;
        // Releasing after 0.4 s returns to waiting with the holdLonger hint, while 0.7 s stays
        // pressed until a signal or the timeout comes. Once the stage is reacting, the release is
        // not judged here.
        if (isHoldToTalk(state.beat) && state.stage.kind() == S::pressed && event.heldFor() < holdThreshold) {
            next.stage = KeyCoachStage::waiting();
            next.hint = KeyCoachHint::holdLonger;
        }
        return next;
    case KeyCoachEvent::Kind::pressTimedOut:
        // A timeout may arrive after the attempt has moved on. Without this check it would throw a
        // running or finished attempt back to waiting.
        if (state.stage.kind() != S::pressed)
            return state;
        next.stage = KeyCoachStage::waiting();
        next.hint = KeyCoachHint::nothingHappened;
        return next;
    case KeyCoachEvent::Kind::hovered:
        if (state.beat.kind() != KeyCoachBeat::Kind::island)
            return state;
        next.stage = KeyCoachStage::delivered();
        next.hint.reset();
        return next;
    case KeyCoachEvent::Kind::signal: return applySignal(std::move(next), event.signalValue());
    }
    return state;
}

} // namespace KeyCoachReducer

} // namespace quorvel
