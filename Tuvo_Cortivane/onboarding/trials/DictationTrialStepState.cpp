/*
 * Presents a practice dictation to QML as finished sentences, phase names and a sound level, and
 * turns button presses into dictation calls. The trial arrives through setTrial(), while trigger
 * labels and the recorder come from the view services. Phase changes of the trial are relayed as
 * signals, and the getters work out their text on each read. When this object manages activation,
 * showing and hiding it attaches and detaches the trial.
 */
#include "DictationTrialStepState.h"
#include "ShortcutActions.h"

#include "MacVoiceRecorder.h"
#include "dictation/DictationCoordinator.h"
#include "DictationTrial.h"
#include "OnboardingTrials.h"
#include "OnboardingViewServices.h"

namespace quorvel {

using DictationKind = DictationTrialPhase::Kind;

DictationTrialStepState::DictationTrialStepState(QObject *parent)
    : DictationTrialStepState(appOnboardingViews(), parent)
{
}

DictationTrialStepState::DictationTrialStepState(OnboardingViewServices &services, QObject *parent)
    : QObject(parent), m_services(services)
{
    followRecorder();
}

DictationTrialStepState::~DictationTrialStepState()
{
    // Destruction counts as hiding. If activation is managed here, the trial is deactivated, which
    // takes its hook out of the coordinator and cancels a practice take still recording.
    setShown(false);
}

void DictationTrialStepState::followRecorder()
{
    // Both the provider and the recorder may be missing; the page then works without level updates
    // from here.
    MacVoiceRecorder *recorder = m_services.dictationRecorder ? m_services.dictationRecorder() : nullptr;
    if (!recorder)
        return;
    // The lambda keeps a guarded pointer, so it never reads the level from a deleted recorder.
    QPointer<MacVoiceRecorder> source(recorder);
    connect(recorder, &MacVoiceRecorder::audioLevelChanged, this, [this, source] {
        if (source)
            setRecorderLevel(source->audioLevel());
    });
}

QObject *DictationTrialStepState::trialObject() const
{
    return m_trial.data();
}

void DictationTrialStepState::setTrial(QObject *object)
{
    auto *trial = qobject_cast<DictationTrial *>(object);
    if (trial == m_trial)
        return;
    // Hiding before the swap and showing after it sends each call to the right trial. For example,
    // on a shown page that manages activation, going from trial A to B runs A's deactivate() and
    // then B's activate(). Swapping first would leave A attached to the coordinator.
    const bool wasShown = m_shown;
    setShown(false);
    disconnect(m_trialConnection);
    m_trial = trial;
    if (trial)
        m_trialConnection = connect(trial, &DictationTrial::phaseChanged, this, [this] {
            Q_EMIT changed();
            // level() depends on the phase as well as on the recorder, so a phase change has to
            // announce both.
            Q_EMIT levelChanged();
        });
    // Comes after the connect, so a phase the new trial takes on during activation is already
    // relayed.
    setShown(wasShown);
    Q_EMIT trialChanged();
    Q_EMIT changed();
    Q_EMIT levelChanged();
}

void DictationTrialStepState::setAccessibilityTrusted(bool trusted)
{
    if (trusted == m_accessibilityTrusted)
        return;
    m_accessibilityTrusted = trusted;
    Q_EMIT changed();
}

void DictationTrialStepState::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    // Recorded even when there is no trial yet; setTrial() reads it to bring a later trial into
    // the same shown state.
    m_shown = shown;
    if (m_managesActivation && m_trial) {
        if (shown)
            m_trial->activate();
        else
            m_trial->deactivate();
    }
}

DictationTrialPhase DictationTrialStepState::phase() const
{
    return m_trial ? m_trial->phase() : DictationTrialPhase::idle();
}

QString DictationTrialStepState::phaseName(const DictationTrialPhase &phase)
{
    switch (phase.kind()) {
    case DictationKind::idle: return QStringLiteral("idle");
    case DictationKind::listening: return QStringLiteral("listening");
    case DictationKind::transcribing: return QStringLiteral("transcribing");
    case DictationKind::inserted: return QStringLiteral("inserted");
    case DictationKind::failed: return QStringLiteral("failed");
    }
    return QStringLiteral("idle");
}

QString DictationTrialStepState::statusText(const DictationTrialPhase &phase, const QString &again)
{
    switch (phase.kind()) {
    case DictationKind::idle: return QStringLiteral("Waiting for you");
    case DictationKind::listening: return QStringLiteral("Listening · ") + trialElapsedText(phase.seconds());
    case DictationKind::transcribing: return QStringLiteral("Transcribing…");
    // The caller supplies the opening words: "Hold the key" gives "Inserted. Hold the key again to
    // try another sentence."
    case DictationKind::inserted: return QStringLiteral("Inserted. %1 again to try another sentence.").arg(again);
    case DictationKind::failed: return phase.text();
    }
    return {};
}

