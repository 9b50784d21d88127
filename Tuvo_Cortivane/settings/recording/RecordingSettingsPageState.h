#pragma once

#include "MicrophoneProbe.h"
#include "SoundSettingsLauncher.h"
#include "RecordingLanguageSettings.h"

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace quorvel {

class Clock;
class GlobalShortcutRegistry;
class Preferences;
class QuickNoteChordTrigger;
class SupabaseService;
enum class DictationTriggerKey;

// The Recording page beyond its shortcut recorders: the quick-note chord switch, how dictation starts,
// whether this computer has a microphone, the call button and the recording languages. Shortcuts live in
// the registry, the switch in the preferences and the languages in the profile; nothing is kept here.
// Recorders for `startRecording` and `startMeetingRecording` (each with `SingleKeyMenu`), `callTuvo` and
// `saveCopiedLink`. The "quickNote.chordEnabled" switch is written, then `QuickNoteChordTrigger::installMonitors`
// runs; it is greyed with its reason where the trigger has no keyboard watch. "Change…" stores "dictation" as the
// selected category. The microphone is whether the sound server's default source opens (`probeMicrophone`, on a
// worker, when the page appears), with "Open Sound Settings" through `SoundSettingsLauncher`; "Call Tuvo" is
// `TuvoCallCoordinator::startCall`. The primary language is an `OptionPicker.qml`; the other languages
// (`RecordingLanguagePromptState`) are written as the languages ticked and unticked, so one added elsewhere stays.
class RecordingSettingsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvel::RecordingLanguageSettings *languages READ languages CONSTANT)
    Q_PROPERTY(bool chordEnabled READ chordEnabled WRITE setChordEnabled NOTIFY chordChanged)
    Q_PROPERTY(bool chordSupported READ chordSupported NOTIFY chordChanged)
    Q_PROPERTY(QString chordLabel READ chordLabel CONSTANT)
    Q_PROPERTY(QString chordUnavailableReason READ chordUnavailableReason CONSTANT)
    Q_PROPERTY(bool chordLimited READ chordLimited CONSTANT)
    // What another program copied can be read while the app's window is not in front (not natively on Wayland).
    Q_PROPERTY(bool readsOtherProgramsClipboard READ readsOtherProgramsClipboard CONSTANT)
    Q_PROPERTY(QString dictationSummary READ dictationSummary NOTIFY dictationSummaryChanged)
    Q_PROPERTY(QString microphoneText READ microphoneText NOTIFY microphoneChanged)
    Q_PROPERTY(QString microphoneTone READ microphoneTone NOTIFY microphoneChanged)
    Q_PROPERTY(bool offersSoundSettings READ offersSoundSettings NOTIFY microphoneChanged)

public:
    enum class MicrophoneStatus { checking, allowed, notFound, noSoundServer };

    struct Collaborators
    {
        SupabaseService &service;
        Preferences &preferences;
        GlobalShortcutRegistry &shortcuts;
        QuickNoteChordTrigger &chord;
        Clock &clock;
        std::function<QCoro::Task<MicrophoneProbeResult>()> probeMicrophone;
        SoundSettingsLauncher soundSettings;
        // Starts a call with the assistant; the call reports its own refusals.
        std::function<void()> callTuvo;
        // The settings window shows the category just stored.
        std::function<void()> showStoredCategory;
        // DesktopOffers::otherProgramsClipboard when none.
        std::function<bool()> readsOtherProgramsClipboard = {};
    };

    static inline const QString chordUnavailableText =
        QStringLiteral("This session doesn't let Tuvo watch the keyboard, so the chord can't work here.");

    // Over the shared gateway, preferences, registry, chord trigger, sound server and call.
    explicit RecordingSettingsPageState(QObject *parent = nullptr);
    explicit RecordingSettingsPageState(Collaborators collaborators, QObject *parent = nullptr);
    ~RecordingSettingsPageState() override;

    // "Hold Right Super or press Super+Shift+D"; `shortcutText` is what the recorder shows ("—" for none).
    static QString dictationSummary(DictationTriggerKey key, const QString &shortcutText);
    static QString microphoneText(MicrophoneStatus status);

    RecordingLanguageSettings *languages() const { return m_languages.get(); }
    bool chordEnabled() const;
    void setChordEnabled(bool enabled);
    bool chordSupported() const;
    QString chordLabel() const;
    // Why the chord is off here, or, on a Wayland session where it reaches only the app's own windows, what to
    // bind for any app.
    QString chordUnavailableReason() const;
    bool chordLimited() const;
    bool readsOtherProgramsClipboard() const;
    QString dictationSummary() const;
    MicrophoneStatus micStatus() const { return m_microphone; }
    QString microphoneText() const { return microphoneText(m_microphone); }
    // "secondary", "orange" or "green".
    QString microphoneTone() const;
    bool offersSoundSettings() const;

    // On screen: the microphone is looked for again.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void openDictationSettings();
    Q_INVOKABLE void openSoundSettings();
    Q_INVOKABLE void callTuvo();

Q_SIGNALS:
    void chordChanged();
    void dictationSummaryChanged();
    void microphoneChanged();

private:
    QCoro::Task<> readMicrophone(quint64 generation);

    Collaborators m_collaborators;
    std::unique_ptr<RecordingLanguageSettings> m_languages;
    MicrophoneStatus m_microphone = MicrophoneStatus::checking;
    bool m_soundSettingsInstalled = false;
    // Each look supersedes the one before it.
    quint64 m_microphoneGeneration = 0;
};

} // namespace quorvel
