/*
 * Turns the phase of a quick-note try-out into the texts, button and level a QML step binds to,
 * and passes button presses back to the voice recorder. The getters work from the trial's current
 * phase on each read, so no copy of it is stored; the trial's phaseChanged is relayed as changed
 * to make QML read again. The static overloads hold the wording per phase, and the members feed
 * them live values. setTrial and setShown together keep activation and polling in step with being
 * on screen.
 */
#include "QuickNoteStepState.h"

#include "VoiceCaptureCoordinator.h"
#include "OnboardingTrials.h"
#include "OnboardingViewServices.h"
#include "QuickNoteTrial.h"
#include "onboarding/ShortcutLabel.h"
#include "ShortcutActions.h"

namespace quorvel {

using NoteKind = QuickNoteTrialPhase::Kind;

QuickNoteStepState::QuickNoteStepState(QObject *parent)
    : QuickNoteStepState(appOnboardingViews(), parent)
{
}

QuickNoteStepState::QuickNoteStepState(OnboardingViewServices &services, QObject *parent)
    : QObject(parent), m_services(services)
{
}

QuickNoteStepState::~QuickNoteStepState()
{
    // Hiding first ends a managed practice and stops polling even when the step is destroyed while
    // on screen.
    setShown(false);
}

QObject *QuickNoteStepState::trialObject() const
{
    return m_trial.data();
}

void QuickNoteStepState::setTrial(QObject *object)
{
    // An object of another type casts to null and counts as no trial, which clears the current
    // one.
    auto *trial = qobject_cast<QuickNoteTrial *>(object);
    if (trial == m_trial)
        return;
    // The old trial is hidden while m_trial still points to it, so deactivate and stopPolling
    // reach it and not the new one. The remembered flag is replayed after the swap, which
    // activates the new trial if the step is on screen and manages activation.
    const bool wasShown = m_shown;
    setShown(false);
    // The level connection has the recorder as its sender, not the trial, so it would stay alive
    // after a swap and keep reporting the old trial's recorder.
    for (const QMetaObject::Connection &connection : std::as_const(m_trialConnections))
        disconnect(connection);
    m_trialConnections.clear();
    m_trial = trial;
    if (trial) {
        // level() depends on the phase as well as on the recorder: it falls to 0 when the
        // recording phase ends, even if the recorder reports no new level. Hence both signals.
        m_trialConnections.append(connect(trial, &QuickNoteTrial::phaseChanged, this, [this] {
            Q_EMIT changed();
            Q_EMIT levelChanged();
        }));
        m_trialConnections.append(
            connect(&trial->voice(), &VoiceCaptureCoordinator::audioLevelChanged, this, &QuickNoteStepState::levelChanged));
    }
    setShown(wasShown);
    Q_EMIT trialChanged();
    Q_EMIT changed();
    Q_EMIT levelChanged();
}

void QuickNoteStepState::setOffersOpen(bool offers)
{
    if (offers == m_offersOpen)
        return;
    m_offersOpen = offers;
    Q_EMIT changed();
}

void QuickNoteStepState::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    // Stored even without a trial, because setTrial reads it to decide whether a trial that
    // arrives later starts out shown.
    m_shown = shown;
    if (!m_trial)
        return;
    if (m_managesActivation) {
        if (shown)
            m_trial->activate();
        else
            m_trial->deactivate();
    }
    // A note still processing is no longer watched once the step is gone; coming back shows the last phase.
    if (!shown)
        m_trial->stopPolling();
}

QuickNoteTrialPhase QuickNoteStepState::phase() const
{
    // The QPointer clears itself when the trial is destroyed, so the step then reads as idle.
    return m_trial ? m_trial->phase() : QuickNoteTrialPhase::idle();
}

QString QuickNoteStepState::phaseName(const QuickNoteTrialPhase &phase)
{
    switch (phase.kind()) {
    case NoteKind::idle: return QStringLiteral("idle");
    case NoteKind::recording: return QStringLiteral("recording");
    case NoteKind::saving: return QStringLiteral("saving");
    case NoteKind::processing: return QStringLiteral("processing");
    case NoteKind::transcribed: return QStringLiteral("transcribed");
    case NoteKind::ready: return QStringLiteral("ready");
    case NoteKind::failed: return QStringLiteral("failed");
    }
    return QStringLiteral("idle");
}

QString QuickNoteStepState::prompt(const QuickNoteTrialPhase &phase, bool runsCommand)
{
    switch (phase.kind()) {
    case NoteKind::idle:
        return QStringLiteral(
            "Twenty seconds is plenty. Who you need to talk to, what you keep forgetting, what's on your plate.");
    case NoteKind::recording:
        return runsCommand ? QStringLiteral("Recording. Keep going, or run the command again to stop.")
                           : QStringLiteral("Recording. Keep going, or press the shortcut to stop.");
    case NoteKind::saving: return QStringLiteral("Saving to your Cortivane…");
    case NoteKind::processing: return QStringLiteral("Saved. It's already in Notes, at the top of the list.");
    case NoteKind::transcribed: return QStringLiteral("Transcribed. The title, summary and tasks are on their way.");
    case NoteKind::ready: return QStringLiteral("Your first note.");
    case NoteKind::failed: return QStringLiteral("Something went wrong.");
    }
    return {};
}

