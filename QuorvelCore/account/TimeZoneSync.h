#pragma once

#include "support/Logger.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>

namespace quorvel {

class SupabaseService;
class TimeZoneMonitor;

// Keeps the signed-in user's profile told which time zone this computer is in: saves the zone after a
// sign-in, when the system's zone changes and when the application becomes active, unless this run
// already saved that zone for that user. At most one save runs; one that succeeds looks again, so a
// change made meanwhile follows. Lives on the user-interface thread.
class TimeZoneSync : public QObject
{
    Q_OBJECT

public:
    struct Collaborators
    {
        SupabaseService &gateway;
        // Saves the zone id as the signed-in user's profile time zone; throws on failure.
        std::function<QCoro::Task<>(QString zoneId)> saveTimeZone;
        // The IANA id of the system's zone as it is now.
        std::function<QString()> currentZoneId;
    };

    // Subscribes to the gateway's signed-in flag (its current value on the next turn of the event loop)
    // and, when given, to the monitor's zone changes.
    TimeZoneSync(Collaborators collaborators, TimeZoneMonitor *monitor, QObject *parent = nullptr);

    // Over the shared gateway, its profile writes and the system's zone; built on first use on the main
    // thread and never released.
    static TimeZoneSync &shared();

    void syncIfNeeded();
    // The application became active.
    void applicationBecameActive() { syncIfNeeded(); }

    const std::optional<std::pair<QUuid, QString>> &lastWritten() const { return m_lastWritten; }
    bool isSaving() const { return m_inFlight; }

private:
    void signedInChanged(bool signedIn);
    static QCoro::Task<> save(QPointer<TimeZoneSync> self, QUuid userId, QString zoneId,
                              std::function<QCoro::Task<>(QString)> saveTimeZone);

    SupabaseService &m_gateway;
    std::function<QCoro::Task<>(QString)> m_saveTimeZone;
    std::function<QString()> m_currentZoneId;
    std::optional<std::pair<QUuid, QString>> m_lastWritten;
    bool m_inFlight = false;
    std::optional<bool> m_lastSignedIn;
};

} // namespace quorvel
