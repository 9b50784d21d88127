/*
 * Turns the island's conditions and inputs into the look, texts and actions of its controls.
 * update() stores a snapshot and signals; faces() and the hint getters then read that snapshot,
 * joined with shortcut texts looked up afresh on each read. activate() tests a tap against the
 * same isEnabled() rule that faces() publishes, then hands it to a service or the composer. The
 * focus timer's progress and remaining time bypass the snapshot and come straight from the
 * service, which is why they have a signal of their own.
 */
#include "IslandControlsState.h"

#include "DesktopOffers.h"
#include "DictationReachText.h"

#include "IslandQuickNoteComposerState.h"
#include "IslandPalette.h"
#include "TuvoCallCoordinator.h"
#include "TuvoCallSession.h"
#include "support/Color.h"

#include <algorithm>

namespace quorvel {

namespace {

using DictationPhase = DictationCoordinator::Phase;
using VoicePhase = VoiceCaptureCoordinator::PhaseState;
using FocusState = FocusTimerService::State;

const QString separator = QStringLiteral("  ·  ");

// Multiplies the colour's own alpha instead of replacing it: a colour at 0.5 with alpha 0.32 ends
// at 0.16.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

// textInputs() swaps an empty shortcut for the noShortcut placeholder, so a comparison with the
// placeholder tells whether one is bound.
bool recorded(const QString &text)
{
    return text != IslandControlsState::noShortcut;
}

// Without a bound shortcut the separator goes too, so a hint never ends in a dangling dot.
QString withHintShortcut(const QString &hint, const QString &shortcut)
{
    return recorded(shortcut) ? hint + separator + shortcut : hint;
}

// The look of one control before alpha is applied: tint is the background colour, fill its
// strength at rest and emphasisedFill its strength while the control's hint is active.
struct Face
{
    QString symbol;
    QColor tint;
    double fill = 0.16;
    double emphasisedFill = 0.32;
    QColor icon;
};

Face faceOf(IslandControl control, const IslandInputs &in, const IslandConditions &c)
{
    switch (control) {
    case IslandControl::dictate: return {QStringLiteral("text.cursor"), IslandPalette::brand(), 0.16, 0.32, IslandPalette::brand()};
    case IslandControl::memo: return {QStringLiteral("mic.fill"), IslandPalette::brand(), 0.16, 0.32, IslandPalette::brand()};
    case IslandControl::meeting:
        return {QStringLiteral("record.circle"), IslandPalette::red(), 0.14, 0.30, withAlpha(IslandPalette::red(), 0.85)};
    case IslandControl::call: return {QStringLiteral("phone.fill"), IslandPalette::brand(), 0.16, 0.32, IslandPalette::brand()};
    case IslandControl::note: {
        // A just-saved note wins over note mode for symbol and icon, while the tint follows note
        // mode alone. With both set, a green checkmark stands on the brand tint.
        const QColor icon = in.noteJustSaved ? IslandPalette::green() : in.noteMode ? IslandPalette::brand() : IslandPalette::primary();
        return {in.noteJustSaved ? QStringLiteral("checkmark") : QStringLiteral("square.and.pencil"),
                in.noteMode ? IslandPalette::brand() : IslandPalette::secondary(), 0.16, 0.32, icon};
    }
    case IslandControl::timer:
        // The symbol shows what a tap will do, matching activate(): pause while running, otherwise
        // start or resume.
        return {in.focus == FocusState::running ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"),
                IslandPalette::secondary(), 0.14, 0.28, c.focusActive ? IslandPalette::brand() : IslandPalette::primary()};
    }
    return {};
}

} // namespace

IslandControlsState::IslandControlsState(IslandServices services, IslandQuickNoteComposerState &composer, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_composer(composer)
{
    // A tick of the timer emits progressChanged alone, so the faces, with their tooltips and
    // shortcut lookups, are not announced as changed each time.
    if (FocusTimerService *focus = m_services.focus)
        connect(focus, &FocusTimerService::remainingSecondsChanged, this, &IslandControlsState::progressChanged);
}

void IslandControlsState::update(const IslandConditions &conditions, const IslandInputs &inputs, double earSize)
{
    // All three values are stored before either signal goes out, because handlers read them back
    // through the getters.
    m_conditions = conditions;
    m_inputs = inputs;
    m_earSize = earSize;
    Q_EMIT changed();
    Q_EMIT progressChanged();
}

// Uses the same test as markOpacity(), so the mark is full size exactly when it is opaque, and
// shrinks to 0.6 as it fades out. Visible controls override every other condition.
double IslandControlsState::markScale() const
{
    if (m_conditions.showsControls)
        return 0.6;
    return m_conditions.isWelded || m_conditions.isBusy || m_conditions.showsCallInIsland || m_conditions.focusActive ? 1 : 0.6;
}

double IslandControlsState::markOpacity() const
{
    if (m_conditions.showsControls)
        return 0;
    return m_conditions.isWelded || m_conditions.isBusy || m_conditions.showsCallInIsland || m_conditions.focusActive ? 1 : 0;
}

double IslandControlsState::progress() const
{
    // Clamped so that the view gets a fraction from 0 to 1 whatever the service reports; without a
    // service it is 0.
    return m_services.focus ? std::clamp(m_services.focus->progress(), 0.0, 1.0) : 0;
}

QString IslandControlsState::remainingText() const
{
    return m_services.focus ? m_services.focus->remainingText() : QString();
}

IslandControlsState::TextInputs IslandControlsState::textInputs() const
{
    TextInputs texts;
    // The lookup is copied into the lambda, so the returned texts don't point back to this object.
    std::function<QString(GlobalShortcutName)> lookup = m_services.shortcutText;
    texts.shortcut = [lookup](GlobalShortcutName name) {
        const QString text = lookup ? lookup(name) : QString();
        return text.isEmpty() ? noShortcut : text;
    };
    // The two missing callbacks default in opposite directions: no chord callback means no chord,
    // while no typing callback means that typing into other programs is assumed to work.
    texts.chordAvailable = m_services.chordAvailable && m_services.chordAvailable();
    texts.typesIntoOtherPrograms = !m_services.typesIntoOtherPrograms || m_services.typesIntoOtherPrograms();
    texts.selectedMinutes = m_services.focus ? m_services.focus->selectedDurationMinutes() : 25;
    return texts;
}

QVariantMap IslandControlsState::faces() const
{
    const TextInputs texts = textInputs();
    QVariantMap faces;
    for (IslandControl control : IslandControls::all) {
        const Face face = faceOf(control, m_inputs, m_conditions);
        // activeHintControl is optional, and an empty one equals no control, so nothing is
        // emphasised then. With the meeting hint active, the meeting fill goes from 0.14 to 0.30
        // and the others keep their resting value.
        const bool emphasised = m_conditions.activeHintControl == control;
        faces.insert(IslandControls::toString(control),
                     QVariantMap{{QStringLiteral("symbol"), face.symbol},
                                 {QStringLiteral("fill"), withAlpha(face.tint, emphasised ? face.emphasisedFill : face.fill)},
                                 {QStringLiteral("icon"), face.icon},
                                 {QStringLiteral("enabled"), isEnabled(control, m_inputs, m_conditions)},
                                 {QStringLiteral("tooltip"), tooltip(control, m_inputs, texts)}});
    }
    return faces;
}

QString IslandControlsState::activeHint() const
{
    return m_conditions.activeHintControl ? hint(*m_conditions.activeHintControl, m_inputs, textInputs()) : QString();
}

QString IslandControlsState::activeHintControlName() const
{
    return m_conditions.activeHintControl ? IslandControls::toString(*m_conditions.activeHintControl) : QString();
}

// Dictation is blocked while a voice capture records or uploads, and memo and meeting are blocked
// during dictation. Memo and meeting are not blocked by a recording itself, so a further tap still
// reaches toggleCapture().
bool IslandControlsState::isEnabled(IslandControl control, const IslandInputs &in, const IslandConditions &c)
{
    switch (control) {
    case IslandControl::dictate: return in.voice != VoicePhase::recording && in.voice != VoicePhase::uploading;
    case IslandControl::memo:
    case IslandControl::meeting: return in.dictation == DictationPhase::idle;
    case IslandControl::call: return !c.isBusy;
    case IslandControl::note:
    case IslandControl::timer: return true;
    }
    return true;
}

// The memo's own shortcut comes first, then the chord if it is available, then the placeholder.
QString IslandControlsState::memoShortcutText(const TextInputs &texts)
{
    const QString own = texts.shortcut(GlobalShortcutName::startRecording);
    if (recorded(own))
        return own;
    return texts.chordAvailable ? chordText : noShortcut;
}

// The longer text for a control. The timer's wording follows the focus state: with 25 minutes
// selected and the timer neither running nor paused it reads "Start 25-min focus".
QString IslandControlsState::tooltip(IslandControl control, const IslandInputs &in, const TextInputs &texts)
{
    // A tooltip names no unbound shortcut: never " (—)".
    const auto inParentheses = [](const QString &text) { return DesktopOffers::shortcutSuffix(text); };
    switch (control) {
    case IslandControl::dictate:
        return DictationReachText::intoTheAppInFront(texts.typesIntoOtherPrograms) + inParentheses(texts.shortcut(GlobalShortcutName::startDictation));
    case IslandControl::memo:
        return QStringLiteral("Capture a quick note — transcribed, summarized and filed into Notes")
            + inParentheses(memoShortcutText(texts));
    case IslandControl::meeting:
        return QStringLiteral("Record a meeting — mic + system audio, with notes and attachments")
            + inParentheses(texts.shortcut(GlobalShortcutName::startMeetingRecording));
    case IslandControl::call: return QStringLiteral("Talk to Tuvo") + inParentheses(texts.shortcut(GlobalShortcutName::callTuvo));
    case IslandControl::note: return in.noteMode ? QStringLiteral("Close note (⎋)") : QStringLiteral("Quick text note");
    case IslandControl::timer: {
        const QString shortcut = texts.shortcut(GlobalShortcutName::toggleFocusTimer);
        const QString suffix = recorded(shortcut) ? inParentheses(shortcut) : QString();
        if (in.focus == FocusState::running)
            return QStringLiteral("Pause focus") + suffix;
        if (in.focus == FocusState::paused)
            return QStringLiteral("Resume focus") + suffix;
        return QStringLiteral("Start %1-min focus").arg(texts.selectedMinutes) + suffix;
    }
    }
    return {};
}

// The short text shown as the active hint, with the shortcut after a separator instead of in
// parentheses.
QString IslandControlsState::hint(IslandControl control, const IslandInputs &in, const TextInputs &texts)
{
    switch (control) {
    case IslandControl::dictate:
        return withHintShortcut(DictationReachText::title(texts.typesIntoOtherPrograms), texts.shortcut(GlobalShortcutName::startDictation));
    case IslandControl::memo: return withHintShortcut(QStringLiteral("Capture a quick note"), memoShortcutText(texts));
    case IslandControl::meeting:
        return withHintShortcut(QStringLiteral("Record meeting"), texts.shortcut(GlobalShortcutName::startMeetingRecording));
    case IslandControl::call: return withHintShortcut(QStringLiteral("Call Tuvo"), texts.shortcut(GlobalShortcutName::callTuvo));
    case IslandControl::note: return QStringLiteral("Type a quick note");
    case IslandControl::timer:
        // The running and paused hints leave the shortcut out, unlike the tooltips for the same
        // states.
        if (in.focus == FocusState::running)
            return QStringLiteral("Pause the focus timer");
        if (in.focus == FocusState::paused)
            return QStringLiteral("Resume the focus timer");
        return withHintShortcut(QStringLiteral("Start a %1-min focus").arg(texts.selectedMinutes),
                                texts.shortcut(GlobalShortcutName::toggleFocusTimer));
    }
    return {};
}

// The first match wins: a call in the island hides dictation, and dictation hides a voice capture.
// A recording names the shortcut of its own kind, so a meeting shows startMeetingRecording and a
// memo startRecording.
QString IslandControlsState::islandTooltip(const IslandInputs &in, const IslandConditions &c, const TextInputs &texts)
{
    if (c.showsCallInIsland)
        return in.isCallCompact ? QStringLiteral("Open the call with Tuvo") : QStringLiteral("Call with Tuvo");
    if (in.dictation != DictationPhase::idle)
        return QStringLiteral("Stop dictating") + DesktopOffers::shortcutSuffix(texts.shortcut(GlobalShortcutName::startDictation));
    if (in.voice == VoicePhase::recording || in.voice == VoicePhase::uploading) {
        const GlobalShortcutName name = in.isMeeting ? GlobalShortcutName::startMeetingRecording : GlobalShortcutName::startRecording;
        return QStringLiteral("Stop recording") + DesktopOffers::shortcutSuffix(texts.shortcut(name));
    }
    return QStringLiteral("Open Tuvo");
}

void IslandControlsState::activate(const QString &name)
{
    const std::optional<IslandControl> control = IslandControls::parse(name);
    // The view passes a name, so an unknown one is dropped here. The enabled rule is tested again
    // against the last update(), so a tap on a disabled control does nothing even if the view lets
    // it through.
    if (!control || !isEnabled(*control, m_inputs, m_conditions))
        return;
    switch (*control) {
    case IslandControl::dictate:
        if (m_services.dictation)
            m_services.dictation->toggle();
        break;
    case IslandControl::memo:
    case IslandControl::meeting:
        // The flag is true for a memo and false for a meeting; both share one toggle.
        if (m_services.voice)
            m_services.voice->toggleCapture(*control == IslandControl::memo);
        break;
    case IslandControl::call:
        if (TuvoCallCoordinator *call = m_services.call) {
            // An active session is ended; a missing or inactive one leads to a new call, marked as
            // coming from the island.
            if (call->session() && call->session()->isActive())
                call->endCall();
            else
                call->startCall(TuvoCallCoordinator::Source::island);
        }
        break;
    case IslandControl::note: m_composer.toggle(); break;
    case IslandControl::timer:
        if (FocusTimerService *focus = m_services.focus) {
            // Paused and idle both go to start(), which is therefore also the path behind "Resume
            // focus".
            if (focus->state() == FocusState::running)
                focus->pause();
            else
                focus->start();
        }
        break;
    }
}

// Keeps the latest frame reported for each control; a new report replaces the old one and an
// unknown name is ignored.
void IslandControlsState::setControlFrame(const QString &name, const QRectF &frame)
{
    if (const std::optional<IslandControl> control = IslandControls::parse(name))
        m_frames.insert(*control, frame);
}

} // namespace quorvel
