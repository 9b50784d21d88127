#pragma once

#include "OptionListModel.h"
#include "speech/SpeechSynthesizer.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class GlobalShortcutRegistry;
class Preferences;
class SpeechReader;

// How good a speech-dispatcher voice sounds. The synthesizer reports none, so it is told by the voice's
// kind: espeak-ng's MBROLA voices ("mb-…") are recorded diphones, every other voice is formant-built.
enum class SystemVoiceQuality { compact, enhanced };
SystemVoiceQuality systemVoiceQuality(const SynthesisVoice &voice);

// The Read Aloud page: the read-aloud shortcut, the voice engine and the voice within it, the speed and
// mode it starts with, a test sentence and whether this computer lets read aloud pick up a selection and
// a screen area. The engine and the speed belong to the shared reader; the voices and the mode are
// preferences written the moment they change ("readAloud.naturalVoice", "readAloud.voiceIdentifier",
// "readAloud.mode"; the coordinator reads the mode once, so it applies from the next launch); nothing
// else is stored. speech-dispatcher is asked when the system engine is shown, and its voices come once it has
// answered, sorted by language code, then name (a long list off the UI thread), and kept with what is told of
// them until the synthesizer changes; meanwhile `systemVoicesNote` says the voices are being checked or that
// the service isn't answering.
// The recorder's "Suggested" menu offers four combinations (F6–F13).
// Selection reading follows TextInsertionService's trust, screen capture
// DesktopScreenTextCapture::canCapture (portal or a screenshot tool) or the window probe, read again when
// the app becomes active; the speech stops when the page closes.
class ReadAloudSettingsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString engine READ engine WRITE setEngine NOTIFY engineChanged)
    Q_PROPERTY(QVariantList naturalVoices READ naturalVoices CONSTANT)
    Q_PROPERTY(QString naturalVoice READ naturalVoice WRITE setNaturalVoice NOTIFY naturalVoiceChanged)
    // A list model: espeak-ng has some 13,000 voices.
    Q_PROPERTY(OptionListModel *systemVoiceList READ systemVoiceList CONSTANT)
    Q_PROPERTY(QString systemVoiceIdentifier READ systemVoiceIdentifier WRITE setSystemVoiceIdentifier NOTIFY
                   systemVoiceIdentifierChanged)
    Q_PROPERTY(bool onlyCompactVoices READ onlyCompactVoices NOTIFY systemVoicesChanged)
    // Empty once the voices are in; else why they are not.
    Q_PROPERTY(QString systemVoicesNote READ systemVoicesNote NOTIFY systemVoicesChanged)
    Q_PROPERTY(QVariantList speedOptions READ speedOptions CONSTANT)
    Q_PROPERTY(int speedIndex READ speedIndex WRITE setSpeedIndex NOTIFY speedChanged)
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(QString shortcutText READ shortcutText NOTIFY shortcutTextChanged)
    Q_PROPERTY(QStringList suggestedLabels READ suggestedLabels CONSTANT)
    Q_PROPERTY(QStringList singleKeyLabels READ singleKeyLabels CONSTANT)
    Q_PROPERTY(bool isBuffering READ isBuffering NOTIFY isBufferingChanged)
    Q_PROPERTY(QString engineNote READ engineNote NOTIFY engineNoteChanged)
    Q_PROPERTY(bool accessibilityTrusted READ accessibilityTrusted NOTIFY permissionsChanged)
    Q_PROPERTY(bool screenCaptureAvailable READ screenCaptureAvailable NOTIFY permissionsChanged)
    // False where this desktop offers no way at all to take a screen area (DesktopOffers::screenAreaCapture).
    Q_PROPERTY(bool screenCaptureOffered READ screenCaptureOffered NOTIFY permissionsChanged)
    // A selection in another program can be read here (DesktopOffers); where not, no permission row claims it.
    Q_PROPERTY(bool readsSelections READ readsSelections CONSTANT)

