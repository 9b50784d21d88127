/*
 * Builds the notification centre inside a static initialiser, so the zone and wake connections are
 * made exactly once, together with the object they serve. Later calls just return that instance.
 */
#include "AppNotificationCenter.h"

#include "LogindSleep.h"

#include "notifications/FreedesktopNotificationCenter.h"
#include "support/Clock.h"
#include "timezone/TimeZoneMonitor.h"

#include <QtGui/QGuiApplication>

namespace quorvel {

UserNotificationCenter &appNotificationCenter()
{
    static FreedesktopNotificationCenter *center = [] {
        TimeZoneMonitor &zone = TimeZoneMonitor::shared();
        auto *built = new FreedesktopNotificationCenter(FreedesktopNotificationCenter::Options{
            Clock::system(), QDBusConnection::sessionBus(), NotificationSchedule::defaultFilePath(),
            [&zone] { return zone.zone(); },
            [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }});
        QObject::connect(&zone, &TimeZoneMonitor::timeZoneChanged, built,
                         &FreedesktopNotificationCenter::timeZoneChanged);
        // Wakes are reported on the system bus, unlike the notifications themselves. Each one
        // triggers deliverDue, so what fell due during sleep need not wait for another event.
        auto *wake = new LogindWakeMonitor(QDBusConnection::systemBus(), built);
        QObject::connect(wake, &WakeMonitor::woke, built, &FreedesktopNotificationCenter::deliverDue);
        return built;
    }();
    return *center;
}

} // namespace quorvel
