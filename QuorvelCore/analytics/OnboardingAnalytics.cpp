/*
 * Sends each first-run and promotion moment as one call of the service's track, pairing a fixed
 * event name with its properties. The functions keep no state and check nothing: text arguments go
 * out exactly as passed, empty strings included, and an event without details sends an empty map.
 * Event names and property keys are plain literals, so the compiler does not notice when one is
 * changed or misspelt.
 */
#include "analytics/OnboardingAnalytics.h"

#include "analytics/AnalyticsService.h"

namespace quorvel::MacAnalytics {

void questionAnswered(AnalyticsService &analytics, const QString &key, const QString &value)
{
    analytics.track(QStringLiteral("question_answered"), {{QStringLiteral("key"), key}, {QStringLiteral("value"), value}});
}

void onboardingStarted(AnalyticsService &analytics)
{
    analytics.track(QStringLiteral("onboarding_started"), {});
}

void onboardingStepViewed(AnalyticsService &analytics, const QString &step)
{
    analytics.track(QStringLiteral("onboarding_step_viewed"), {{QStringLiteral("step"), step}});
}

void onboardingBeatResult(AnalyticsService &analytics, const QString &beat, const QString &surface, const QString &result)
{
    analytics.track(QStringLiteral("onboarding_beat_result"), {{QStringLiteral("beat"), beat},
                                                               {QStringLiteral("surface"), surface},
                                                               {QStringLiteral("result"), result}});
}

void onboardingCompleted(AnalyticsService &analytics, const QVariantMap &properties)
{
    // The one event here whose keys the caller chooses.
    analytics.track(QStringLiteral("onboarding_completed"), properties);
}

void iphonePromoShown(AnalyticsService &analytics)
{
    analytics.track(QStringLiteral("iphone_promo_shown"), {});
}

void iphonePromoDismissed(AnalyticsService &analytics)
{
    analytics.track(QStringLiteral("iphone_promo_dismissed"), {});
}

void iphonePromoLinkOpened(AnalyticsService &analytics)
{
    analytics.track(QStringLiteral("iphone_promo_link_opened"), {});
}

} // namespace quorvel::MacAnalytics
