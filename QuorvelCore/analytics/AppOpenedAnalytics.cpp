/*
 * Reports openings of the application and remembers the latest in the preferences. Both entry
 * points store the time through trackAppOpened, so an activation later on the day of a cold launch
 * stays silent.
 */
#include "analytics/AppOpenedAnalytics.h"

#include "analytics/AnalyticsService.h"
#include "preferences/Preferences.h"

namespace quorvel::MacAnalytics {
namespace {

void trackAppOpened(AnalyticsService &analytics, Preferences &preferences, const QDateTime &now, bool cold)
{
    // The full time is stored; the day is worked out at comparison, in the zone given then.
    preferences.setDate(lastActiveDayKey, now);
    analytics.track(QStringLiteral("app_opened"), {{QStringLiteral("is_cold_launch"), cold}});
}

} // namespace

void appOpened(AnalyticsService &analytics, Preferences &preferences, const QDateTime &now)
{
    trackAppOpened(analytics, preferences, now, true);
}

bool appOpenedOnActivation(AnalyticsService &analytics, Preferences &preferences, const QDateTime &now,
                           const QTimeZone &zone)
{
    const std::optional<QDateTime> last = preferences.dateValue(lastActiveDayKey);
    // Both times move to `zone` before their dates are compared. At UTC+2, 21:30 and 22:30 UTC
    // become 23:30 and 00:30, two different days, so the second reports.
    if (last && last->toTimeZone(zone).date() == now.toTimeZone(zone).date())
        return false;
    trackAppOpened(analytics, preferences, now, false);
    return true;
}

} // namespace quorvel::MacAnalytics
