#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace quorvel {

class AnalyticsService;

// The first-run wizard's and the phone-app promotion's events; their callers are the first-run screens.
namespace MacAnalytics {
void questionAnswered(AnalyticsService &analytics, const QString &key, const QString &value);
void onboardingStarted(AnalyticsService &analytics);
void onboardingStepViewed(AnalyticsService &analytics, const QString &step);
void onboardingBeatResult(AnalyticsService &analytics, const QString &beat, const QString &surface, const QString &result);
// The wizard's map unchanged; the allow-list keeps only its booleans and "steps_seen".
void onboardingCompleted(AnalyticsService &analytics, const QVariantMap &properties);
void iphonePromoShown(AnalyticsService &analytics);
void iphonePromoDismissed(AnalyticsService &analytics);
void iphonePromoLinkOpened(AnalyticsService &analytics);
} // namespace MacAnalytics

} // namespace quorvel
