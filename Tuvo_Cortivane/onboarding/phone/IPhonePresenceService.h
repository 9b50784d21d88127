#pragma once

#include "support/Logger.h"

#include <QtCore/QObject>
#include <QtCore/QUuid>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace quorvel {

class ProfileGateway;
class SupabaseService;

// Whether the signed-in account has ever registered an iPhone (a device token of platform "ios"), asked
// once per signed-in user. Screens promote the phone app only on a definite no.
class IPhonePresenceService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // undefined while unknown (signed out, checking, or the check failed), else true or false.
    Q_PROPERTY(QVariant hasIOSDevice READ hasIOSDeviceValue NOTIFY hasIOSDeviceChanged)

public:
    using DeviceCheck = std::function<QCoro::Task<bool>()>;

    // No default constructor: QML would build one of its own instead of taking shared() from create().
    explicit IPhonePresenceService(QObject *parent);
    ~IPhonePresenceService() override;
    static IPhonePresenceService &shared();
    static IPhonePresenceService *create(QQmlEngine *, QJSEngine *);

    // Follows the service's signed-in user and asks its device_tokens table. `forcePromo`
    // ("--force-iphone-promo") answers false for any signed-in user without asking.
    void follow(SupabaseService &service, bool forcePromo);
    // The same with any check; follow() uses this with the profile gateway's query.
    void setDeviceCheck(DeviceCheck check, bool forcePromo);

    void userChanged(const std::optional<QUuid> &userId);

    std::optional<bool> hasIOSDevice() const { return m_hasIOSDevice; }
    QVariant hasIOSDeviceValue() const;
    std::optional<QUuid> checkedForUserId() const { return m_checkedForUserId; }

Q_SIGNALS:
    void hasIOSDeviceChanged();

private:
    QCoro::Task<> refresh(QUuid userId);
    void setAnswer(std::optional<bool> answer);

    std::optional<bool> m_hasIOSDevice;
    std::optional<QUuid> m_checkedForUserId;
    DeviceCheck m_check;
    bool m_forcePromo = false;
    std::unique_ptr<ProfileGateway> m_profiles;
    QMetaObject::Connection m_userConnection;
    Logger m_log{QStringLiteral("IPhonePresence")};
};

} // namespace quorvel
