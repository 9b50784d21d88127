/*
 * Backs the Recording settings page by turning preferences, shortcut bindings, desktop abilities
 * and a microphone probe into texts and flags for the controls. Everything outside comes in
 * through `Collaborators`, which the default constructor fills with the app's shared objects.
 * `appear()` drives the page: it resets the microphone status, starts a new probe and has the
 * languages read again. Probe results come back asynchronously and count only while theirs is the
 * latest look. Changes elsewhere to the chord or the dictation shortcut reach the page through the
 * signals connected in the constructor.
 */
#include "RecordingSettingsPageState.h"

#include "DesktopOffers.h"
#include "SafeLinkOpener.h"
#include "SoundSettingsLauncher.h"
#include "GlobalShortcutRegistry.h"
#include "ShortcutActions.h"
#include "ShortcutRecorderState.h"
#include "ShortcutText.h"
#include "audio/PulseAudioInput.h"
#include "TuvoCallCoordinator.h"
#include "QuickNoteChordTrigger.h"
#include "dictation/DictationTriggerKey.h"
#include "gateway/SupabaseService.h"
#include "preferences/SettingsPreferences.h"
#include "session/DesktopSession.h"
#include "SettingsViewState.h"
#include "SettingsWindowOpening.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

RecordingSettingsPageState::RecordingSettingsPageState(QObject *parent)
    : RecordingSettingsPageState(Collaborators{SupabaseService::shared(),
                                               SettingsPreferences::standard(),
                                               GlobalShortcutRegistry::shared(),
                                               QuickNoteChordTrigger::shared(),
                                               Clock::system(),
                                               [] {
                                                   // Static, so the input is created at the first probe
                                                   // and outlives the page; a probe still running after
                                                   // the page closes keeps a valid pointer.
                                                   static PulseAudioInput microphone;
                                                   return probeMicrophone(&microphone);
                                               },
                                               SoundSettingsLauncher(),
                                               [] { TuvoCallCoordinator::shared().startCall(TuvoCallCoordinator::Source::settings); },
                                               [] { openSettingsOn(SettingsCategory::dictation); }},
                                 parent)
{
}

