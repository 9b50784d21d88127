/*
 * Converts two enums to and from their text and hands out the two process-wide service objects.
 * The parsers compare whole strings exactly and answer nullopt for other text, so a caller has to
 * handle the missing value. Both bootstrap values are nullopt, and configure reads them without
 * keeping them.
 */
#include "analytics/AdAttribution.h"

namespace quorvel {

QString toString(MetaAdEvent event)
{
    switch (event) {
    case MetaAdEvent::completedRegistration:
        return QStringLiteral("CompleteRegistration");
    }
    // Reached only by a value that is none of the enumerators; the result is then a null string.
    return {};
}

std::optional<MetaAdEvent> parseMetaAdEvent(const QString &raw)
{
    if (raw == QStringLiteral("CompleteRegistration"))
        return MetaAdEvent::completedRegistration;
    return std::nullopt;
}

std::optional<MetaAdEvent> MetaAdEventMapping::from(const QString &analyticsEvent)
{
    if (analyticsEvent == QStringLiteral("sign_up_completed"))
        return MetaAdEvent::completedRegistration;
    return std::nullopt;
}

QString toString(ATTPromptSite site)
{
    switch (site) {
    case ATTPromptSite::onboardingQName:
        return QStringLiteral("onboarding_qname");
    case ATTPromptSite::mainAppFallback:
        return QStringLiteral("main_app_fallback");
    }
    return {};
}

std::optional<ATTPromptSite> parseATTPromptSite(const QString &raw)
{
    // Comparing through toString keeps each spelling in one place. The list is written by hand: a
    // new site must be added here too, or its own text parses to nullopt.
    for (const ATTPromptSite site : {ATTPromptSite::onboardingQName, ATTPromptSite::mainAppFallback}) {
        if (toString(site) == raw)
            return site;
    }
    return std::nullopt;
}

std::optional<QString> MetaBootstrap::appID()
{
    return std::nullopt;
}

std::optional<QString> MetaBootstrap::clientToken()
{
    return std::nullopt;
}

MetaAdsService &MetaAdsService::shared()
{
    static MetaAdsService instance;
    return instance;
}

void MetaAdsService::configure()
{
    if (m_isConfigured)
        return;
    (void)MetaBootstrap::appID();
    (void)MetaBootstrap::clientToken();
}

GoogleAdsMeasurementService &GoogleAdsMeasurementService::shared()
{
    static GoogleAdsMeasurementService instance;
    return instance;
}

} // namespace quorvel
