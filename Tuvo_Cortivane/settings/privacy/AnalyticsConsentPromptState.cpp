/*
 * Carries the answer to the analytics question from QML to the preferences and the analytics
 * service. One constructor binds the shared services and delegates to the other, which takes them
 * from the caller. The `answered` signal goes out last, once the flag is set and consent has been
 * granted or revoked.
 */
#include "AnalyticsConsentPromptState.h"

#include "analytics/ConsentAnalyticsService.h"
#include "gateway/SupabaseService.h"
#include "FirstRunPromptKeys.h"
#include "preferences/SettingsPreferences.h"
#include "support/UuidText.h"

namespace quorvel {
namespace {

AnalyticsConsentPromptState::Collaborators sharedServices()
{
    return {SettingsPreferences::standard(),
            []() -> std::optional<QString> {
                // Looked up on each call, so a grant carries whoever is signed in at that moment,
                // or no id.
                const std::optional<QUuid> id = SupabaseService::shared().currentUserId();
                return id ? std::optional(lowerText(*id)) : std::nullopt;
            },
            [](std::optional<QString> id) { ConsentAnalyticsService::shared().grantConsent(id); },
            [] { ConsentAnalyticsService::shared().revokeConsent(); }};
}

} // namespace

AnalyticsConsentPromptState::AnalyticsConsentPromptState(QObject *parent)
    : AnalyticsConsentPromptState(sharedServices(), parent)
{
}

AnalyticsConsentPromptState::AnalyticsConsentPromptState(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_services(std::move(collaborators))
{
}

void AnalyticsConsentPromptState::answer(bool allow)
{
    m_services.defaults.setBool(FirstRunPromptKeys::analyticsConsentAnswered, true);
    if (allow)
        m_services.grantConsent(m_services.signedInUserId());
    else
        m_services.revokeConsent();
    Q_EMIT answered();
}

} // namespace quorvel
