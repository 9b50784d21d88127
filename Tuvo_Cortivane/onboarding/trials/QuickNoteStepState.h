#pragma once

#include "onboarding/QuickNoteTrialReducer.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class QuickNoteTrial;
struct OnboardingViewServices;

// What the quick-note try-out step draws over its try-out: the shortcut's keys, and per phase the prompt,
// the content, the status line and its one button. The step starts nothing on its own; when it goes away
// it stops watching the note.
// It stops watching the note when the step goes; "Open in Notes" asks `openEntry` where offered. Where no portal
// types into other programs (`OnboardingViewServices::typesIntoOtherPrograms`), it and the dictation step say the
// words wait in the Dictation history instead of promising every app.
class QuickNoteStepState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *trial READ trialObject WRITE setTrial NOTIFY trialChanged)
    // The step offers "Open in Notes" (the caller handles `openEntry`).
    Q_PROPERTY(bool offersOpen READ offersOpen WRITE setOffersOpen NOTIFY changed)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY changed)
    // The step starts and ends the practice while it is shown (the first-run wizard does it itself).
    Q_PROPERTY(bool managesActivation MEMBER m_managesActivation NOTIFY changed)
    Q_PROPERTY(QString shortcutLabel READ shortcutLabel NOTIFY changed)
    Q_PROPERTY(QStringList shortcutCaps READ shortcutCaps NOTIFY changed)
    // "idle", "recording", "saving", "processing", "transcribed", "ready", "failed".
    Q_PROPERTY(QString phase READ phaseName NOTIFY changed)
    Q_PROPERTY(QString prompt READ prompt NOTIFY changed)
    Q_PROPERTY(QString instruction READ instruction NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    // "Start recording", "Stop", "Record again", "Open in Notes" or empty.
    Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY changed)
    Q_PROPERTY(QString transcript READ transcript NOTIFY changed)
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY changed)
    Q_PROPERTY(QString resultTitle READ resultTitle NOTIFY changed)
    Q_PROPERTY(QString resultSummary READ resultSummary NOTIFY changed)
    Q_PROPERTY(QStringList resultTasks READ resultTasks NOTIFY changed)
    Q_PROPERTY(double level READ level NOTIFY levelChanged)
    Q_PROPERTY(QString processingTitle MEMBER processingTitleText CONSTANT)
    Q_PROPERTY(QString processingSummary MEMBER processingSummaryText CONSTANT)

public:
    // The card's placeholders while the note is processed.
    const QString processingTitleText = QStringLiteral("Processing voice note");
    const QString processingSummaryText = QStringLiteral(
        "Tuvo is writing the title and summary and pulling out the tasks. Usually under a minute. You can keep going.");

    explicit QuickNoteStepState(QObject *parent = nullptr);
    QuickNoteStepState(OnboardingViewServices &services, QObject *parent = nullptr);
    ~QuickNoteStepState() override;

    static QString phaseName(const QuickNoteTrialPhase &phase);
    // `runsCommand`: the shortcut is the `--action` command the desktop runs (no key reaches the app here).
    static QString prompt(const QuickNoteTrialPhase &phase, bool runsCommand);
    static QString instruction(bool runsCommand);
    // `typesIntoOtherPrograms`: dictation can type into other programs on this session.
    static QString statusText(const QuickNoteTrialPhase &phase, const QString &shortcutLabel, bool offersOpen,
                              bool typesIntoOtherPrograms = true);
    static QString buttonTitle(const QuickNoteTrialPhase &phase, bool offersOpen);

    QObject *trialObject() const;
    void setTrial(QObject *trial);
    bool offersOpen() const { return m_offersOpen; }
    void setOffersOpen(bool offers);
    bool shown() const { return m_shown; }
    // Gone (false): the try-out stops watching its note; its phase stays. With `managesActivation` the practice
    // is on while shown, and its take still recording is discarded when the step goes.
    void setShown(bool shown);

    QString shortcutLabel() const;
    QStringList shortcutCaps() const;
    QString phaseName() const;
    QString prompt() const;
    QString instruction() const;
    QString statusText() const;
    QString buttonTitle() const;
    QString transcript() const;
    QString failureMessage() const;
    QString resultTitle() const;
    QString resultSummary() const;
    QStringList resultTasks() const;
    // The capture's level while recording, else 0.
    double level() const;

    // "Start recording", "Stop" and "Record again": the capture coordinator's voice-note toggle.
    Q_INVOKABLE void toggleRecording();
    // The status button: the toggle, or "Open in Notes" for the finished note.
    Q_INVOKABLE void pressButton();

Q_SIGNALS:
    void trialChanged();
    void changed();
    void levelChanged();
    // "Open in Notes": the finished note's id, lower case without braces.
    void openEntry(const QString &entryId);

private:
    QuickNoteTrialPhase phase() const;

    OnboardingViewServices &m_services;
    QPointer<QuickNoteTrial> m_trial;
    QList<QMetaObject::Connection> m_trialConnections;
    bool m_offersOpen = false;
    bool m_shown = false;
    bool m_managesActivation = true;
};

} // namespace quorvel
