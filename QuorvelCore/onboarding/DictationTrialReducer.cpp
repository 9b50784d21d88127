/*
 * Maps the current practice phase and one event to the next phase, keeping no state of its own.
 * Every event except coordinatorIdle sets the new phase whatever the current one is.
 */
#include "onboarding/DictationTrialReducer.h"

namespace quorvel::DictationTrialReducer {

QString nothingHeardMessage()
{
    return QStringLiteral("Nothing heard. Try once more, a little closer to the mic.");
}

DictationTrialPhase reduce(const DictationTrialPhase &phase, const DictationTrialEvent &event)
{
    using E = DictationTrialEvent::Kind;
    switch (event.kind()) {
    case E::listening: return DictationTrialPhase::listening(event.seconds());
    case E::transcribing: return DictationTrialPhase::transcribing();
    case E::delivered: return DictationTrialPhase::inserted(event.text());
    case E::failed: return DictationTrialPhase::failed(event.text());
    case E::nothingHeard: return DictationTrialPhase::failed(nothingHeardMessage());
    case E::coordinatorIdle:
        // A finished run keeps its result on the card when the coordinator settles.
        if (phase.kind() == DictationTrialPhase::Kind::inserted || phase.kind() == DictationTrialPhase::Kind::failed)
            return phase;
        // Idle while listening or transcribing means the run ended without a result, so the card
        // starts over.
        return DictationTrialPhase::idle();
    }
    // Reached only by a kind without a case above; the phase then stays as it was.
    return phase;
}

} // namespace quorvel::DictationTrialReducer
