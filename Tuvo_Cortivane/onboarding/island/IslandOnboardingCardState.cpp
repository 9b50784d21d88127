/*
 * Derives what a QML coach card shows for one beat from the key coach, the try-outs and injected
 * callbacks. The show method sets the beat and its trials, observe subscribes to them, and refresh
 * emits the one signal after which QML calls the getters again. The getters share a few helpers
 * that tell a held key from a shortcut or a command, and a finished beat from a stuck one. Clicks
 * go the other way, into the try-outs, whose phase changes come back through that same signal. A
 * flag records whether the card holds the keyboard, so that it is given back once.
 */
#include "IslandOnboardingCardState.h"

#include "MacVoiceRecorder.h"
#include "QuickActionsPanelController.h"
#include "VoiceCaptureCoordinator.h"
#include "dictation/DictationCoordinator.h"
#include "DictationTrial.h"
#include "onboarding/IslandOnboardingCopy.h"
#include "KeyCoach.h"
#include "QuickNoteTrial.h"
#include "onboarding/ShortcutLabel.h"
#include "DesktopOffers.h"
#include "OnboardingTrials.h"
#include "OnboardingViewServices.h"
#include "ShortcutActions.h"
#include "SystemAudioProbe.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

using DictationKind = DictationTrialPhase::Kind;
using QuickNoteKind = QuickNoteTrialPhase::Kind;

// The key caps that stand for a held modifier (ShortcutLabel's cap texts).
std::optional<Qt::KeyboardModifier> modifierOfCap(const QString &cap)
{
    if (cap == u"Ctrl")
        return Qt::ControlModifier;
    if (cap == u"Shift")
        return Qt::ShiftModifier;
    if (cap == u"Alt")
        return Qt::AltModifier;
    if (cap == u"Super")
        return Qt::MetaModifier;
    // Every other cap, a letter for instance, has no modifier, and glyphPressed lights it from the
    // coach's key state instead.
    return std::nullopt;
}

} // namespace

IslandOnboardingCardState::IslandOnboardingCardState(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    // The coach stays the same for the life of this object, so it is connected once here, while
    // the try-outs change with each beat and are connected in observe. It is held by reference and
    // must outlive the card state.
    KeyCoach &coach = m_services.coach;
    connect(&coach, &KeyCoach::stateChanged, this, &IslandOnboardingCardState::refresh);
    connect(&coach, &KeyCoach::heldModifiersChanged, this, &IslandOnboardingCardState::refresh);
    connect(&coach, &KeyCoach::triggerKeyIsDownChanged, this, &IslandOnboardingCardState::refresh);
    connect(&coach, &KeyCoach::pulseChanged, this, &IslandOnboardingCardState::refresh);
}

IslandOnboardingCardState::~IslandOnboardingCardState()
{
    // The flag keeps a card that never took the keyboard, or has already returned it, from giving
    // it back here.
    if (m_holdsKeys && m_services.setKeyFocus)
        m_services.setKeyFocus(false);
}

void IslandOnboardingCardState::show(OnboardingBeat beat, FirstRunTrials trials)
{
    // The keyboard goes back before the beat changes, so the new beat starts without it and its
    // key field has to be clicked again.
    takeKeys(false);
    m_beat = beat;
    m_trials = trials;
    observe();
    refresh();
}

void IslandOnboardingCardState::observe()
{
    // Without this, the previous beat's try-outs would go on refreshing the card, and showing the
    // same try-out twice would refresh it twice for each change.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    // A beat may come without some of its try-outs, so null senders are skipped. The handles are
    // kept for the next call to disconnect.
    const auto follow = [this](auto *sender, auto signal) {
        if (sender)
            m_connections.append(connect(sender, signal, this, &IslandOnboardingCardState::refresh));
    };
    follow(m_trials.dictation, &DictationTrial::phaseChanged);
    if (m_trials.dictation)
        follow(&m_trials.dictation->coordinator(), &DictationCoordinator::phaseChanged);
    follow(m_trials.quickNote, &QuickNoteTrial::phaseChanged);
    if (m_trials.quickNote)
        follow(&m_trials.quickNote->voice(), &VoiceCaptureCoordinator::phaseChanged);
    follow(m_trials.systemAudio, &SystemAudioProbe::stateChanged);
}

QString IslandOnboardingCardState::placementLabel() const
{
    return IslandPlacements::label(m_services.placement ? m_services.placement() : IslandPlacement::floating);
}

bool IslandOnboardingCardState::coachHoldsKey() const
{
    // This looks at the coach's beat and not at m_beat, so callers check for the dictation beat
    // themselves. It is true only for the held-key form, not for dictation started by a
    // combination.
    return m_services.coach.state().beat == KeyCoachBeat::dictate(true);
}