// `m_languages` is built from `m_collaborators` and not from the parameter, which has been moved
// from by then. This relies on `m_collaborators` being declared first in the class.
RecordingSettingsPageState::RecordingSettingsPageState(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_collaborators(std::move(collaborators))
    , m_languages(std::make_unique<RecordingLanguageSettings>(m_collaborators.service, m_collaborators.clock))
{
    connect(&m_collaborators.chord, &QuickNoteChordTrigger::enabledChanged, this, &RecordingSettingsPageState::chordChanged);
    connect(&m_collaborators.shortcuts, &GlobalShortcutRegistry::shortcutChanged, this, [this](GlobalShortcutName name) {
        // The summary names only the dictation shortcut, so changes to other shortcuts are
        // ignored.
        if (name == GlobalShortcutName::startDictation)
            Q_EMIT dictationSummaryChanged();
    });
    connect(&m_collaborators.shortcuts, &GlobalShortcutRegistry::listeningChanged, this,
            &RecordingSettingsPageState::dictationSummaryChanged);
}

RecordingSettingsPageState::~RecordingSettingsPageState() = default;

// Joins the ways to start dictation that are set. With no key, "Super+Shift+D" gives "Press
// Super+Shift+D"; with a key and no shortcut only the "Hold" part remains; with neither it is "Not
// set".
QString RecordingSettingsPageState::dictationSummary(DictationTriggerKey key, const QString &shortcutText)
{
    QStringList parts;
    if (key != DictationTriggerKey::none)
        parts.append(u"Hold "_s + DictationTriggerKeys::label(key));
    // The unbound text is what marks a missing shortcut here, so callers must pass exactly that
    // text and not an empty string, which would give a bare "Press ".
    if (shortcutText != QString::fromUtf16(ShortcutRecorderState::unboundText))
        parts.append((parts.isEmpty() ? u"Press "_s : u"or press "_s) + shortcutText);
    return parts.isEmpty() ? u"Not set"_s : parts.join(u' ');
}

QString RecordingSettingsPageState::microphoneText(MicrophoneStatus status)
{
    switch (status) {
    case MicrophoneStatus::checking: return u"Checking…"_s;
    case MicrophoneStatus::allowed: return u"Allowed"_s;
    case MicrophoneStatus::notFound: return u"No microphone found"_s;
    case MicrophoneStatus::noSoundServer: return u"No sound server running"_s;
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new status is not handled.
    return {};
}

bool RecordingSettingsPageState::chordEnabled() const
{
    return QuickNoteChordTrigger::isEnabled(m_collaborators.preferences);
}

void RecordingSettingsPageState::setChordEnabled(bool enabled)
{
    // Writing the value already in force changes nothing and emits nothing, which also stops a
    // bound switch from echoing its own update.
    if (enabled == chordEnabled())
        return;
    // Stored before `installMonitors()` runs, since that call is not told the new value.
    m_collaborators.preferences.setBool(QString::fromUtf16(QuickNoteChordTrigger::enabledKey), enabled);
    // Switching off stops the chord at once; switching on starts it.
    m_collaborators.chord.installMonitors();
    Q_EMIT chordChanged();
}

bool RecordingSettingsPageState::chordSupported() const
{
    return m_collaborators.chord.chordSupported();
}

bool RecordingSettingsPageState::chordLimited() const
{
    return chordSupported() && DesktopSession::isWayland();
}

bool RecordingSettingsPageState::readsOtherProgramsClipboard() const
{
    // The collaborator may be left empty, and calling an empty `std::function` throws, so it is
    // tested first.
    return m_collaborators.readsOtherProgramsClipboard ? m_collaborators.readsOtherProgramsClipboard()
                                                       : DesktopOffers::otherProgramsClipboard();
}

QString RecordingSettingsPageState::chordUnavailableReason() const
{
    // Not limited covers both a chord that cannot work and one that works everywhere. The text
    // returned here fits only the first, so `chordSupported` has to be looked at before showing
    // it.
    if (!chordLimited())
        return chordUnavailableText;
    // Advice to bind a command is useful only where the desktop has settings for it; elsewhere the
    // text points to the island and the app's windows.
    if (!DesktopOffers::keyboardShortcutSettings())
        return u"On this desktop the chord reaches Tuvo only in its own windows, and the desktop has no settings that "
               "give a command a key: start a quick note from the island or Tuvo's windows."_s;
    return u"On this desktop the chord reaches Tuvo only in its own windows: for any app, bind \u201c"_s
         + ShortcutActions::command(ShortcutActions::program(), GlobalShortcutName::startRecording)
         + u"\u201d to a key in the desktop's keyboard settings."_s;
}

QString RecordingSettingsPageState::chordLabel() const
{
    return u"Tap "_s + QString::fromUtf16(QuickNoteChordTrigger::chordText) + u" together for a quick note"_s;
}

QString RecordingSettingsPageState::dictationSummary() const
{
    // A desktop that binds nothing for the app takes neither the held key nor the combination: only the command.
    if (m_collaborators.shortcuts.commandsOnly())
        return DesktopOffers::keyboardShortcutSettings() ? u"Its command, bound to a key in the desktop's keyboard settings"_s
                                                         : u"Its command, run from a terminal or a launcher"_s;
    // A missing shortcut and an empty key sequence both become the unbound text, which the static
    // overload then leaves out of the sentence.
    const std::optional<QKeySequence> shortcut = m_collaborators.shortcuts.shortcut(GlobalShortcutName::startDictation);
    const QString text = shortcut && !shortcut->isEmpty() ? ShortcutText::displayText(shortcut)
                                                          : QString::fromUtf16(ShortcutRecorderState::unboundText);
    return dictationSummary(DictationTriggerKeys::current(m_collaborators.preferences), text);
}

QString RecordingSettingsPageState::microphoneTone() const
{
    switch (m_microphone) {
    case MicrophoneStatus::checking: return u"secondary"_s;
    case MicrophoneStatus::allowed: return u"green"_s;
    case MicrophoneStatus::notFound:
    case MicrophoneStatus::noSoundServer: return u"orange"_s;
    }
    return u"secondary"_s;
}

bool RecordingSettingsPageState::offersSoundSettings() const
{
    // While the status is still `checking` nothing is offered, so the button does not flash up
    // before the probe has answered.
    return m_soundSettingsInstalled
        && (m_microphone == MicrophoneStatus::notFound || m_microphone == MicrophoneStatus::noSoundServer);
}

void RecordingSettingsPageState::appear()
{
    // Read before `microphoneChanged` goes out, because `offersSoundSettings` depends on it and
    // has no other notification.
    m_soundSettingsInstalled = m_collaborators.soundSettings.isAvailable();
    m_microphone = MicrophoneStatus::checking;
    Q_EMIT microphoneChanged();
    Q_EMIT dictationSummaryChanged();
    // Each look gets the next number. If the page appears twice in quick succession, looks 1 and 2
    // both run, but the counter stands at 2, so the answer of look 1 is dropped whichever ends
    // first.
    fireAndForget(readMicrophone(++m_microphoneGeneration), u"RecordingSettings.microphone"_s);
    m_languages->refresh();
}

QCoro::Task<> RecordingSettingsPageState::readMicrophone(quint64 generation)
{
    QPointer<RecordingSettingsPageState> self(this);
    QCoro::Task<MicrophoneProbeResult> probe = m_collaborators.probeMicrophone();
    const MicrophoneProbeResult found = co_await std::move(probe);
    // The page may be gone after the wait, so `self` is tested first; reading
    // `m_microphoneGeneration` on a destroyed object would be undefined behaviour.
    if (!self || generation != m_microphoneGeneration)
        co_return;
    switch (found) {
    case MicrophoneProbeResult::available: m_microphone = MicrophoneStatus::allowed; break;
    case MicrophoneProbeResult::unavailable: m_microphone = MicrophoneStatus::notFound; break;
    case MicrophoneProbeResult::noSoundServer: m_microphone = MicrophoneStatus::noSoundServer; break;
    }
    Q_EMIT microphoneChanged();
}

void RecordingSettingsPageState::openDictationSettings()
{
    // The category is stored first because `showStoredCategory` takes no argument and shows what
    // is stored.
    m_collaborators.preferences.setString(QString::fromUtf16(SettingsViewState::categoryKey),
                                          SettingsCategories::rawValue(SettingsCategory::dictation));
    m_collaborators.showStoredCategory();
}

void RecordingSettingsPageState::openSoundSettings()
{
    // A failed launch is told to the user in a sentence, as the button would otherwise seem to do
    // nothing.
    if (!m_collaborators.soundSettings.launch())
        SafeLinkOpener::shared().sayNotOpened(SoundSettingsLauncher::notOpenedSentence);
}

void RecordingSettingsPageState::callTuvo()
{
    m_collaborators.callTuvo();
}

} // namespace quorvel
