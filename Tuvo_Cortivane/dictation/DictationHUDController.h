#pragma once

#include "accessibility/PasteKeyboard.h"
#include "BottomHudStack.h"
#include "dictation/DictationInsertPlan.h"
#include "support/RecordingDiskNotice.h"

#include <QtCore/QObject>
#include <QtCore/QVariantList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace quorvel {

class DictationCoordinator;
class MacVoiceRecorder;

// Hosts the dictation HUD: a floating panel at the bottom centre of the primary screen, made at the first
// show after idle and dropped when the coordinator returns to idle. Publishes what the card shows beyond
// the coordinator's phase: the clock, the level and the hint while listening, the fallback headline.
// As a native Wayland client with none of the app's windows active (`FloatingPanel::mappingTakesKeyboard`) a HUD
// not already up is not mapped: what it says goes to `HudNotice`, the desktop notification of that HUD, each
// replacing the one before; the polish and link-save HUDs do the same (`HudFocusUnderWestonTest`).
class DictationHUDController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the dictation coordinator's start-up wiring")
    Q_PROPERTY(QObject *coordinator READ coordinatorObject CONSTANT)
    Q_PROPERTY(QString clockText READ clockText NOTIFY recorderChanged)
    Q_PROPERTY(double level READ level NOTIFY recorderChanged)
    Q_PROPERTY(QVariantList levelBarHeights READ levelBarHeightList NOTIFY recorderChanged)
    Q_PROPERTY(QString hint READ hint NOTIFY hintChanged)
    Q_PROPERTY(QString failureText READ failureText NOTIFY hintChanged)
    Q_PROPERTY(QString diskFullSentence READ diskFullSentence NOTIFY hintChanged)
    Q_PROPERTY(QString fallbackHeadline READ fallbackHeadline NOTIFY coordinatorChanged)
    Q_PROPERTY(QString pasteHint READ pasteHint NOTIFY coordinatorChanged)
    Q_PROPERTY(bool showsEnableButton READ showsEnableButton NOTIFY coordinatorChanged)
    Q_PROPERTY(bool showsRetry READ showsRetry NOTIFY coordinatorChanged)

public:
    // Shown while listening once the disk refused the recording: the words are not lost.
    static inline const QString diskFullHint = RecordingDiskNotice::sentence(RecordingDiskNotice::Refusal::dictationHeld);
    static constexpr int bottomOffset = BottomHudStack::base;
    static constexpr int bottomOffsetOverIsland = BottomHudStack::baseOverIsland;

    struct Setup
    {
        QQmlEngine *engine = nullptr;
        DictationCoordinator *coordinator = nullptr;
        // Level and running time while listening; may be absent (pictures, tests).
        MacVoiceRecorder *recorder = nullptr;
        // The display text of the start-dictation combination ("Super+Shift+D"), empty when none.
        std::function<QString()> shortcutText;
        // Keys pressed in other programs reach the app (DesktopOffers::systemWideKeys); absent: they do.
        std::function<bool()> systemWideKeys;
        std::function<bool()> islandVisible;
        // "Enable auto-insert".
        std::function<void()> openAccessibilitySettings;
        // The keys that paste the copied words where they were meant to go; absent: Ctrl+V.
        std::function<std::optional<PasteChord>()> copiedPasteChord;
        // Whether mapping the card now would take the keyboard from the program in front; absent:
        // FloatingPanel::mappingTakesKeyboard.
        std::function<bool()> mappingTakesKeyboard;
        // Where the card cannot be shown: says what it would (a title and a line, which may be empty), and
        // takes back a listening notice once the dictation is over. Absent: nothing is said.
        std::function<void(const QString &title, const QString &body)> notify;
        std::function<void()> withdrawNotice;
        // What the disk refused of the dictation (none: the app's shared notice).
        RecordingDiskNotice *diskNotice = nullptr;
    };

    // What the card says now, as a notice: the listening hint, a copy's headline with its paste keys, a failure.
    // None for the other phases: the words typed in front speak for themselves, and a passing phase would only
    // replace a notice that says more.
    struct Notice
    {
        QString title;
        QString body;
    };
    std::optional<Notice> notice() const;

    explicit DictationHUDController(Setup setup, QObject *parent = nullptr);
    ~DictationHUDController() override;

    void show();
    void hide();
    // The engine is about to go: drops the panel and makes no other.
    void shutDown();
    QQuickWindow *panel() const { return m_panel.get(); }

    QObject *coordinatorObject() const;
    QString clockText() const;
    double level() const;
    QString hint() const;
    // The failure, and what the disk refused of the dictation when it did.
    QString failureText() const;
    // Empty unless the disk refused the dictation's audio (held in memory) or its kept recording.
    QString diskFullSentence() const;
    QString fallbackHeadline() const;
    // "Press Ctrl+Shift+V to paste", or how to paste into a terminal whose keys are not known.
    QString pasteHint() const;
    bool showsEnableButton() const;
    // A kept recording to send again, one that does not wait for a sign-in.
    bool showsRetry() const;

    static QString headlineFor(DictationFallbackReason reason);
    // The line under a copy headline; `what` names the words (" the polished text") or is empty.
    static QString pasteHintFor(std::optional<PasteChord> chord, const QString &what);
    // "%d:%02d" of whole seconds, truncated (59.99 s → "0:59").
    static QString clockFor(double seconds);
    // The five level bars: level × weight (single precision) × 21 + 5 px, a hump around the middle one.
    static QList<double> levelBarHeights(double level);
    QVariantList levelBarHeightList() const;

    Q_INVOKABLE void enableAutoInsert();
    // "Retry": sends the kept recording again.
    Q_INVOKABLE void retry();

Q_SIGNALS:
    void recorderChanged();
    void hintChanged();
    void coordinatorChanged();

private:
    void position();
    void sayInstead();

    Setup m_setup;
    RecordingDiskNotice &m_diskNotice;
    // A notice of the listening state is out and goes with the dictation.
    bool m_listeningNoticed = false;
    std::unique_ptr<QQuickWindow> m_panel;
};

} // namespace quorvel
