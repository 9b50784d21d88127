/*
 * Decides whether the phone-app card shows, from the device presence, the signed-in user and two
 * records of dismissal, and carries out its link and dismiss actions. The constructor, both
 * service signals and dismiss() lead to recompute(), the one place that changes m_shown, reports
 * the first showing and emits shownChanged.
 */
#include "IPhonePromoPillState.h"

#include "analytics/ConsentAnalyticsService.h"
#include "analytics/OnboardingAnalytics.h"
#include "gateway/SupabaseService.h"
#include "SafeLinkOpener.h"
#include "IPhonePresenceService.h"
#include "IPhoneStoreCode.h"
#include "preferences/SettingsPreferences.h"

namespace quorvel {

namespace {

bool &processShownReported()
{
    // One flag for the whole process, returned by reference so that Services can hold its address.
    // Several cards without a flag of their own thus report a single showing between them.
    static bool reported = false;
    return reported;
}

} // namespace

IPhonePromoPillState::IPhonePromoPillState(QObject *parent)
    : IPhonePromoPillState(Services{&IPhonePresenceService::shared(), &SupabaseService::shared(),
                                    &SettingsPreferences::standard(), &ConsentAnalyticsService::shared(),
                                    &SafeLinkOpener::shared(), &processShownReported()},
                           parent)
{
}

IPhonePromoPillState::IPhonePromoPillState(const Services &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
    if (!m_services.shownReported)
        m_services.shownReported = &processShownReported();
    connect(m_services.presence, &IPhonePresenceService::hasIOSDeviceChanged, this, &IPhonePromoPillState::recompute);
    connect(m_services.backend, &SupabaseService::currentUserChanged, this, &IPhonePromoPillState::recompute);
    recompute();
}

QString IPhonePromoPillState::dismissedKey(const QUuid &userId)
{
    // Stored dismissals are found again only under this exact spelling; a changed prefix or UUID
    // format would bring the card back for users who hid it.
    return QStringLiteral("mac.iphonePromo.dismissed.") + userId.toString(QUuid::WithoutBraces).toLower();
}

std::optional<QUuid> IPhonePromoPillState::userId() const
{
    return m_services.backend->currentUserId();
}

void IPhonePromoPillState::recompute()
{
    const std::optional<QUuid> user = userId();
    // The comparison with false keeps the card hidden while the presence is unknown. The user is
    // tested before it is dereferenced, and a preference never written counts as not dismissed.
    const bool shown = m_services.presence->hasIOSDevice() == false && user && !m_dismissedThisRun.contains(*user)
        && !m_services.preferences->boolValue(dismissedKey(*user)).value_or(false);
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (m_shown && !*m_services.shownReported) {
        *m_services.shownReported = true;
        MacAnalytics::iphonePromoShown(*m_services.analytics);
    }
    Q_EMIT shownChanged();
}

QImage IPhonePromoPillState::qrImage() const
{
    return IPhoneStoreCode::iPhoneAppQRImage().value_or(QImage());
}

bool IPhonePromoPillState::hasQRImage() const
{
    return IPhoneStoreCode::iPhoneAppQRImage().has_value();
}

void IPhonePromoPillState::openStore()
{
    MacAnalytics::iphonePromoLinkOpened(*m_services.analytics);
    m_services.links->open(IPhoneStoreCode::iPhoneAppStoreURL());
}

void IPhonePromoPillState::dismiss()
{
    const std::optional<QUuid> user = userId();
    if (!user)
        return;
    m_services.preferences->setBool(dismissedKey(*user), true);
    MacAnalytics::iphonePromoDismissed(*m_services.analytics);
    // Both records are made before recompute(), which reads them to hide the card.
    m_dismissedThisRun.insert(*user);
    recompute();
}

} // namespace quorvel