QString DictationTrialStepState::closingSentence(const DictationTrialPhase &phase, bool accessibilityTrusted,
                                                 bool typesIntoOtherPrograms)
{
    if (!phase.isInserted())
        return QStringLiteral("Or press and hold the button while you speak.");
    // Tested before the permission, because on such a desktop the permission makes no difference:
    // even with accessibilityTrusted true, the user must read that words stay in Tuvo's windows.
    if (!typesIntoOtherPrograms)
        return QStringLiteral("That's dictation, and nothing was saved to your notes. This desktop lets Tuvo type only "
                              "into its own windows: dictated with another app in front, the words wait in the "
                              "Dictation history.");
    if (accessibilityTrusted)
        return QStringLiteral("That's dictation: it works the same in every app, and nothing was saved to your notes. "
                              "Notice the ‘umm, no’ is gone.");
    return QStringLiteral("That's dictation, and nothing was saved to your notes. To type into other apps, Tuvo still "
                          "needs Accessibility (Enable on the previous screen).");
}

QString DictationTrialStepState::instructionLead() const
{
    // The lead, the label and the tail form one sentence, so instructionTail() has to branch in
    // the same order. With the label "F5", a single-key trigger gives "Hold F5, say it, let go"
    // and a combination "Press F5, say it, press again". A command is tested first because it is
    // run, neither held nor pressed.
    if (ShortcutActions::isSwitchText(triggerLabel()))
        return QStringLiteral("Run ");
    return dictationUsesSingleKeyTrigger(m_services.preferences) ? QStringLiteral("Hold ") : QStringLiteral("Press ");
}

QString DictationTrialStepState::triggerLabel() const
{
    return dictationTriggerLabel(m_services.preferences, m_services.shortcuts);
}

QString DictationTrialStepState::instructionTail() const
{
    if (ShortcutActions::isSwitchText(triggerLabel()))
        return QStringLiteral(", say it, run it again");
    return dictationUsesSingleKeyTrigger(m_services.preferences) ? QStringLiteral(", say it, let go")
                                                                 : QStringLiteral(", say it, press again");
}

QString DictationTrialStepState::promptLead() const
{
    return QStringLiteral("Say it messy, Tuvo tidies it: ");
}

QString DictationTrialStepState::sample() const
{
    return onboardingDictationSample();
}

QString DictationTrialStepState::phaseName() const
{
    return phaseName(phase());
}

QString DictationTrialStepState::statusText() const
{
    // The way the user started this one: the bound command, the held key or the combination.
    if (ShortcutActions::isSwitchText(triggerLabel()))
        return statusText(phase(), QStringLiteral("Run it"));
    // Follows the same three-way choice as instructionLead(), so the status and the instruction
    // name the same action.
    return statusText(phase(), dictationUsesSingleKeyTrigger(m_services.preferences) ? QStringLiteral("Hold the key")
                                                                                      : QStringLiteral("Press it"));
}

QString DictationTrialStepState::insertedText() const
{
    const DictationTrialPhase current = phase();
    // A failed phase also carries text, its error sentence, which must not appear as dictated
    // words.
    return current.isInserted() ? current.text() : QString();
}

QString DictationTrialStepState::placeholder() const
{
    return QStringLiteral("The words appear here, punctuated and spelled your way.");
}

QString DictationTrialStepState::closingSentence() const
{
    return closingSentence(phase(), m_accessibilityTrusted, typesIntoOtherPrograms(m_services));
}

double DictationTrialStepState::level() const
{
    // The last recorder level stays stored after a take ends; outside listening it is hidden, so
    // the meter falls to 0.
    return phase().kind() == DictationKind::listening ? m_recorderLevel : 0.0;
}

void DictationTrialStepState::setRecorderLevel(double level)
{
    if (level == m_recorderLevel)
        return;
    m_recorderLevel = level;
    // Sends levelChanged() alone, so frequent level updates do not make QML read the texts again.
    Q_EMIT levelChanged();
}

void DictationTrialStepState::pressBegan()
{
    // A press during a running dictation is ignored by startFromButton() itself.
    if (m_trial)
        m_trial->startFromButton();
}

void DictationTrialStepState::pressEnded()
{
    if (!m_trial)
        return;
    // The coordinator's own phase decides here, not the trial's: a trial pinned to "listening" for
    // a demonstration shows that phase with no dictation running, and a toggle would then not be a
    // stop.
    DictationCoordinator &coordinator = m_trial->coordinator();
    // Only a listening dictation stops; a release during transcription changes nothing.
    if (coordinator.phase() == DictationCoordinator::Phase::listening)
        coordinator.toggle();
}

} // namespace quorvel
