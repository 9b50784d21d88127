#pragma once

#include <QtCore/QString>

#include <optional>

namespace quorvel {

// Ad-attribution hooks kept as inert values: this application sends no ad-network event, shows no
// tracking prompt, reads no identifier and starts no measurement.

enum class MetaAdEvent { completedRegistration };
QString toString(MetaAdEvent event); // the network's event name, "CompleteRegistration"
std::optional<MetaAdEvent> parseMetaAdEvent(const QString &raw);

namespace MetaAdEventMapping {
// "sign_up_completed" → completedRegistration; every other name, also in another letter case, nothing.
std::optional<MetaAdEvent> from(const QString &analyticsEvent);
} // namespace MetaAdEventMapping

// Where a tracking-permission prompt would be asked; unused here.
enum class ATTPromptSite { onboardingQName, mainAppFallback };
QString toString(ATTPromptSite site);
std::optional<ATTPromptSite> parseATTPromptSite(const QString &raw);

namespace MetaBootstrap {
// The ad network's application id and client token: no build of this application carries them.
std::optional<QString> appID();
std::optional<QString> clientToken();
} // namespace MetaBootstrap

class MetaAdsService
{
public:
    static MetaAdsService &shared();
    bool isConfigured() const { return m_isConfigured; }
    bool isRequestInFlight() const { return m_isRequestInFlight; }
    // Reads the two values and ends there: nothing is configured.
    void configure();

private:
    MetaAdsService() = default;
    bool m_isConfigured = false;
    bool m_isRequestInFlight = false;
};

class GoogleAdsMeasurementService
{
public:
    static GoogleAdsMeasurementService &shared();
    bool isAvailable() const { return m_isAvailable; }
    bool isStarted() const { return m_isStarted; }

private:
    GoogleAdsMeasurementService() = default;
    bool m_isAvailable = false;
    bool m_isStarted = false;
};

} // namespace quorvel
