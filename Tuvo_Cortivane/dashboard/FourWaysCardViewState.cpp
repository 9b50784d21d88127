/*
 * Turns the usage record, the permission status, the shortcut registry and the live recording and
 * call state into the card's rows, and sends a pressed button on to the feature it stands for.
 * Changes in those sources arrive as signals and leave as rowsChanged or showsChanged. The getters
 * compute their answer at each read; only the three live flags and the practice field are kept
 * here. A button press is looked up in newly built rows, so it follows the state at that moment
 * and not what the view last drew.
 */
#include "FourWaysCardViewState.h"
#include "DesktopOffers.h"
#include "ShortcutActions.h"

#include "DashboardViewState.h"
#include "TuvoCallCoordinator.h"
#include "QuickNoteChordTrigger.h"
#include "VoiceCaptureCoordinator.h"
#include "onboarding/FourWaysCopy.h"
#include "onboarding/ModeUsageTracker.h"
#include "OnboardingTrials.h"
#include "SetupPermissionsStatus.h"
#include "onboarding/ShortcutLabel.h"
#include "preferences/SettingsPreferences.h"
#include "SettingsCategory.h"
#include "SettingsViewState.h"
#include "SettingsWindowOpening.h"
#include "GlobalShortcutRegistry.h"
#include "ShortcutText.h"
#include "DictationReachText.h"
#include "TextInsertionService.h"

#include <QtCore/QVariantMap>
#include <QtGui/QGuiApplication>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

FourWaysCardViewState::Collaborators sharedFourWaysCollaborators()
{
    // The values are matched to the members of Collaborators by position alone. Five functions of
    // the same type stand in a row, so swapping two of them still compiles but wires a button to
    // the wrong feature. The empty demoState makes this card show the live state.
    return {ModeUsageTracker::shared(),
            SetupPermissionsStatus::shared(),
            SettingsPreferences::standard(),
            GlobalShortcutRegistry::shared(),
            [] { VoiceCaptureCoordinator::shared().toggleVoiceNote(); },
            [] { TuvoCallCoordinator::shared().startCall(TuvoCallCoordinator::Source::dashboard); },
            [] { TuvoCallCoordinator::shared().endCall(); },
            [] { VoiceCaptureCoordinator::shared().toggleCapture(false); },
            [] { openSettingsOn(SettingsCategory::recording); },
            &VoiceCaptureCoordinator::shared(),
            &TuvoCallCoordinator::shared(),
            std::nullopt,
            [] { return TextInsertionService::shared().typesIntoOtherPrograms(); }};
}

// A shortcut's caps, or the one "—" cap without one.
QStringList shortcutCapsOf(const GlobalShortcutRegistry &shortcuts, GlobalShortcutName name)
{
    const QString text = ShortcutText::displayText(shortcuts.shortcut(name));
    return ShortcutLabel::keyCaps(text.isEmpty() ? u"—"_s : text);
}

} // namespace

FourWaysCardViewState::FourWaysCardViewState(QObject *parent)
    : FourWaysCardViewState(sharedFourWaysCollaborators(), parent)
{
}

FourWaysCardViewState::FourWaysCardViewState(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_collaborators(std::move(collaborators))
{
    // The tracker, permissions, preferences and registry are held as references, so they must
    // outlive this object.
    ModeUsageTracker &usage = m_collaborators.usage;
    // Each of the two signals raises both notifications, because shows() and the rows read the
    // same tracker.
    for (auto signal : {&ModeUsageTracker::usedChanged, &ModeUsageTracker::dismissedChanged}) {
        connect(&usage, signal, this, &FourWaysCardViewState::showsChanged);
        connect(&usage, signal, this, &FourWaysCardViewState::rowsChanged);
    }
    // Only the rows depend on permissions and shortcuts, so these two sources do not raise
    // showsChanged.
    connect(&m_collaborators.permissions, &SetupPermissionsStatus::missingChanged, this,
            &FourWaysCardViewState::rowsChanged);
    connect(&m_collaborators.shortcuts, &GlobalShortcutRegistry::shortcutChanged, this,
            &FourWaysCardViewState::rowsChanged);
    // The cast gives null without a GUI application object; the setup is then looked at again only
    // when appear() is called from outside.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                appear();
        });
    }
    followCoordinators();
}