bool IslandOnboardingCardState::nothingHappened() const
{
    // The hint is optional, and an empty optional never equals a value, so no separate check is
    // needed.
    return m_services.coach.state().hint == KeyCoachHint::nothingHappened;
}

QString IslandOnboardingCardState::glyphKind() const
{
    if (m_beat == OnboardingBeat::island)
        return u"symbol"_s;
    if (m_beat == OnboardingBeat::dictate && coachHoldsKey())
        return u"cap"_s;
    return u"caps"_s;
}

QStringList IslandOnboardingCardState::liveLabelParts() const
{
    const Labels labels = m_services.labels ? m_services.labels() : Labels{};
    switch (m_beat) {
    case OnboardingBeat::island: return {};
    // A held key stays whole as a single part, which is why glyphPressed can refer to it as index
    // 0. A combination is split into its caps.
    case OnboardingBeat::dictate: return coachHoldsKey() ? QStringList{labels.dictation} : ShortcutLabel::keyCaps(labels.startDictation);
    case OnboardingBeat::quickNote: return ShortcutLabel::keyCaps(labels.quickNote);
    case OnboardingBeat::meeting: return ShortcutLabel::keyCaps(labels.meeting);
    }
    return {};
}

IslandOnboardingCardState::Labels IslandOnboardingCardState::labelsFor(const Preferences &preferences,
                                                                       const GlobalShortcutRegistry &shortcuts,
                                                                       bool triggerKeyArmed)
{
    Labels labels;
    labels.dictation = dictationTriggerLabel(preferences, shortcuts);
    labels.holdToTalk = dictationUsesSingleKeyTrigger(preferences);
    // Both conditions must hold. With holdToTalk true and triggerKeyArmed false this is false, and
    // for a held-key beat fallback then returns "holdToTalk" without waiting for a failed try.
    labels.hasTriggerKey = labels.holdToTalk && triggerKeyArmed;
    const QString startDictation = DesktopOffers::shortcutOrCommand(shortcuts, GlobalShortcutName::startDictation);
    // An empty text becomes the same dash that Labels starts with, so there is one mark for no
    // shortcut.
    labels.startDictation = startDictation.isEmpty() ? u"—"_s : startDictation;
    labels.quickNote = quickNoteShortcutLabel(preferences, shortcuts);
    labels.meeting = meetingShortcutLabel(shortcuts);
    return labels;
}

bool IslandOnboardingCardState::runsCommand() const
{
    const Labels labels = m_services.labels ? m_services.labels() : Labels{};
    switch (m_beat) {
    case OnboardingBeat::dictate:
        // Either label being a command is enough, whichever of the two the glyph draws at the
        // moment.
        return ShortcutActions::isSwitchText(labels.dictation) || ShortcutActions::isSwitchText(labels.startDictation);
    case OnboardingBeat::quickNote: return ShortcutActions::isSwitchText(labels.quickNote);
    case OnboardingBeat::meeting: return ShortcutActions::isSwitchText(labels.meeting);
    case OnboardingBeat::island: return false;
    }
    return false;
}

QStringList IslandOnboardingCardState::glyphParts() const
{
    return liveLabelParts();
}

// Gives indexes into glyphParts, so both must split the label in the same way; they do because
// both use liveLabelParts.
QVariantList IslandOnboardingCardState::glyphPressed() const
{
    const KeyCoach &coach = m_services.coach;
    QVariantList pressed;
    // The meeting beat does draw caps, but they are never shown as pressed.
    if (m_beat == OnboardingBeat::island || m_beat == OnboardingBeat::meeting)
        return pressed;
    if (m_beat == OnboardingBeat::dictate && coachHoldsKey()) {
        if (coach.triggerKeyIsDown() || coach.pulse())
            pressed.append(0);
        return pressed;
    }
    const QStringList parts = liveLabelParts();
    for (int at = 0; at < parts.size(); ++at) {
        const std::optional<Qt::KeyboardModifier> modifier = modifierOfCap(parts.at(at));
        // Modifier caps follow the held modifiers alone, and the remaining cap follows the coach's
        // key or its pulse. For the parts Ctrl, Shift, N, holding only Ctrl gives [0], and
        // pressing all three gives [0, 1, 2]. A pulse with nothing held gives [2].
        const bool down = modifier ? coach.heldModifiers().testFlag(*modifier) : coach.state().keyIsDown || coach.pulse();
        if (down)
            pressed.append(at);
    }
    return pressed;
}

