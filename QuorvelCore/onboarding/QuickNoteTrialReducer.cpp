/*
 * Builds the phases and events of the practice note and computes the next phase from the current
 * one and an event. The factories fill only the fields their kind uses and leave the rest at their
 * defaults. The reducer keeps no state and has no side effects, so the caller must store the
 * returned phase and pass it in with the next event.
 */
#include "onboarding/QuickNoteTrialReducer.h"

namespace quorvel {

QuickNoteTrialPhase QuickNoteTrialPhase::recording(int seconds)
{
    QuickNoteTrialPhase phase(Kind::recording);
    phase.m_seconds = seconds;
    return phase;
}

QuickNoteTrialPhase QuickNoteTrialPhase::processing(QUuid entryId)
{
    QuickNoteTrialPhase phase(Kind::processing);
    phase.m_entryId = entryId;
    return phase;
}

QuickNoteTrialPhase QuickNoteTrialPhase::transcribed(QUuid entryId, QString transcript)
{
    QuickNoteTrialPhase phase(Kind::transcribed);
    phase.m_entryId = entryId;
    phase.m_text = std::move(transcript);
    return phase;
}

QuickNoteTrialPhase QuickNoteTrialPhase::ready(QUuid entryId, QuickNoteResult result)
{
    QuickNoteTrialPhase phase(Kind::ready);
    phase.m_entryId = entryId;
    phase.m_result = std::move(result);
    return phase;
}

QuickNoteTrialPhase QuickNoteTrialPhase::failed(QString message)
{
    QuickNoteTrialPhase phase(Kind::failed);
    phase.m_text = std::move(message);
    return phase;
}

QuickNoteTrialEvent QuickNoteTrialEvent::recording(int seconds)
{
    QuickNoteTrialEvent event(Kind::recording);
    event.m_seconds = seconds;
    return event;
}

QuickNoteTrialEvent QuickNoteTrialEvent::uploaded(QUuid entryId)
{
    QuickNoteTrialEvent event(Kind::uploaded);
    event.m_entryId = entryId;
    return event;
}

QuickNoteTrialEvent QuickNoteTrialEvent::entryTranscribed(QString text)
{
    QuickNoteTrialEvent event(Kind::entryTranscribed);
    event.m_text = std::move(text);
    return event;
}

QuickNoteTrialEvent QuickNoteTrialEvent::entryReady(QuickNoteResult result)
{
    QuickNoteTrialEvent event(Kind::entryReady);
    event.m_result = std::move(result);
    return event;
}

QuickNoteTrialEvent QuickNoteTrialEvent::failed(QString message)
{
    QuickNoteTrialEvent event(Kind::failed);
    event.m_text = std::move(message);
    return event;
}

namespace QuickNoteTrialReducer {

QString failureMessage()
{
    return QStringLiteral("Tuvo couldn't finish that one. It's still in Notes, and you can retry it from there.");
}

// A full run goes recording, saving, processing, transcribed, ready. The transcribed phase can be
// passed over when the result arrives first. Events that do not apply return the phase unchanged.
QuickNoteTrialPhase reduce(const QuickNoteTrialPhase &phase, const QuickNoteTrialEvent &event)
{
    using P = QuickNoteTrialPhase::Kind;
    using E = QuickNoteTrialEvent::Kind;
    // Poll results only count while a note is being waited for.
    const bool waitingForNote = phase.kind() == P::processing || phase.kind() == P::transcribed;
    switch (event.kind()) {
    // Accepted from every phase, so a new recording discards the previous note's id, text and
    // result.
    case E::recording: return QuickNoteTrialPhase::recording(event.seconds());
    case E::uploading: return QuickNoteTrialPhase::saving();
    case E::uploaded: return QuickNoteTrialPhase::processing(event.entryId());
    case E::entryStillProcessing: return phase;
    case E::entryTranscribed:
        // The event carries only the text; the id comes from the phase being left, so it survives
        // until ready.
        return waitingForNote ? QuickNoteTrialPhase::transcribed(phase.entryId(), event.text()) : phase;
    case E::entryReady: return waitingForNote ? QuickNoteTrialPhase::ready(phase.entryId(), event.result()) : phase;
    case E::entryFailed: return waitingForNote ? QuickNoteTrialPhase::failed(failureMessage()) : phase;
    // Unlike entryFailed, this applies in every phase and shows the event's own message.
    case E::failed: return QuickNoteTrialPhase::failed(event.text());
    case E::coordinatorIdle:
        // Once uploaded, the note no longer depends on the coordinator, so its idling resets only
        // the phases before that. Recording at 3 seconds falls back to idle, while processing
        // keeps its entry id.
        if (phase.kind() == P::idle || phase.kind() == P::recording || phase.kind() == P::saving)
            return QuickNoteTrialPhase::idle();
        return phase;
    }
    return phase;
}

} // namespace QuickNoteTrialReducer

} // namespace quorvel
