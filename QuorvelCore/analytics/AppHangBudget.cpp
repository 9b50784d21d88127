/*
 * Decides whether a report may be sent. Checking and counting happen under one lock, so two
 * threads cannot both take the last place.
 */
#include "analytics/AppHangBudget.h"

namespace quorvel {

AppHangBudget::AppHangBudget(int maxPerLaunch, double minimumInterval)
    : maxPerLaunch(maxPerLaunch)
    , minimumInterval(minimumInterval)
{
}

bool AppHangBudget::isAppHangType(const QString &eventType)
{
    // The trailing space matters: "App Hang Fully Blocked" matches, "App Hangup" does not.
    return eventType == u"App Hanging" || eventType.startsWith(u"App Hang ");
}

bool AppHangBudget::shouldSend(const std::optional<QString> &eventType, const QDateTime &now)
{
    if (!eventType || !isAppHangType(*eventType))
        return true;
    std::lock_guard guard(m_lock);
    if (m_sent >= maxPerLaunch)
        return false;
    // With an interval of 60, a report after 59.9 seconds is refused and one after 60 passes. A
    // refusal leaves m_lastSent alone, so it does not lengthen the wait.
    if (m_lastSent && double(m_lastSent->msecsTo(now)) / 1000.0 < minimumInterval)
        return false;
    ++m_sent;
    m_lastSent = now;
    return true;
}

} // namespace quorvel