QString IslandOnboardingCardState::caption() const
{
    const KeyCoachState &state = m_services.coach.state();
    const bool typing = m_services.typesIntoOtherPrograms && m_services.typesIntoOtherPrograms();
    // The beat and stage come from the coach, while runsCommand goes by m_beat, so the text fits
    // only while both are on the same beat.
    return IslandOnboardingCopy::line(state.beat, state.stage, runsCommand(), typing);
}

QString IslandOnboardingCardState::hint() const
{
    const KeyCoachState &state = m_services.coach.state();
    if (!state.hint)
        return {};
    const bool hasTriggerKey = m_services.labels && m_services.labels().hasTriggerKey;
    return IslandOnboardingCopy::hintText(*state.hint, state.beat, hasTriggerKey, runsCommand());
}

bool IslandOnboardingCardState::hintIsWarning() const
{
    return nothingHappened();
}

bool IslandOnboardingCardState::isComplete() const
{
    // The meeting beat is finished by the system audio grant and not by the coach. Without a probe
    // it never completes, and primaryTitle stays at "Continue".
    if (m_beat == OnboardingBeat::meeting)
        return m_trials.systemAudio && m_trials.systemAudio->state() == SystemAudioProbe::State::granted;
    return m_services.coach.state().isDelivered();
}

QVariantList IslandOnboardingCardState::progress() const
{
    QVariantList dots;
    const QList<OnboardingBeat> beats = allOnboardingBeats();
    const qsizetype own = beats.indexOf(m_beat);
    for (qsizetype at = 0; at < beats.size(); ++at) {
        // With own at 2, dots 0 and 1 are done without asking whether they were delivered, dot 2
        // is done once isComplete holds, and dot 3 is not done. Unlike the wizard's checklist, a
        // later beat delivered early does not show here.
        const bool done = at < own || (at == own && isComplete());
        dots.append(QVariantMap{{u"done"_s, done}, {u"current"_s, at == own}});
    }
    return dots;
}

QString IslandOnboardingCardState::fallback() const
{
    switch (m_beat) {
    case OnboardingBeat::dictate:
        if (coachHoldsKey()) {
            const bool hasTriggerKey = m_services.labels && m_services.labels().hasTriggerKey;
            // The whole "or" is the condition: the button to hold appears when a try led nowhere
            // or when there is no watched key to try.
            return nothingHappened() || !hasTriggerKey ? u"holdToTalk"_s : QString();
        }
        // Where the beat names a command, no key of this desktop reaches the app: the button is offered from the start.
        return nothingHappened() || runsCommand() ? u"button"_s : QString();
    case OnboardingBeat::quickNote: return nothingHappened() || runsCommand() ? u"button"_s : QString();
    case OnboardingBeat::island:
    case OnboardingBeat::meeting: return {};
    }
    return {};
}

bool IslandOnboardingCardState::fallbackListening() const
{
    // Beats other than the quick note read the dictation try-out, and a missing try-out counts as
    // not listening.
    if (m_beat == OnboardingBeat::quickNote)
        return m_trials.quickNote && m_trials.quickNote->isRecordingVoiceNote();
    return m_trials.dictation && m_trials.dictation->phase().kind() == DictationKind::listening;
}

QString IslandOnboardingCardState::fallbackTitle() const
{
    return fallbackListening() ? u"Stop"_s : u"Start"_s;
}

QString IslandOnboardingCardState::primaryTitle() const
{
    if (isComplete())
        return u"Next"_s;
    // Before completion only the meeting beat has a primary button, so the user can go on without
    // granting system audio. For the other beats the empty title means no button.
    return m_beat == OnboardingBeat::meeting ? u"Continue"_s : QString();
}

QString IslandOnboardingCardState::panel() const
{
    // Chooses which panel QML draws, while panelText, panelDetail and panelTasks fill it from the
    // same phase. A phase added here needs its text there too.
    switch (m_beat) {
    case OnboardingBeat::dictate:
        if (!m_trials.dictation)
            return {};
        switch (m_trials.dictation->phase().kind()) {
        case DictationKind::listening: return u"bars"_s;
        case DictationKind::inserted: return u"text"_s;
        case DictationKind::failed: return u"failure"_s;
        case DictationKind::idle: return u"say"_s;
        case DictationKind::transcribing: return u"spinner"_s;
        }
        return {};
    case OnboardingBeat::quickNote:
        if (!m_trials.quickNote)
            return {};
        switch (m_trials.quickNote->phase().kind()) {
        case QuickNoteKind::recording: return u"bars"_s;
        // Both phases share one panel, so the finished note replaces the waiting text in place;
        // panelProcessing tells them apart.
        case QuickNoteKind::processing:
        case QuickNoteKind::ready: return u"result"_s;
        case QuickNoteKind::transcribed: return u"transcript"_s;
        case QuickNoteKind::failed: return u"failure"_s;
        case QuickNoteKind::idle: return u"prompt"_s;
        case QuickNoteKind::saving: return u"spinner"_s;
        }
        return {};
    // The panel shows whatever the probe's state is, and systemAudioName carries that state to
    // QML.
    case OnboardingBeat::meeting: return m_trials.systemAudio ? u"meeting"_s : QString();
    // This is the same condition that ways checks, so the panel never appears before its rows can
    // be read.
    case OnboardingBeat::island: return m_services.coach.state().isDelivered() ? u"ways"_s : QString();
    }
    return {};
}