public:
    struct Collaborators
    {
        SpeechReader &reader;
        Preferences &preferences;
        GlobalShortcutRegistry &shortcuts;
        // speech-dispatcher, asked for its voices; none is a desktop without it.
        std::shared_ptr<SpeechSynthesizer> synthesizer;
        std::function<bool()> isTrusted;
        std::function<void()> openAccessibilitySettings;
        // A screenshot tool or the desktop portal can take a screen area.
        std::function<bool()> canCaptureScreen;
        // Whether other programs' windows can be seen; none when it cannot tell.
        std::function<std::optional<bool>()> windowProbeAllows;
        // The desktop offers a way to take a screen area at all (a Wayland session without a screenshot portal
        // does not).
        std::function<bool()> screenCaptureOffered = [] { return true; };
    };

    // Over the shared reader, preferences, registry and speech-dispatcher.
    explicit ReadAloudSettingsPageState(QObject *parent = nullptr);
    explicit ReadAloudSettingsPageState(Collaborators collaborators, QObject *parent = nullptr);
    ~ReadAloudSettingsPageState() override;

    // "1×" for a whole factor, else two significant digits ("1.2×" for 1.25).
    static QString speedLabel(double speed);
    // By language code, then by name; plain string order.
    static QList<SynthesisVoice> sortedVoices(QList<SynthesisVoice> voices);
    // "Name — Language", with " · Enhanced" for an enhanced voice.
    static QString voiceLabel(const SynthesisVoice &voice);

    QString engine() const;
    void setEngine(const QString &engine);
    QVariantList naturalVoices() const;
    QString naturalVoice() const;
    void setNaturalVoice(const QString &id);
    QVariantList systemVoices() const { return m_systemVoiceOptions.options(); }
    OptionListModel *systemVoiceList() { return &m_systemVoiceOptions; }
    QString systemVoiceIdentifier() const;
    void setSystemVoiceIdentifier(const QString &identifier);
    // True also when it reports no voice at all.
    bool onlyCompactVoices() const { return m_onlyCompactVoices; }
    QString systemVoicesNote() const { return m_systemVoicesNote; }
    static inline const QString checkingVoicesNote = QStringLiteral("Checking voices…");
    QVariantList speedOptions() const;
    // The option nearest the reader's speed.
    int speedIndex() const;
    void setSpeedIndex(int index);
    QString mode() const;
    void setMode(const QString &mode);
    QString shortcutText() const;
    QStringList suggestedLabels() const;
    QStringList singleKeyLabels() const;
    bool isBuffering() const;
    QString engineNote() const;
    bool accessibilityTrusted() const { return m_accessibilityTrusted; }
    static bool readsSelections();
    bool screenCaptureAvailable() const { return m_screenCaptureAvailable; }
    bool screenCaptureOffered() const { return m_screenCaptureOffered; }

    // By the entry's label; an unknown label does nothing.
    Q_INVOKABLE void assignSuggested(const QString &label);
    Q_INVOKABLE void assignSingleKey(const QString &label);
    Q_INVOKABLE void testVoice();
    Q_INVOKABLE void turnOnAccessibility();
    Q_INVOKABLE void refreshPermissions();
    // The page left the screen: the shared reader stops, a test sentence with it.
    Q_INVOKABLE void leave();

Q_SIGNALS:
    void engineChanged();
    void naturalVoiceChanged();
    void systemVoiceIdentifierChanged();
    void speedChanged();
    void modeChanged();
    void shortcutTextChanged();
    void isBufferingChanged();
    void engineNoteChanged();
    void permissionsChanged();
    void systemVoicesChanged();

private:
    // Asks speech-dispatcher once the system engine is shown.
    void askWhenShown();
    void takeSystemVoices();
    QCoro::Task<> buildSystemVoiceOptions(int build, QList<SynthesisVoice> installed);
    QString currentSystemVoicesNote() const;

    Collaborators m_collaborators;
    // Built once per change of the synthesizer: bindings read them often.
    OptionListModel m_systemVoiceOptions;
    // The synthesizer's voices the options are built from, and which build of them the options are.
    std::optional<QList<SynthesisVoice>> m_systemVoicesTaken;
    int m_optionsBuild = 0;
    int m_optionsBuilt = 0;
    bool m_onlyCompactVoices = true;
    QString m_systemVoicesNote;
    bool m_accessibilityTrusted = false;
    bool m_screenCaptureAvailable = false;
    bool m_screenCaptureOffered = true;
};

} // namespace quorvel
