/*
 * Finds who owns the portal's bus name, reads one setting from it and afterwards relays its change
 * signals, with each result going out through answered(). The first owner lookup and the later
 * watcher reports both end in ownerChanged(), which stores the owner and starts a new read, so a
 * restarted portal is read again. The D-Bus calls are asynchronous, which leaves the creator time
 * to connect to answered() after construction.
 */
#include "PortalSetting.h"

#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>
#include <QtDBus/QDBusServiceWatcher>
#include <QtDBus/QDBusVariant>

namespace quorvel {

PortalSetting::PortalSetting(QDBusConnection bus, QString settingNamespace, QString key, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_namespace(std::move(settingNamespace))
    , m_key(std::move(key))
{
    // Without a bus nothing is watched or called, so answered() is never emitted and a listener
    // keeps its initial value.
    if (!m_bus.isConnected())
        return;
    // The slot's argument type must be known before the signal is matched against it.
    qRegisterMetaType<QDBusVariant>();
    const QString service = QString::fromUtf16(portalService);
    // Any sender reaches the slot, which lets through only the portal's current owner. A match on the
    // service name would drop signals until Qt has looked the owner up.
    m_bus.connect(QString(), QString::fromUtf16(portalPath), QString::fromUtf16(settingsInterface),
                  QStringLiteral("SettingChanged"), this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    m_watcher = new QDBusServiceWatcher(service, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    // A portal that quits arrives as an empty newOwner, one that starts as its unique name.
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) { ownerChanged(newOwner); });
    findOwner();
}

void PortalSetting::findOwner()
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    call << QString::fromUtf16(portalService);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        const QDBusMessage reply = finished->reply();
        // An error reply, such as the one for a name nobody owns, becomes an empty owner and so
        // counts as no portal.
        const QString owner = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                                  ? reply.arguments().constFirst().toString()
                                  : QString();
        // A watcher report may have come first; it is newer.
        if (m_ownerKnown)
            return;
        ownerChanged(owner);
    });
}

void PortalSetting::ownerChanged(const QString &owner)
{
    m_ownerKnown = true;
    // Stored before the read starts, so that a change signal arriving while the read is under way
    // already passes the sender check.
    m_owner = owner;
    if (owner.isEmpty())
        Q_EMIT answered(QVariant()); // no portal
    else
        readCurrent();
}

QVariant PortalSetting::unwrapped(const QVariant &value)
{
    // A uint 1 inside two variants takes two turns of the loop and comes out as the plain uint 1.
    // The loop stops after three layers, whatever is left.
    QVariant inner = value;
    // Read answers a variant holding a variant on older portals.
    for (int depth = 0; depth < 3 && inner.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        inner = inner.value<QDBusVariant>().variant();
    if (inner.metaType() == QMetaType::fromType<QDBusArgument>()) {
        QDBusVariant unwrappedValue;
        inner.value<QDBusArgument>() >> unwrappedValue;
        inner = unwrappedValue.variant();
    }
    return inner;
}

void PortalSetting::readCurrent()
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromUtf16(portalService), QString::fromUtf16(portalPath),
                                                       QString::fromUtf16(settingsInterface), QStringLiteral("Read"));
    call << m_namespace << m_key;
    // The watcher is a child of this object, so destroying the setting during a read also drops
    // the pending handler.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &PortalSetting::onReadFinished);
}

void PortalSetting::onReadFinished(QDBusPendingCallWatcher *watcher)
{
    watcher->deleteLater();
    const QDBusMessage reply = watcher->reply();
    // A failed read is reported like a missing portal, so listeners need one fallback for both.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        m_log.info(u"🎨", QStringLiteral("no %1 from the portal: ").arg(m_key) + reply.errorName());
        Q_EMIT answered(QVariant());
        return;
    }
    Q_EMIT answered(unwrapped(reply.arguments().constFirst()));
}

void PortalSetting::onSettingChanged(const QString &settingNamespace, const QString &key, const QDBusVariant &value)
{
    // message() has a meaning only during a call from D-Bus, hence calledFromDBus() is tested
    // first. While no owner is known signals are dropped, and the read started by ownerChanged()
    // brings the value instead.
    if (!calledFromDBus() || m_owner.isEmpty() || message().service() != m_owner)
        return;
    // SettingChanged is shared by the portal's settings, so changes to other keys end here.
    if (settingNamespace != m_namespace || key != m_key)
        return;
    Q_EMIT answered(unwrapped(value.variant()));
}

} // namespace quorvel