QString IslandOnboardingCardState::panelText() const
{
    if (m_beat == OnboardingBeat::dictate && m_trials.dictation) {
        const DictationTrialPhase &phase = m_trials.dictation->phase();
        switch (phase.kind()) {
        case DictationKind::inserted:
        case DictationKind::failed: return phase.text();
        case DictationKind::idle: return QString::fromUtf16(IslandOnboardingCopy::sampleDictation);
        case DictationKind::transcribing: return u"Transcribing…"_s;
        // The level bars stand in for text while listening, so the string is empty.
        case DictationKind::listening: return {};
        }
    }
    if (m_beat == OnboardingBeat::quickNote && m_trials.quickNote) {
        const QuickNoteTrialPhase &phase = m_trials.quickNote->phase();
        switch (phase.kind()) {
        case QuickNoteKind::processing: return u"Processing voice note"_s;
        case QuickNoteKind::ready: return phase.result().title;
        case QuickNoteKind::transcribed:
        case QuickNoteKind::failed: return phase.text();
        case QuickNoteKind::idle:
            return u"Twenty seconds is plenty. Who you need to talk to, what you keep forgetting, what's on your plate."_s;
        case QuickNoteKind::saving: return u"Saving…"_s;
        case QuickNoteKind::recording: return {};
        }
    }
    return {};
}

QString IslandOnboardingCardState::panelDetail() const
{
    if (m_beat != OnboardingBeat::quickNote || !m_trials.quickNote)
        return {};
    const QuickNoteTrialPhase &phase = m_trials.quickNote->phase();
    switch (phase.kind()) {
    case QuickNoteKind::processing:
        return u"Tuvo is writing the title and summary and pulling out the tasks. Usually under a minute."_s;
    case QuickNoteKind::ready: return phase.result().summary;
    case QuickNoteKind::transcribed: return u"Writing the title, summary and tasks…"_s;
    // The remaining phases have no second line of text.
    default: return {};
    }
}

QStringList IslandOnboardingCardState::panelTasks() const
{
    // Tasks are read only from a ready result, so the list is empty while the note is still being
    // worked on.
    if (m_beat == OnboardingBeat::quickNote && m_trials.quickNote && m_trials.quickNote->phase().kind() == QuickNoteKind::ready)
        return m_trials.quickNote->phase().result().tasks;
    return {};
}

bool IslandOnboardingCardState::panelProcessing() const
{
    return m_beat == OnboardingBeat::quickNote && m_trials.quickNote
        && m_trials.quickNote->phase().kind() == QuickNoteKind::processing;
}

QObject *IslandOnboardingCardState::barsRecorder() const
{
    // Beats other than the quick note get the dictation recorder. Either pointer may be null. The
    // conversion to QObject needs the recorder's full definition, which the header only declares.
    return m_beat == OnboardingBeat::quickNote ? m_services.voiceRecorder : m_services.dictationRecorder;
}

bool IslandOnboardingCardState::barsRed() const
{
    return m_beat == OnboardingBeat::quickNote;
}

QString IslandOnboardingCardState::systemAudioName() const
{
    // A missing probe reads the same as one whose state is still unknown.
    if (!m_trials.systemAudio)
        return u"unknown"_s;
    switch (m_trials.systemAudio->state()) {
    case SystemAudioProbe::State::unknown: return u"unknown"_s;
    case SystemAudioProbe::State::asking: return u"asking"_s;
    case SystemAudioProbe::State::granted: return u"granted"_s;
    case SystemAudioProbe::State::notYet: return u"notYet"_s;
    }
    return u"unknown"_s;
}

