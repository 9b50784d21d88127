#pragma once

#include "PortalRequests.h"

#include "shortcuts/PortalShortcut.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtCore/QVariantMap>
#include <QtDBus/QDBusAbstractAdaptor>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusObjectPath>

namespace quorvel::test {

// The two desktop-portal interfaces a Wayland session offers for shortcuts and typing, on a private bus, as
// their published descriptions say: each method answers with a Request path and then its Response there;
// the test fires Activated/Deactivated and reads what was bound and typed. `client` is the unique name of
// the connection under test (the Request paths are made from it).
class WaylandPortalStandIn : public QObject
{
    Q_OBJECT

public:
    explicit WaylandPortalStandIn(QDBusConnection bus)
        : m_bus(std::move(bus))
    {
    }

    QString client;

    QString requestPath(const QVariantMap &options) const { return portalRequestPath(client, options); }
    QString sessionPath(const QVariantMap &options) const
    {
        return portalObjectPath(QStringLiteral("session"), client, options.value(QStringLiteral("session_handle_token")).toString());
    }

    // Answers on the request path on a later turn, as a portal does once the user is done.
    QDBusObjectPath respond(const QVariantMap &options, uint response, QVariantMap results)
    {
        const QString handle = requestPath(options);
        answerPortalRequestLater(this, m_bus, handle, response, results);
        return QDBusObjectPath(handle);
    }

    void emitShortcut(const QString &signalName, const QString &session, const QString &id)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), signalName);
        signal << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(1) << QVariantMap();
        m_bus.send(signal);
    }

private:
    QDBusConnection m_bus;
};

class GlobalShortcutsAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)

public:
    explicit GlobalShortcutsAdaptor(WaylandPortalStandIn *portal)
        : QDBusAbstractAdaptor(portal)
        , m_portal(portal)
    {
        setAutoRelaySignals(false);
    }

    uint version() const { return 1; }

    QString session;
    QList<PortalShortcutList> binds;
    // A desktop that binds nothing to a modifier alone ("Super_R").
    bool refuseLoneModifiers = false;

public Q_SLOTS:
    QDBusObjectPath CreateSession(const QVariantMap &options)
    {
        session = m_portal->sessionPath(options);
        return m_portal->respond(options, 0, {{QStringLiteral("session_handle"), session}});
    }

    QDBusObjectPath BindShortcuts(const QDBusObjectPath &, const quorvel::PortalShortcutList &shortcuts, const QString &,
                                  const QVariantMap &options)
    {
        binds.append(shortcuts);
        PortalShortcutList bound;
        for (const PortalShortcut &shortcut : shortcuts) {
            const QString trigger = shortcut.properties.value(QStringLiteral("preferred_trigger")).toString();
            const bool lone = !trigger.contains(u'+') && trigger.contains(u'_');
            bound.append({shortcut.id,
                          {{QStringLiteral("description"), shortcut.properties.value(QStringLiteral("description"))},
                           {QStringLiteral("trigger_description"), refuseLoneModifiers && lone ? QString() : trigger}}});
        }
        return m_portal->respond(options, 0, {{QStringLiteral("shortcuts"), QVariant::fromValue(bound)}});
    }

private:
    WaylandPortalStandIn *m_portal;
};

class RemoteDesktopAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.RemoteDesktop")
    Q_PROPERTY(uint version READ version)
    Q_PROPERTY(uint AvailableDeviceTypes READ availableDeviceTypes)

public:
    explicit RemoteDesktopAdaptor(WaylandPortalStandIn *portal)
        : QDBusAbstractAdaptor(portal)
        , m_portal(portal)
    {
        setAutoRelaySignals(false);
    }

    uint version() const { return 2; }
    uint availableDeviceTypes() const { return 7; }

    // What the user answers when asked to allow typing: 0 yes, 1 no.
    uint startResponse = 0;
    int sessions = 0;
    QList<QVariantMap> selections;
    QList<QPair<int, uint>> keysyms;

public Q_SLOTS:
    QDBusObjectPath CreateSession(const QVariantMap &options)
    {
        ++sessions;
        return m_portal->respond(options, 0, {{QStringLiteral("session_handle"), m_portal->sessionPath(options)}});
    }

    QDBusObjectPath SelectDevices(const QDBusObjectPath &, const QVariantMap &options)
    {
        selections.append(options);
        return m_portal->respond(options, 0, {});
    }

    QDBusObjectPath Start(const QDBusObjectPath &, const QString &, const QVariantMap &options)
    {
        if (startResponse != 0)
            return m_portal->respond(options, startResponse, {});
        return m_portal->respond(options, 0,
                                 {{QStringLiteral("devices"), uint(1)},
                                  {QStringLiteral("restore_token"), QStringLiteral("token-%1").arg(sessions)}});
    }

    void NotifyKeyboardKeysym(const QDBusObjectPath &, const QVariantMap &, int keysym, uint state)
    {
        keysyms.append({keysym, state});
    }

private:
    WaylandPortalStandIn *m_portal;
};

} // namespace quorvel::test
