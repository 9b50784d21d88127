#pragma once

#include <QtCore/QString>

namespace quorvel {

class AnalyticsService;

namespace MacAnalytics {
// "dictation_completed" with "outcome" and "character_count", as a first use of "dictation".
void dictationCompleted(AnalyticsService &analytics, const QString &outcome, int characterCount);
// "polish_completed" with "outcome" and "character_count", as a first use of "polish".
void polishCompleted(AnalyticsService &analytics, const QString &outcome, int characterCount);
} // namespace MacAnalytics

} // namespace quorvel
