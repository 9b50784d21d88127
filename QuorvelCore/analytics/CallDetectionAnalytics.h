#pragma once

#include <QtCore/QString>

namespace quorvel {

class AnalyticsService;

namespace MacAnalytics {
// "call_detection_prompt_shown" with "app": each time the offer to record a call shows.
void callDetectionPromptShown(AnalyticsService &analytics, const QString &appKey);
// "call_detection_prompt_accepted" with "app": Record pressed, before consent is asked.
void callDetectionPromptAccepted(AnalyticsService &analytics, const QString &appKey);
} // namespace MacAnalytics

} // namespace quorvel
