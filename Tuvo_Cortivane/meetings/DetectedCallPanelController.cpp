#include "DetectedCallPanelController.h"

#include "DetectedCallCardState.h"

namespace quorvel {

DetectedCallPanelController::DetectedCallPanelController(QQmlEngine *engine, DetectedCallCardState &card, QObject *parent)
    : QObject(parent)
    , m_host(engine, QStringLiteral("meetings/DetectedCallCard.qml"), {{QStringLiteral("card"), QVariant::fromValue<QObject *>(&card)}})
{
}

} // namespace quorvel
