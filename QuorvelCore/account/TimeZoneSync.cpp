/*
 * Saves the computer's time zone through the given callback whenever a trigger arrives and the
 * (user, zone) pair differs from the last one saved. Sign-in changes and monitor signals both end
 * in syncIfNeeded, which starts the save coroutine; a successful save calls syncIfNeeded again.
 */
#include "account/TimeZoneSync.h"

#include "gateway/SupabaseService.h"
#include "support/FireAndForget.h"
#include "support/QuorvelError.h"
#include "timezone/TimeZoneMonitor.h"

#include <QtCore/QTimer>

namespace quorvel {

TimeZoneSync::TimeZoneSync(Collaborators collaborators, TimeZoneMonitor *monitor, QObject *parent)
    : QObject(parent)
    , m_gateway(collaborators.gateway)
    , m_saveTimeZone(std::move(collaborators.saveTimeZone))
    , m_currentZoneId(std::move(collaborators.currentZoneId))
{
    connect(&m_gateway, &SupabaseService::isAuthenticatedChanged, this,
            [this] { signedInChanged(m_gateway.isAuthenticated()); });
    // The flag's current value arrives like a change, one turn later.
    QTimer::singleShot(0, this, [this] { signedInChanged(m_gateway.isAuthenticated()); });
    if (monitor)
        connect(monitor, &TimeZoneMonitor::timeZoneChanged, this, &TimeZoneSync::syncIfNeeded);
}

void TimeZoneSync::signedInChanged(bool signedIn)
{
    // The stored flag starts empty, so the first report always passes, even "signed out". A
    // repeat, such as the start-up call after a change signal, is dropped.
    if (m_lastSignedIn == signedIn)
        return;
    m_lastSignedIn = signedIn;
    // Forgotten on sign-out too, so signing in again saves even an unchanged zone.
    m_lastWritten.reset();
    if (signedIn)
        syncIfNeeded();
}

void TimeZoneSync::syncIfNeeded()
{
    if (!m_gateway.isAuthenticated())
        return;
    const std::optional<QUuid> userId = m_gateway.currentUserId();
    if (!userId)
        return;
    const QString zoneId = m_currentZoneId();
    if (m_lastWritten && m_lastWritten->first == *userId && m_lastWritten->second == zoneId)
        return;
    if (m_inFlight)
        return;
    m_inFlight = true;
    fireAndForget(save(QPointer(this), *userId, zoneId, m_saveTimeZone), QStringLiteral("TimeZoneSync"));
}

QCoro::Task<> TimeZoneSync::save(QPointer<TimeZoneSync> self, QUuid userId, QString zoneId,
                                 std::function<QCoro::Task<>(QString)> saveTimeZone)
{
    std::exception_ptr failure;
    try {
        QCoro::Task<> saving = saveTimeZone(zoneId);
        co_await std::move(saving);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        Logger(QStringLiteral("TimeZoneSync")).warning(u"⚠️", QStringLiteral("Couldn't save the time zone: ") + describeError(failure));
        // m_lastWritten keeps its old value, so the next trigger tries this zone again; nothing
        // retries here.
        if (self)
            self->m_inFlight = false;
        co_return;
    }
    if (!self)
        co_return;
    self->m_lastWritten = std::pair(userId, zoneId);
    self->m_inFlight = false;
    // The flag must be cleared first, or this call would return at once. With the same user and
    // zone it stops at the m_lastWritten check.
    self->syncIfNeeded();
}

} // namespace quorvel
