#pragma once

#include <QtCore/QObject>

namespace quorvel {

// The one dictation coordinator. So far only its phase, which stays idle until dictation runs here;
// the capture side reads it to refuse starting a recording during a dictation.
class DictationCoordinator final : public QObject
{
    Q_OBJECT

public:
    enum class Phase { success, copiedFallback, error, idle, listening, transcribing, inserting };
    Q_ENUM(Phase)

    using QObject::QObject;

    static DictationCoordinator &shared();

    Phase phase() const { return m_phase; }
    // Emits phaseChanged when the value differs.
    void setPhase(Phase phase);
    // Listening, transcribing or inserting: a recording may not start.
    static bool isBusy(Phase phase);

Q_SIGNALS:
    void phaseChanged();

private:
    Phase m_phase = Phase::idle;
};

} // namespace quorvel