FourWaysCardViewState::~FourWaysCardViewState() = default;

void FourWaysCardViewState::followCoordinators()
{
    VoiceCaptureCoordinator *capture = m_collaborators.capture;
    TuvoCallCoordinator *call = m_collaborators.call;
    // One reader serves all three signals and reads both coordinators each time, so setLive() gets
    // a full set of flags whichever side changed. The QPointers matter because a signal from one
    // coordinator can come after the other is gone: a missing one counts as not recording or not
    // on a call.
    const auto read = [this, capture = QPointer(capture), call = QPointer(call)] {
        setLive(capture && capture->phaseState() == VoiceCaptureCoordinator::PhaseState::recording,
                capture && capture->isMeeting(), call && call->isCallActive());
    };
    if (capture) {
        connect(capture, &VoiceCaptureCoordinator::phaseChanged, this, read);
        connect(capture, &VoiceCaptureCoordinator::captureKindChanged, this, read);
    }
    if (call)
        connect(call, &TuvoCallCoordinator::callStateChanged, this, read);
    // This first read picks up a recording or call that was already running when the card was
    // made. With neither coordinator it is skipped, which leaves the flags to callers of
    // setLive().
    if (capture || call)
        read();
}

FourWaysCardViewState::ModeContent FourWaysCardViewState::content(FourWaysMode mode, bool commands,
                                                                  bool typesIntoOtherPrograms)
{
    // No key reaches the app with commands: the rows that name a key name the command instead.
    switch (mode) {
    case FourWaysMode::dictation:
        // With commands, the sentence on where words land is added only when they stay out of
        // other programs. With keys it is always added, and whereWordsLand() picks the wording
        // from the flag.
        if (commands)
            return {u"text.cursor"_s, DictationReachText::title(typesIntoOtherPrograms),
                    typesIntoOtherPrograms ? u"Run its command, talk, run it again."_s
                                           : u"Run its command, talk, run it again. "_s
                                                 + DictationReachText::whereWordsLand(false)};
        return {u"text.cursor"_s, DictationReachText::title(typesIntoOtherPrograms),
                u"Hold the key, talk, let go. "_s + DictationReachText::whereWordsLand(typesIntoOtherPrograms)};
    case FourWaysMode::quickNote:
        return {u"mic.fill"_s, u"Capture a quick note"_s,
                commands ? u"Run its command, talk, run it again. Filed with a summary and its tasks."_s
                         : u"Tap, talk, tap again. Filed with a summary and its tasks."_s};
    case FourWaysMode::call:
        // This text names neither key nor command, so it is the same in both cases.
        return {u"phone.fill"_s, u"Call Tuvo"_s, u"Ask about your notes, add tasks, plan your day, out loud."_s};
    case FourWaysMode::meeting:
        return {u"record.circle"_s, u"Record a meeting"_s,
                commands ? u"Tuvo offers when a call starts. Or run its command."_s
                         : u"Tuvo offers when a call starts. Or press the shortcut."_s};
    }
    // Reached only by a value that matches none of the cases; the column then has empty texts.
    return {};
}

bool FourWaysCardViewState::shows() const
{
    // A demonstration state keeps the card up even when the tracker says it should not show.
    return m_collaborators.demoState || m_collaborators.usage.shouldShowCard();
}

QString FourWaysCardViewState::title() const
{
    return QString::fromUtf16(FourWaysCopy::title);
}

FourWaysCardState FourWaysCardViewState::cardState() const
{
    // The demonstration state replaces the usage, permission and live flags as a whole. Prefixes,
    // caps and fixed texts are not part of it and still come from the collaborators.
    if (m_collaborators.demoState)
        return *m_collaborators.demoState;
    FourWaysCardState state;
    state.used = m_collaborators.usage.used();
    state.missingDictationPermissions = int(m_collaborators.permissions.missing().size());
    // The meeting flag is passed on whatever the capture phase is, so it counts only together with
    // m_isCapturing. Capturing with the meeting flag set gives note false and meeting true; the
    // meeting flag alone gives false for both.
    state.isRecordingNote = m_isCapturing && !m_isMeetingCapture;
    state.isRecordingMeeting = m_isCapturing && m_isMeetingCapture;
    state.isOnCall = m_isOnCall;
    return state;
}

