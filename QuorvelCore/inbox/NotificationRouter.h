#pragma once

#include "inbox/NotificationRoute.h"

#include <QtCore/QObject>

#include <optional>

namespace quorvel {

// Where the route of a clicked system notification waits until a screen takes it. UI thread only.
class NotificationRouter : public QObject
{
    Q_OBJECT

public:
    explicit NotificationRouter(QObject *parent = nullptr);

    // The one router of the process, made on first use.
    static NotificationRouter &shared();

    const std::optional<NotificationRoute> &pendingRoute() const { return m_pendingRoute; }
    void setPendingRoute(std::optional<NotificationRoute> route);
    // Replaces any route still waiting.
    void route(const NotificationRoute &route) { setPendingRoute(route); }
    // The waiting route, if any; nothing waits afterwards.
    std::optional<NotificationRoute> takePendingRoute();

Q_SIGNALS:
    // Sent before every write of the pending route, as observers of the route expect.
    void pendingRouteAboutToChange();
    void pendingRouteChanged();

private:
    std::optional<NotificationRoute> m_pendingRoute;
};

} // namespace quorvel
