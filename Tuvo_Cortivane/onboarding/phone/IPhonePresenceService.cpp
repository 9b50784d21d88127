/*
 * Answers whether the signed-in account has an iPhone, as a tri-state that is unset while unknown.
 * A change of user reaches userChanged(), which clears the old answer and starts the coroutine
 * refresh(); its result goes through setAnswer(), which signals only real changes.
 * m_checkedForUserId ties the two ends together: it stops repeated checks for one user and lets a
 * late answer be recognised as stale.
 */
#include "IPhonePresenceService.h"

#include "account/ProfileGateway.h"
#include "gateway/SupabaseService.h"
#include "support/FireAndForget.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtQml/QQmlEngine>

#include <exception>

namespace quorvel {

IPhonePresenceService::IPhonePresenceService(QObject *parent)
    : QObject(parent)
{
}

IPhonePresenceService::~IPhonePresenceService() = default;

IPhonePresenceService &IPhonePresenceService::shared()
{
    // Allocated once and never deleted, so the object outlives every caller during the run.
    static auto *service = [] {
        auto *created = new IPhonePresenceService(nullptr);
        created->follow(SupabaseService::shared(),
                        QCoreApplication::arguments().contains(QStringLiteral("--force-iphone-promo")));
        return created;
    }();
    return *service;
}

IPhonePresenceService *IPhonePresenceService::create(QQmlEngine *, QJSEngine *)
{
    // Without explicit C++ ownership the QML engine could delete the shared object along with
    // itself.
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

void IPhonePresenceService::follow(SupabaseService &service, bool forcePromo)
{
    m_profiles = std::make_unique<ProfileGateway>(service);
    // The lambda holds a bare pointer, valid only while m_profiles keeps this gateway.
    setDeviceCheck([profiles = m_profiles.get()] { return profiles->hasIOSDevice(); }, forcePromo);
    QObject::disconnect(m_userConnection);
    m_userConnection = connect(&service, &SupabaseService::currentUserIdChanged, this,
                               [this](std::optional<QUuid> userId) { userChanged(userId); });
    // The signal reports later changes only; a user already signed in is picked up here.
    userChanged(service.currentUserId());
}

void IPhonePresenceService::setDeviceCheck(DeviceCheck check, bool forcePromo)
{
    m_check = std::move(check);
    m_forcePromo = forcePromo;
}

void IPhonePresenceService::userChanged(const std::optional<QUuid> &userId)
{
    if (!userId) {
        m_checkedForUserId.reset();
        setAnswer(std::nullopt);
        return;
    }
    if (m_checkedForUserId == userId)
        return;
    // Set before refresh() starts, because refresh() compares against it when the answer arrives.
    m_checkedForUserId = userId;
    setAnswer(std::nullopt);
    fireAndForget(refresh(*userId), QStringLiteral("IPhonePresence"));
}

QCoro::Task<> IPhonePresenceService::refresh(QUuid userId)
{
    if (m_forcePromo) {
        setAnswer(false);
        co_return;
    }
    if (!m_check)
        co_return;
    // The service may be destroyed while the check is suspended, so it is tested before any member
    // is read again.
    const QPointer<IPhonePresenceService> self(this);
    // A local copy keeps the callable alive across the suspension even if setDeviceCheck()
    // replaces the member.
    const DeviceCheck check = m_check;
    std::optional<bool> answer;
    try {
        answer = co_await check();
    } catch (const std::exception &error) {
        m_log.warning(u"⚠️", QStringLiteral("iPhone check failed: %1").arg(QString::fromUtf8(error.what())));
    }
    // An answer for a user who has since signed out or been switched away is not this user's.
    if (!self || m_checkedForUserId != userId)
        co_return;
    setAnswer(answer);
}

void IPhonePresenceService::setAnswer(std::optional<bool> answer)
{
    if (m_hasIOSDevice == answer)
        return;
    m_hasIOSDevice = answer;
    Q_EMIT hasIOSDeviceChanged();
}

QVariant IPhonePresenceService::hasIOSDeviceValue() const
{
    return m_hasIOSDevice ? QVariant(*m_hasIOSDevice) : QVariant();
}

} // namespace quorvel