QString FourWaysCardViewState::shortcutPrefix(FourWaysMode mode) const
{
    // "Run" goes before a command in every column. With keys, only dictation on a single trigger
    // key gets a word, "Hold"; a chord or another mode gets an empty prefix.
    if (!DesktopOffers::systemWideKeys(m_collaborators.shortcuts))
        return u"Run"_s;
    return mode == FourWaysMode::dictation && dictationUsesSingleKeyTrigger(m_collaborators.preferences) ? u"Hold"_s
                                                                                                         : QString();
}

QStringList FourWaysCardViewState::shortcutCaps(FourWaysMode mode) const
{
    // No key pressed in another program reaches the app here: each row names its command.
    if (!DesktopOffers::systemWideKeys(m_collaborators.shortcuts)) {
        // The command text is returned whole as one cap and is not passed through keyCaps(), which
        // is for key labels.
        switch (mode) {
        case FourWaysMode::dictation: return {ShortcutActions::switchText(GlobalShortcutName::startDictation)};
        case FourWaysMode::quickNote: return {ShortcutActions::switchText(GlobalShortcutName::startRecording)};
        case FourWaysMode::call: return {ShortcutActions::switchText(GlobalShortcutName::callTuvo)};
        case FourWaysMode::meeting: return {ShortcutActions::switchText(GlobalShortcutName::startMeetingRecording)};
        }
    }
    switch (mode) {
    case FourWaysMode::dictation: {
        const QString label = dictationTriggerLabel(m_collaborators.preferences, m_collaborators.shortcuts);
        // A single trigger key's label stays one cap; only a chord's label goes through keyCaps().
        if (dictationUsesSingleKeyTrigger(m_collaborators.preferences))
            return {label};
        return ShortcutLabel::keyCaps(label);
    }
    case FourWaysMode::quickNote:
        // The quick note can be started by its registered shortcut or by the chord, so the text is
        // chosen from both. The chord switch is read from the preferences at each call, and a
        // change to it shows at the next rowsChanged.
        return ShortcutLabel::keyCaps(DashboardViewState::recentEmptyKeyText(
            m_collaborators.shortcuts.shortcut(GlobalShortcutName::startRecording),
            QuickNoteChordTrigger::isEnabled(m_collaborators.preferences)));
    case FourWaysMode::call: return shortcutCapsOf(m_collaborators.shortcuts, GlobalShortcutName::callTuvo);
    case FourWaysMode::meeting:
        return shortcutCapsOf(m_collaborators.shortcuts, GlobalShortcutName::startMeetingRecording);
    }
    return {};
}

QVariantList FourWaysCardViewState::rowsForView() const
{
    QVariantList rows;
    for (const FourWaysRow &row : cardState().rows()) {
        // An empty typesIntoOtherPrograms counts as true. The test for it must come first, since
        // calling an empty std::function throws.
        const ModeContent fixed = content(row.mode, !DesktopOffers::systemWideKeys(m_collaborators.shortcuts),
                                          !m_collaborators.typesIntoOtherPrograms
                                              || m_collaborators.typesIntoOtherPrograms());
        // The view reads these values by key name, so a key renamed here must be renamed there
        // too. Button title, enabled and done come from the state's row; the rest is worked out
        // here per mode.
        rows.append(QVariantMap{{u"mode"_s, toString(row.mode)},
                                {u"symbol"_s, fixed.symbol},
                                {u"title"_s, fixed.title},
                                {u"description"_s, fixed.description},
                                {u"buttonTitle"_s, row.buttonTitle},
                                {u"enabled"_s, row.isEnabled},
                                {u"done"_s, row.isDone},
                                {u"prefix"_s, shortcutPrefix(row.mode)},
                                {u"caps"_s, shortcutCaps(row.mode)}});
    }
    return rows;
}

void FourWaysCardViewState::setTryText(const QString &text)
{
    // Setting the same text raises no signal, so a field bound in both directions does not answer
    // its own edit with another change.
    if (text == m_tryText)
        return;
    m_tryText = text;
    Q_EMIT tryTextChanged();
}

bool FourWaysCardViewState::runsCommands() const
{
    return !DesktopOffers::systemWideKeys(m_collaborators.shortcuts);
}

