#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

namespace quorvel {

class AnalyticsService;
class Preferences;

namespace MacAnalytics {

// The day of the last "app_opened", as the preferences keep it.
inline const QString lastActiveDayKey = QStringLiteral("mac.analytics.lastActiveDay");

// Cold launch: stores `now` as the last active day and tracks "app_opened" with "is_cold_launch" true.
void appOpened(AnalyticsService &analytics, Preferences &preferences, const QDateTime &now);
// On activation: when the stored day is missing or not today in `zone`'s calendar, stores `now` and
// tracks "app_opened" with "is_cold_launch" false; otherwise nothing. True when it reported.
bool appOpenedOnActivation(AnalyticsService &analytics, Preferences &preferences, const QDateTime &now,
                           const QTimeZone &zone = QTimeZone::systemTimeZone());
// The activation hook under its catalogue name.
inline bool appBecameActive(AnalyticsService &analytics, Preferences &preferences, const QDateTime &now,
                            const QTimeZone &zone = QTimeZone::systemTimeZone())
{
    return appOpenedOnActivation(analytics, preferences, now, zone);
}

} // namespace MacAnalytics
} // namespace quorvel
