/*
 * Sends the two events of the call-recording offer, shown and accepted, through the service the
 * caller passes, with the app key as each event's single property.
 */
#include "analytics/CallDetectionAnalytics.h"

#include "analytics/AnalyticsService.h"

namespace quorvel::MacAnalytics {

void callDetectionPromptShown(AnalyticsService &analytics, const QString &appKey)
{
    analytics.track(QStringLiteral("call_detection_prompt_shown"), {{QStringLiteral("app"), appKey}});
}

void callDetectionPromptAccepted(AnalyticsService &analytics, const QString &appKey)
{
    analytics.track(QStringLiteral("call_detection_prompt_accepted"), {{QStringLiteral("app"), appKey}});
}

} // namespace quorvel::MacAnalytics
