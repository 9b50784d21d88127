#include "dictation/DictationCoordinator.h"

namespace quorvel {

DictationCoordinator &DictationCoordinator::shared()
{
    static auto *coordinator = new DictationCoordinator;
    return *coordinator;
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
