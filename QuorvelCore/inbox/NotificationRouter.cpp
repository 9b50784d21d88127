/*
 * Holds one pending route and signals before and after each write of it.
 */
#include "inbox/NotificationRouter.h"

namespace quorvel {

NotificationRouter::NotificationRouter(QObject *parent)
    : QObject(parent)
{
}

NotificationRouter &NotificationRouter::shared()
{
    static NotificationRouter router;
    return router;
}

void NotificationRouter::setPendingRoute(std::optional<NotificationRoute> route)
{
    Q_EMIT pendingRouteAboutToChange();
    m_pendingRoute = std::move(route);
    Q_EMIT pendingRouteChanged();
}

std::optional<NotificationRoute> NotificationRouter::takePendingRoute()
{
    // Copied before the write clears it. Both signals are sent even when no route was waiting.
    std::optional<NotificationRoute> taken = m_pendingRoute;
    setPendingRoute(std::nullopt);
    return taken;
}

} // namespace quorvel
