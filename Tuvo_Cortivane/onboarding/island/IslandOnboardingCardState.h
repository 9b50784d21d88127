#pragma once

#include "FirstRunTrials.h"
#include "onboarding/IslandPlacement.h"
#include "onboarding/OnboardingWalk.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace quorvel {

class GlobalShortcutRegistry;
class KeyCoach;
class MacVoiceRecorder;
class Preferences;
class QuickActionsPanelController;

// What the coach card hanging under the island shows for one beat: where the island sits, the key to
// press with the caps held now, the caption and hint for the coach's stage, the live panel of the beat's
// try-out, the progress dots, the on-screen fallback and the buttons. Everything is read again from the
// key coach and the try-outs whenever one of them changes; the card itself keeps no state. UI thread only.
class IslandOnboardingCardState final : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the island's coach")
    Q_PROPERTY(QString beat READ beatName NOTIFY changed)
    Q_PROPERTY(QString placementLabel READ placementLabel NOTIFY changed)
    // "symbol", "cap" (one held key) or "caps".
    Q_PROPERTY(QString glyphKind READ glyphKind NOTIFY changed)
    Q_PROPERTY(QStringList glyphParts READ glyphParts NOTIFY changed)
    Q_PROPERTY(QVariantList glyphPressed READ glyphPressed NOTIFY changed)
    Q_PROPERTY(QString caption READ caption NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(bool hintIsWarning READ hintIsWarning NOTIFY changed)
    // One {done, current} per beat, island first.
    Q_PROPERTY(QVariantList progress READ progress NOTIFY changed)
    // "holdToTalk", "button" or empty.
    Q_PROPERTY(QString fallback READ fallback NOTIFY changed)
    Q_PROPERTY(QString fallbackTitle READ fallbackTitle NOTIFY changed)
    Q_PROPERTY(bool fallbackListening READ fallbackListening NOTIFY changed)
    // "Next", "Continue" or empty (no primary button yet).
    Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY changed)
    Q_PROPERTY(bool isComplete READ isComplete NOTIFY changed)
    // The beat panel: "bars", "text", "failure", "say", "prompt", "spinner", "result", "transcript",
    // "meeting", "ways" or empty.
    Q_PROPERTY(QString panel READ panel NOTIFY changed)
    Q_PROPERTY(QString panelText READ panelText NOTIFY changed)
    Q_PROPERTY(QString panelDetail READ panelDetail NOTIFY changed)
    Q_PROPERTY(QStringList panelTasks READ panelTasks NOTIFY changed)
    Q_PROPERTY(bool panelProcessing READ panelProcessing NOTIFY changed)
    // The recorder the level bars follow, and whether they are red (a voice note) or brand pink.
    Q_PROPERTY(QObject *barsRecorder READ barsRecorder NOTIFY changed)
    Q_PROPERTY(bool barsRed READ barsRed NOTIFY changed)
    // "unknown", "asking", "granted" or "notYet".
    Q_PROPERTY(QString systemAudio READ systemAudioName NOTIFY changed)
    // {title, detail, symbol, red} for the three ways, once the island beat is delivered.
    Q_PROPERTY(QVariantList ways READ ways NOTIFY changed)
    // The field that lets the keys reach the coach (only our own windows' keys are seen).
    Q_PROPERTY(bool showsKeyField READ showsKeyField NOTIFY changed)

public:
    // The labels as the shortcut registry and the dictation settings give them now; "—" is no shortcut.
    struct Labels
    {
        QString dictation = QStringLiteral("—");
        bool holdToTalk = false;
        bool hasTriggerKey = false;
        QString startDictation = QStringLiteral("—");
        QString quickNote = QStringLiteral("—");
        QString meeting = QStringLiteral("—");
    };

    // The labels of this desktop: the bound combinations and keys where keys reach the app, else the `--action`
    // commands the desktop runs. `triggerKeyArmed`: the dictation key is watched (off where the session cannot
    // report it, XWayland), so a stored key that is not counts as none and the card offers its button at once.
    static Labels labelsFor(const Preferences &preferences, const GlobalShortcutRegistry &shortcuts, bool triggerKeyArmed);

    struct Services
    {
        KeyCoach &coach;
        std::function<Labels()> labels;
        // Dictated words are typed into the program in front; none: they are not.
        std::function<bool()> typesIntoOtherPrograms;
        std::function<IslandPlacement()> placement;
        // The recorders the level bars follow; none draws no bars' motion.
        MacVoiceRecorder *dictationRecorder = nullptr;
        MacVoiceRecorder *voiceRecorder = nullptr;
        std::function<void()> finish;
        std::function<void()> skip;
        // Lets the card's window take the keyboard (true) or gives it back (false).
        std::function<void(bool)> setKeyFocus;
        // Whether the card's window can take the keyboard at all; none: it can. Where it cannot, the card
        // offers no field to click and press the keys in.
        std::function<bool()> takesKeyboard;
    };

    explicit IslandOnboardingCardState(Services services, QObject *parent = nullptr);
    ~IslandOnboardingCardState() override;

    // The beat and its try-outs; observed until the next call.
    void show(OnboardingBeat beat, FirstRunTrials trials);
    OnboardingBeat currentBeat() const { return m_beat; }

    QString beatName() const { return rawValue(m_beat); }
    QString placementLabel() const;
    QString glyphKind() const;
    QStringList glyphParts() const;
    QVariantList glyphPressed() const;
    QString caption() const;
    QString hint() const;
    bool hintIsWarning() const;
    QVariantList progress() const;
    QString fallback() const;
    QString fallbackTitle() const;
    bool fallbackListening() const;
    QString primaryTitle() const;
    bool isComplete() const;
    QString panel() const;
    QString panelText() const;
    QString panelDetail() const;
    QStringList panelTasks() const;
    bool panelProcessing() const;
    QObject *barsRecorder() const;
    bool barsRed() const;
    QString systemAudioName() const;
    QVariantList ways() const;
    bool showsKeyField() const;

    // Where the island sits: welded around the housing, the top strip, else (or with no island yet) the pill.
    static IslandPlacement currentPlacement(const QuickActionsPanelController *island);
    // "%d:%02d" of the whole seconds.
    Q_INVOKABLE static QString elapsedText(double seconds);

    Q_INVOKABLE void skip();
    Q_INVOKABLE void finish();
    Q_INVOKABLE void fallbackPressBegan();
    Q_INVOKABLE void fallbackPressEnded();
    Q_INVOKABLE void fallbackClicked();
    Q_INVOKABLE void allowSystemAudio();
    // The key field was clicked (true) or lost the keys (false).
    Q_INVOKABLE void takeKeys(bool take);

    // Reads everything again (connected to every observed change).
    void refresh() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

private:
    bool nothingHappened() const;
    bool coachHoldsKey() const;
    QStringList liveLabelParts() const;
    // The beat's label is the `--action` command the desktop runs: no key reaches the app here.
    bool runsCommand() const;
    void observe();

    Services m_services;
    OnboardingBeat m_beat = OnboardingBeat::island;
    FirstRunTrials m_trials;
    QList<QMetaObject::Connection> m_connections;
    bool m_holdsKeys = false;
};

} // namespace quorvel
