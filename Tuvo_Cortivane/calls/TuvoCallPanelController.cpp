#include "TuvoCallPanelController.h"

#include "TuvoCallCoordinator.h"

namespace quorvel {

TuvoCallPanelController::TuvoCallPanelController(TuvoCallCoordinator *coordinator, QObject *parent)
    : QObject(parent)
    , m_coordinator(coordinator)
{
}

} // namespace quorvel