QString QuickNoteStepState::statusText(const QuickNoteTrialPhase &phase, const QString &shortcutLabel, bool offersOpen,
                                      bool typesIntoOtherPrograms)
{
    // For ready, offersOpen decides first, and typesIntoOtherPrograms matters only when opening is
    // not offered. A recording at 75 seconds reads "Recording · 1:15".
    switch (phase.kind()) {
    case NoteKind::idle: return QStringLiteral("Waiting for ") + shortcutLabel;
    case NoteKind::recording: return QStringLiteral("Recording · ") + trialElapsedText(phase.seconds());
    case NoteKind::saving: return QStringLiteral("Saving…");
    case NoteKind::processing: return QStringLiteral("Saved. That's a quick note: filed into Notes.");
    case NoteKind::transcribed:
        return QStringLiteral("Those are your words, in Notes already. The summary follows in a moment.");
    case NoteKind::ready:
        if (offersOpen)
            return QStringLiteral("That's a quick note: filed into Notes, tasks pulled out.");
        return typesIntoOtherPrograms ? QStringLiteral("That's a quick note: it's in Notes, tasks pulled out. Dictation "
                                                       "typed it, the quick note kept it.")
                                      : QStringLiteral("That's a quick note: it's in Notes, tasks pulled out. Dictation "
                                                       "hands you the words, the quick note kept them.");
    case NoteKind::failed: return QStringLiteral("Try once more.");
    }
    return {};
}

QString QuickNoteStepState::buttonTitle(const QuickNoteTrialPhase &phase, bool offersOpen)
{
    // An empty title also means that a press does nothing, since pressButton tests this text.
    // Giving saving, processing or transcribed a title would let the button reach the recorder's
    // toggle in that phase.
    switch (phase.kind()) {
    case NoteKind::idle: return QStringLiteral("Start recording");
    case NoteKind::recording: return QStringLiteral("Stop");
    case NoteKind::failed: return QStringLiteral("Record again");
    case NoteKind::ready: return offersOpen ? QStringLiteral("Open in Notes") : QString();
    case NoteKind::saving:
    case NoteKind::processing:
    case NoteKind::transcribed: return {};
    }
    return {};
}

QString QuickNoteStepState::shortcutLabel() const
{
    return quickNoteShortcutLabel(m_services.preferences, m_services.shortcuts);
}

QStringList QuickNoteStepState::shortcutCaps() const
{
    return ShortcutLabel::keyCaps(shortcutLabel());
}

QString QuickNoteStepState::phaseName() const
{
    return phaseName(phase());
}

QString QuickNoteStepState::prompt() const
{
    // The label itself tells whether a command stands in for the shortcut, so the wording agrees
    // with what shortcutLabel shows.
    return prompt(phase(), ShortcutActions::isSwitchText(shortcutLabel()));
}

QString QuickNoteStepState::instruction(bool runsCommand)
{
    return runsCommand ? QStringLiteral("Run it anywhere, say what you're working on this week, run it again to stop.")
                       : QStringLiteral("Press it anywhere, say what you're working on this week, press it again to stop.");
}

QString QuickNoteStepState::instruction() const
{
    return instruction(ShortcutActions::isSwitchText(shortcutLabel()));
}

QString QuickNoteStepState::statusText() const
{
    return statusText(phase(), shortcutLabel(), m_offersOpen, typesIntoOtherPrograms(m_services));
}

QString QuickNoteStepState::buttonTitle() const
{
    return buttonTitle(phase(), m_offersOpen);
}

QString QuickNoteStepState::transcript() const
{
    // text() serves more than one phase: the spoken words when transcribed, the error when failed.
    // The kind check keeps a failure message from appearing as a transcript.
    const QuickNoteTrialPhase current = phase();
    return current.kind() == NoteKind::transcribed ? current.text() : QString();
}

QString QuickNoteStepState::failureMessage() const
{
    const QuickNoteTrialPhase current = phase();
    return current.kind() == NoteKind::failed ? current.text() : QString();
}

QString QuickNoteStepState::resultTitle() const
{
    return phase().result().title;
}

QString QuickNoteStepState::resultSummary() const
{
    return phase().result().summary;
}

QStringList QuickNoteStepState::resultTasks() const
{
    return phase().result().tasks;
}

double QuickNoteStepState::level() const
{
    // The trial's phase is tested first, so sound the recorder picks up outside the practice
    // recording reads as 0.
    return m_trial && phase().kind() == NoteKind::recording ? m_trial->voice().audioLevel() : 0.0;
}

void QuickNoteStepState::toggleRecording()
{
    if (m_trial)
        m_trial->voice().toggleVoiceNote(std::nullopt, std::nullopt);
}

void QuickNoteStepState::pressButton()
{
    const QuickNoteTrialPhase current = phase();
    // Ready is settled here and returns even when nothing is offered. Its title "Open in Notes" is
    // not empty, so falling through to the test below would call the recording toggle as well.
    if (current.kind() == NoteKind::ready) {
        if (m_offersOpen)
            Q_EMIT openEntry(current.entryId().toString(QUuid::WithoutBraces));
        return;
    }
    if (!buttonTitle(current, m_offersOpen).isEmpty())
        toggleRecording();
}

} // namespace quorvel
