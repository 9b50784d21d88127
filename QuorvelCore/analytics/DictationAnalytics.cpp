/*
 * Reports a finished dictation or polish through trackFirstTime instead of track, so that the
 * service can apply its first-use handling; the second argument keeps the two features apart, and
 * the text is represented by its character count alone.
 */
#include "analytics/DictationAnalytics.h"

#include "analytics/AnalyticsService.h"

namespace quorvel::MacAnalytics {

void dictationCompleted(AnalyticsService &analytics, const QString &outcome, int characterCount)
{
    analytics.trackFirstTime(QStringLiteral("dictation_completed"), QStringLiteral("dictation"),
                             {{QStringLiteral("outcome"), outcome}, {QStringLiteral("character_count"), characterCount}});
}

void polishCompleted(AnalyticsService &analytics, const QString &outcome, int characterCount)
{
    analytics.trackFirstTime(QStringLiteral("polish_completed"), QStringLiteral("polish"),
                             {{QStringLiteral("outcome"), outcome}, {QStringLiteral("character_count"), characterCount}});
}

} // namespace quorvel::MacAnalytics