QString FourWaysCardViewState::tryPlaceholder() const
{
    // Uses the same test as the rows, so the practice field and the dictation column agree on
    // command or key.
    if (!DesktopOffers::systemWideKeys(m_collaborators.shortcuts))
        return u"Run "_s + ShortcutActions::switchText(GlobalShortcutName::startDictation)
            + u", talk, run it again. Your words land here."_s;
    return FourWaysCopy::dictationHint(dictationTriggerLabel(m_collaborators.preferences, m_collaborators.shortcuts),
                                       dictationUsesSingleKeyTrigger(m_collaborators.preferences));
}

void FourWaysCardViewState::setLive(bool isCapturing, bool isMeetingCapture, bool isOnCall)
{
    // The three flags are compared and stored together, so a change to several of them raises
    // rowsChanged once, after all are in place.
    if (isCapturing == m_isCapturing && isMeetingCapture == m_isMeetingCapture && isOnCall == m_isOnCall)
        return;
    m_isCapturing = isCapturing;
    m_isMeetingCapture = isMeetingCapture;
    m_isOnCall = isOnCall;
    Q_EMIT rowsChanged();
}

void FourWaysCardViewState::appear()
{
    // The refresh comes before the signal so that the rows read in answer to it already count the
    // new permissions.
    m_collaborators.permissions.refresh();
    // The trigger key and the chord switch are not watched: a look again picks up their changes.
    Q_EMIT rowsChanged();
}

void FourWaysCardViewState::perform(const QString &mode)
{
    // An unknown mode name is ignored.
    const std::optional<FourWaysMode> parsed = parseFourWaysMode(mode);
    if (!parsed)
        return;
    // The rows are built again here, so a button that was enabled when drawn but is disabled by
    // now does nothing.
    for (const FourWaysRow &row : cardState().rows())
        if (row.mode == *parsed && row.isEnabled)
            perform(row);
}

void FourWaysCardViewState::perform(const FourWaysRow &row)
{
    // The row's action decides, not its mode, so one column's button can do different things as
    // the state changes. The functions below are called without a test for empty, so whoever fills
    // Collaborators must supply them.
    switch (row.action) {
    case FourWaysAction::openTryField:
        // tryFieldChanged goes out only when the field really opens, but focusTryField goes out at
        // each press, so pressing again brings the caret back to an open field.
        if (!m_tryFieldOpen) {
            m_tryFieldOpen = true;
            Q_EMIT tryFieldChanged();
        }
        Q_EMIT focusTryField();
        return;
    case FourWaysAction::fixPermission: {
        const QList<SetupRequirement> &missing = m_collaborators.permissions.missing();
        // The microphone is dealt with first wherever it stands in the list; otherwise the first
        // missing entry is taken. One press resolves one requirement, and an empty list does
        // nothing.
        if (missing.contains(SetupRequirement::microphone))
            m_collaborators.permissions.resolve(SetupRequirement::microphone);
        else if (!missing.isEmpty())
            m_collaborators.permissions.resolve(missing.first());
        return;
    }
    case FourWaysAction::toggleQuickNote: m_collaborators.toggleQuickNote(); return;
    case FourWaysAction::startCall: m_collaborators.startCall(); return;
    case FourWaysAction::endCall: m_collaborators.endCall(); return;
    case FourWaysAction::toggleMeeting: m_collaborators.toggleMeeting(); return;
    }
}

void FourWaysCardViewState::openSettings()
{
    // The category must be stored before the window is opened, because showStoredCategory() goes
    // by the stored value.
    m_collaborators.preferences.setString(QString::fromUtf16(SettingsViewState::categoryKey),
                                          SettingsCategories::rawValue(SettingsCategory::recording));
    m_collaborators.showStoredCategory();
}

void FourWaysCardViewState::hide()
{
    // Nothing is emitted here: the tracker's dismissedChanged comes back through the constructor's
    // connections as showsChanged.
    m_collaborators.usage.dismissCard();
}

void FourWaysCardViewState::closeTryField()
{
    // The text is cleared even if the field is already closed, so the next opening starts empty.
    setTryText(QString());
    if (!m_tryFieldOpen)
        return;
    m_tryFieldOpen = false;
    Q_EMIT tryFieldChanged();
}

} // namespace quorvel
