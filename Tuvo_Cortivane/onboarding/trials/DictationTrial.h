#pragma once

#include "onboarding/DictationTrialReducer.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class ClockTimer;
class DictationCoordinator;

// A practice dictation: while active, the coordinator's finished words come here instead of being typed
// into the front window, and the coordinator's progress is condensed into one phase for the try-out
// screens and the key coach. UI thread only.
class DictationTrial final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int phaseKind READ phaseKind NOTIFY phaseChanged)
    Q_PROPERTY(int seconds READ seconds NOTIFY phaseChanged)
    // The inserted words or the failure's sentence.
    Q_PROPERTY(QString phaseText READ phaseText NOTIFY phaseChanged)

public:
    // The words a demonstrated "inserted" phase shows.
    static const QString sampleSentence;
    // While listening, the shown seconds are re-read this often.
    static constexpr std::chrono::milliseconds secondsTick{250};

    // `demoState`: the value of the "--demo-trial" switch; "listening", "transcribing" and "inserted"
    // pin the phase and attach nothing.
    DictationTrial(DictationCoordinator &coordinator, Clock &clock, std::optional<QString> demoState = std::nullopt,
                   QObject *parent = nullptr);
    ~DictationTrial() override;

    const DictationTrialPhase &phase() const { return m_phase; }
    int phaseKind() const { return int(m_phase.kind()); }
    int seconds() const { return m_phase.seconds(); }
    QString phaseText() const { return m_phase.text(); }
    bool isActive() const { return m_active; }
    DictationCoordinator &coordinator() const { return m_coordinator; }

    // Attaches to the coordinator (once); called when a try-out screen shows or a dictation beat starts.
    void activate();
    // Detaches; the phase keeps its value. The sink is cleared only when it is still this try-out's, and a
    // practice take still recording or being transcribed is cancelled with it.
    void deactivate();
    // Starts a practice dictation unless one is already on its way.
    Q_INVOKABLE void startFromButton();

Q_SIGNALS:
    void phaseChanged();

private:
    void followCoordinatorPhase();
    void apply(const DictationTrialEvent &event);
    bool ownsSink() const;

    DictationCoordinator &m_coordinator;
    Clock &m_clock;
    std::optional<QString> m_demoState;
    DictationTrialPhase m_phase = DictationTrialPhase::idle();
    bool m_active = false;
    QMetaObject::Connection m_phaseConnection;
    std::unique_ptr<ClockTimer> m_secondsTimer;
};

} // namespace quorvel
