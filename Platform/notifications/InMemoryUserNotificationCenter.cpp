/*
 * Keeps pending and shown requests in two lists without running a timer, so a waiting request
 * moves to the shown ones only when deliverDue() is called. add() stores the clock's time under
 * the identifier, and nextFireDate() reads it back both for the dates pendingRequests() reports
 * and for deciding what is due. respond() looks up a shown request and passes it to the delegate.
 */
#include "notifications/InMemoryUserNotificationCenter.h"

#include "support/Clock.h"

namespace quorvel {

InMemoryUserNotificationCenter::InMemoryUserNotificationCenter(Clock &clock, QTimeZone zone)
    : m_clock(clock)
    , m_zone(std::move(zone))
{
}

QCoro::Task<NotificationAuthorizationStatus> InMemoryUserNotificationCenter::authorizationStatus()
{
    co_return status;
}

QCoro::Task<bool> InMemoryUserNotificationCenter::requestAuthorization()
{
    ++authorizationRequests;
    if (status == NotificationAuthorizationStatus::notDetermined)
        status = grants ? NotificationAuthorizationStatus::authorized : NotificationAuthorizationStatus::denied;
    co_return status == NotificationAuthorizationStatus::authorized
        || status == NotificationAuthorizationStatus::provisional;
}

QCoro::Task<> InMemoryUserNotificationCenter::add(NotificationRequest request)
{
    // Recorded ahead of the checks, so a request that then fails still appears in the list.
    added.append(request);
    if (failNextAdd) {
        const UserNotificationError error = *failNextAdd;
        // Cleared before the throw, so one scripted error fails a single add and the next one goes
        // through.
        failNextAdd.reset();
        throw error;
    }
    if (request.trigger && !request.trigger->isValid())
        throw UserNotificationError::invalidTrigger();
    // From here the new request owns the identifier: a waiting one goes even when the new one has
    // no trigger and is shown at once. A failed add never gets this far and leaves the earlier
    // request waiting.
    m_pending.removeIf([&](const NotificationRequest &kept) { return kept.identifier == request.identifier; });
    m_references.insert(request.identifier, m_clock.now());
    if (request.trigger)
        m_pending.append(std::move(request));
    else
        show(request);
    co_return;
}

QDateTime InMemoryUserNotificationCenter::nextFireDate(const NotificationRequest &request) const
{
    // Dereferences the trigger unchecked, which holds because add() puts only requests with one
    // into m_pending.
    return request.trigger->nextFireDate(m_references.value(request.identifier), m_zone);
}

QCoro::Task<QList<PendingNotificationRequest>> InMemoryUserNotificationCenter::pendingRequests()
{
    QList<PendingNotificationRequest> result;
    for (const NotificationRequest &request : std::as_const(m_pending))
        result.append({request, nextFireDate(request)});
    co_return result;
}

void InMemoryUserNotificationCenter::removePendingRequests(const QStringList &identifiers)
{
    removedPending.append(identifiers);
    m_pending.removeIf([&](const NotificationRequest &kept) { return identifiers.contains(kept.identifier); });
}

void InMemoryUserNotificationCenter::removeDeliveredNotifications(const QStringList &identifiers)
{
    removedDelivered.append(identifiers);
    delivered.removeIf([&](const NotificationRequest &kept) { return identifiers.contains(kept.identifier); });
}

void InMemoryUserNotificationCenter::deliverDue()
{
    const QDateTime now = m_clock.now();
    QList<NotificationRequest> due;
    m_pending.removeIf([&](const NotificationRequest &request) {
        if (nextFireDate(request) > now)
            return false;
        due.append(request);
        if (!request.trigger->repeats())
            return true;
        // The next date is counted from this showing. A 09:00 daily request shown at 09:05 is next
        // due at 09:00 the following day, and several missed days give one showing, not one for
        // each.
        m_references.insert(request.identifier, now);
        return false;
    });
    for (const NotificationRequest &request : std::as_const(due))
        show(request);
}

QCoro::Task<> InMemoryUserNotificationCenter::respond(QString identifier, QString actionIdentifier)
{
    for (const NotificationRequest &request : std::as_const(delivered)) {
        if (request.identifier == identifier && delegate()) {
            NotificationResponse response{request, actionIdentifier};
            // The response holds its own copy of the request, so the delegate may change the shown
            // list meanwhile; returning right after the wait keeps the loop from advancing over a
            // changed list.
            co_await delegate()->didReceive(std::move(response));
            co_return;
        }
    }
}

void InMemoryUserNotificationCenter::show(const NotificationRequest &request)
{
    delivered.removeIf([&](const NotificationRequest &kept) { return kept.identifier == request.identifier; });
    delivered.append(request);
}

} // namespace quorvel
