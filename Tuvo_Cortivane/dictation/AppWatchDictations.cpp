/*
 * Creates the process's one watch dictation listener and wires what drives it: changes of the
 * signed-in user, wake-ups of the machine, and the user present at the start. The static pointer
 * makes a second call return before anything is connected twice.
 */
#include "AppWatchDictations.h"

#include "backend/BackendClient.h"
#include "LogindSleep.h"
#include "dictation/DictationCoordinator.h"
#include "dictation/DictationRecord.h"
#include "dictation/DictationService.h"
#include "dictation/WatchDictationListener.h"
#include "gateway/SupabaseService.h"
#include "support/Clock.h"

#include <QtCore/QCoreApplication>

namespace quorvel {

void startWatchDictations()
{
    static WatchDictationListener *listener = nullptr;
    if (listener)
        return;
    SupabaseService &gateway = SupabaseService::shared();
    listener = new WatchDictationListener(
        WatchDictationListener::Services{&gateway.client().realtime(), &Clock::system(), &DictationCoordinator::shared(),
                                         [](int limit) { return DictationService::shared().fetchRecent(limit); }},
        QCoreApplication::instance());
    // Connected before start() reads the current user, so a later change reaches the listener too;
    // the listener is the context object, so the connection ends with it.
    QObject::connect(&gateway, &SupabaseService::currentUserIdChanged, listener,
                     [](std::optional<QUuid> user) { listener->userChanged(user); });
    auto *wake = new LogindWakeMonitor(QDBusConnection::systemBus(), listener);
    QObject::connect(wake, &WakeMonitor::woke, listener, [] { listener->handleWake(); });
    listener->start(gateway.currentUserId());
}

} // namespace quorvel
