#include "dictation/DictationCoordinator.h"

namespace quorvel {

DictationCoordinator &DictationCoordinator::shared()
{
    static auto *coordinator = new DictationCoordinator;
    return *coordinator;
}

void DictationCoordinator::setPhase(Phase phase)
{
    if (phase == m_phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged();
}

bool DictationCoordinator::isBusy(Phase phase)
{
    switch (phase) {
    case Phase::listening:
    case Phase::transcribing:
    case Phase::inserting: return true;
    case Phase::success:
    case Phase::copiedFallback:
    case Phase::error:
    case Phase::idle: return false;
    }
    return false;
}

} // namespace quorvel
