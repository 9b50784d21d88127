#include "BusConnectionsAhead.h"

#include <QtCore/QThreadPool>
#include <QtDBus/QDBusConnection>

namespace quorvel {

void openBusConnectionsAhead()
{
    // The global pool is waited for as the application ends, so no attempt outlives it.
    QThreadPool::globalInstance()->start([] {
        QDBusConnection::sessionBus();
        QDBusConnection::systemBus();
    });
}

} // namespace quorvel
