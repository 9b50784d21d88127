#include "ScreenLockState.h"

#include "SessionLockWatch.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>

namespace quorvel {

namespace {

// One watch per bus connection, logind's hint alone (no session bus for screen savers); a connection that has
// since closed (its bus went) is followed anew over the one asked about.
SessionLockWatch *watchOn(const QDBusConnection &bus)
{
    struct Followed
    {
        QDBusConnection bus;
        SessionLockWatch *watch;
    };
    // Kept to the end: no connection is released after the application object has gone.
    static auto *followed = new QHash<QString, Followed>;
    const auto found = followed->constFind(bus.name());
    if (found != followed->constEnd() && found->bus.isConnected() && found->bus.baseService() == bus.baseService())
        return found->watch;
    if (found != followed->constEnd())
        found->watch->deleteLater();
    auto *watch = new SessionLockWatch(bus, QDBusConnection(QString()), QCoreApplication::instance());
    followed->insert(bus.name(), Followed{bus, watch});
    return watch;
}

} // namespace

bool sessionIsLocked(QDBusConnection bus)
{
    return bus.isConnected() && watchOn(bus)->isLocked();
}

void followSessionLock(QDBusConnection bus)
{
    if (bus.isConnected())
        watchOn(bus);
}

} // namespace quorvel
