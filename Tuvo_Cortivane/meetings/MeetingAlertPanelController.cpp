/*
 * Binds the alert card's QML document and state to a corner panel host, which does all the window
 * work.
 */
#include "MeetingAlertPanelController.h"

#include "MeetingAlertCardState.h"

namespace quorvel {

MeetingAlertPanelController::MeetingAlertPanelController(QQmlEngine *engine, MeetingAlertCardState &card, QObject *parent)
    : QObject(parent)
    , m_host(engine, QStringLiteral("Meetings/MeetingAlertCard.qml"),
             {{QStringLiteral("card"), QVariant::fromValue<QObject *>(&card)}})
{
}

} // namespace quorvel
