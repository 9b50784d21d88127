#pragma once

#include "support/Logger.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusContext>

class QDBusServiceWatcher;
class QDBusVariant;
class QDBusPendingCallWatcher;

namespace quorvel {

// One value of the XDG desktop portal's Settings (a namespace and a key), read when the portal appears
// and followed live. Only the portal's current owner can change it: a signal from any other sender on
// the bus is ignored.
class PortalSetting : public QObject, protected QDBusContext
{
    Q_OBJECT
public:
    static constexpr auto portalService = u"org.freedesktop.portal.Desktop";
    static constexpr auto portalPath = u"/org/freedesktop/portal/desktop";
    static constexpr auto settingsInterface = u"org.freedesktop.portal.Settings";

    PortalSetting(QDBusConnection bus, QString settingNamespace, QString key, QObject *parent = nullptr);

    // The value inside the variants older portals wrap it in (once or twice), or a D-Bus argument.
    static QVariant unwrapped(const QVariant &value);

Q_SIGNALS:
    // Every answer: the current value, or an invalid QVariant when there is no portal or no such setting.
    void answered(const QVariant &value);

private Q_SLOTS:
    void onSettingChanged(const QString &settingNamespace, const QString &key, const QDBusVariant &value);

private:
    void findOwner();
    void ownerChanged(const QString &owner);
    void readCurrent();
    void onReadFinished(QDBusPendingCallWatcher *watcher);

    QDBusConnection m_bus;
    QString m_namespace;
    QString m_key;
    QDBusServiceWatcher *m_watcher = nullptr;
    // The portal's unique name: only its signals count.
    QString m_owner;
    bool m_ownerKnown = false;
    Logger m_log{QStringLiteral("Appearance")};
};

} // namespace quorvel
