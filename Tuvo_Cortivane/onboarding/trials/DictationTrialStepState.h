#pragma once

#include "onboarding/DictationTrialReducer.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class DictationTrial;
struct OnboardingViewServices;

// What the dictation try-out step draws over its try-out: the instruction with the trigger's key, the
// band texts per phase, the live level and the closing sentence; and the hold-to-talk button's two ends.
// With `managesActivation` the step attaches the try-out while it is shown.
class DictationTrialStepState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *trial READ trialObject WRITE setTrial NOTIFY trialChanged)
    Q_PROPERTY(bool accessibilityTrusted READ accessibilityTrusted WRITE setAccessibilityTrusted NOTIFY changed)
    Q_PROPERTY(bool managesActivation MEMBER m_managesActivation NOTIFY changed)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY changed)
    Q_PROPERTY(QString instructionLead READ instructionLead NOTIFY changed)
    Q_PROPERTY(QString triggerLabel READ triggerLabel NOTIFY changed)
    Q_PROPERTY(QString instructionTail READ instructionTail NOTIFY changed)
    Q_PROPERTY(QString promptLead READ promptLead CONSTANT)
    Q_PROPERTY(QString sample READ sample CONSTANT)
    // "idle", "listening", "transcribing", "inserted", "failed".
    Q_PROPERTY(QString phase READ phaseName NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString insertedText READ insertedText NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder CONSTANT)
    Q_PROPERTY(QString closingSentence READ closingSentence NOTIFY changed)
    Q_PROPERTY(double level READ level NOTIFY levelChanged)

public:
    explicit DictationTrialStepState(QObject *parent = nullptr);
    DictationTrialStepState(OnboardingViewServices &services, QObject *parent = nullptr);
    ~DictationTrialStepState() override;

    static QString phaseName(const DictationTrialPhase &phase);
    // `again`: how the next sentence starts ("Hold the key", "Press it", "Run it").
    static QString statusText(const DictationTrialPhase &phase, const QString &again);
    // `typesIntoOtherPrograms`: this session lets words reach other programs at all (no portal to type: it does not).
    static QString closingSentence(const DictationTrialPhase &phase, bool accessibilityTrusted,
                                   bool typesIntoOtherPrograms = true);

    QObject *trialObject() const;
    DictationTrial *trial() const { return m_trial; }
    void setTrial(QObject *trial);
    bool accessibilityTrusted() const { return m_accessibilityTrusted; }
    void setAccessibilityTrusted(bool trusted);
    bool shown() const { return m_shown; }
    // On screen (true) or gone (false): attaches or detaches the try-out when the step manages it.
    void setShown(bool shown);

    QString instructionLead() const;
    QString triggerLabel() const;
    QString instructionTail() const;
    QString promptLead() const;
    QString sample() const;
    QString phaseName() const;
    QString statusText() const;
    QString insertedText() const;
    QString placeholder() const;
    QString closingSentence() const;
    // The recorder's level while listening, else 0.
    double level() const;
    // The recorder's level as last heard; the app's recorder sets it, tests may.
    void setRecorderLevel(double level);

    Q_INVOKABLE void pressBegan();
    Q_INVOKABLE void pressEnded();

Q_SIGNALS:
    void trialChanged();
    void changed();
    void levelChanged();

private:
    DictationTrialPhase phase() const;
    void followRecorder();

    OnboardingViewServices &m_services;
    QPointer<DictationTrial> m_trial;
    QMetaObject::Connection m_trialConnection;
    bool m_accessibilityTrusted = false;
    bool m_managesActivation = true;
    bool m_shown = false;
    double m_recorderLevel = 0;
};

} // namespace quorvel