QVariantList IslandOnboardingCardState::ways() const
{
    if (m_beat != OnboardingBeat::island || !m_services.coach.state().isDelivered())
        return {};
    const Labels labels = m_services.labels ? m_services.labels() : Labels{};
    QVariantList ways;
    for (const IslandOnboardingCopy::VoiceWay &way :
         IslandOnboardingCopy::voiceWays(labels.dictation, labels.holdToTalk, labels.quickNote, labels.meeting)) {
        // Red is derived from the symbol name, so changing that symbol in the copy also drops the
        // colour.
        ways.append(QVariantMap{{u"title"_s, way.title},
                                {u"detail"_s, way.detail},
                                {u"symbol"_s, way.symbol},
                                {u"red"_s, way.symbol == u"record.circle"}});
    }
    return ways;
}

bool IslandOnboardingCardState::showsKeyField() const
{
    // A missing takesKeyboard callback counts as yes, unlike typesIntoOtherPrograms in caption,
    // where a missing one counts as no.
    return (m_beat == OnboardingBeat::dictate || m_beat == OnboardingBeat::quickNote) && !isComplete()
        && (!m_services.takesKeyboard || m_services.takesKeyboard());
}

IslandPlacement IslandOnboardingCardState::currentPlacement(const QuickActionsPanelController *island)
{
    if (!island)
        return IslandPlacement::floating;
    // The weld is tested first, so it wins if the dock state also reports a menu bar shelf.
    if (island->dockState().weld)
        return IslandPlacement::notch;
    return island->dockState().isMenuBarShelf ? IslandPlacement::shelf : IslandPlacement::floating;
}

QString IslandOnboardingCardState::elapsedText(double seconds)
{
    // Fractions are cut and not rounded, and zero, negative and NaN input give 0. For 75.9 the
    // whole seconds are 75, shown as "1:15". Minutes do not roll over into hours, so 3600 gives
    // "60:00".
    const int whole = seconds > 0 ? int(std::trunc(seconds)) : 0;
    return QString::asprintf("%d:%02d", whole / 60, whole % 60);
}

void IslandOnboardingCardState::skip()
{
    // The keyboard is returned before the callback runs. If the callback destroys this object, the
    // flag is already clear and the destructor does not return it again.
    takeKeys(false);
    if (m_services.skip)
        m_services.skip();
}

void IslandOnboardingCardState::finish()
{
    takeKeys(false);
    if (m_services.finish)
        m_services.finish();
}

void IslandOnboardingCardState::fallbackPressBegan()
{
    if (!m_trials.dictation)
        return;
    DictationCoordinator &dictation = m_trials.dictation->coordinator();
    using Phase = DictationCoordinator::Phase;
    const Phase phase = dictation.phase();
    // The same toggle call both starts and stops, so a press while dictation is busy must not
    // reach it.
    if (phase == Phase::listening || phase == Phase::transcribing || phase == Phase::inserting)
        return;
    dictation.toggle(u"release to insert"_s);
}

void IslandOnboardingCardState::fallbackPressEnded()
{
    // Only a dictation that is listening is stopped; toggling in an idle phase would start a new
    // one on release.
    if (m_trials.dictation && m_trials.dictation->coordinator().phase() == DictationCoordinator::Phase::listening)
        m_trials.dictation->coordinator().toggle();
}

void IslandOnboardingCardState::fallbackClicked()
{
    // The quick note is handled completely here, so its click never falls through to dictation,
    // even when its try-out is missing.
    if (m_beat == OnboardingBeat::quickNote) {
        if (m_trials.quickNote)
            m_trials.quickNote->voice().toggleVoiceNote(std::nullopt, std::nullopt);
        return;
    }
    if (!m_trials.dictation)
        return;
    if (m_trials.dictation->phase().kind() != DictationKind::listening) {
        m_trials.dictation->startFromButton();
        return;
    }
    // The try-out's phase decides between start and stop, and the coordinator's own phase is
    // checked again before the toggle, which could otherwise start a dictation.
    if (m_trials.dictation->coordinator().phase() == DictationCoordinator::Phase::listening)
        m_trials.dictation->coordinator().toggle();
}

void IslandOnboardingCardState::allowSystemAudio()
{
    // The answer is not awaited here; it arrives through the probe's stateChanged signal, which
    // refreshes the card.
    if (m_trials.systemAudio)
        m_trials.systemAudio->request();
}

void IslandOnboardingCardState::takeKeys(bool take)
{
    // Repeated calls with the same value do nothing, so setKeyFocus hears only real changes. The
    // flag is set before the callback, so a nested call with the same value returns at once.
    if (take == m_holdsKeys)
        return;
    m_holdsKeys = take;
    if (m_services.setKeyFocus)
        m_services.setKeyFocus(take);
}

} // namespace quorvel
