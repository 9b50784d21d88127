#include "SystemColorScheme.h"

#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>
#include <QtDBus/QDBusServiceWatcher>
#include <QtDBus/QDBusVariant>

namespace quorvel {

SystemColorScheme::SystemColorScheme(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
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
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) { ownerChanged(newOwner); });
    findOwner();
}

void SystemColorScheme::findOwner()
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    call << QString::fromUtf16(portalService);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        const QDBusMessage reply = finished->reply();
        const QString owner = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                                  ? reply.arguments().constFirst().toString()
                                  : QString();
        // A watcher report may have come first; it is newer.
        if (m_ownerKnown)
            return;
        ownerChanged(owner);
    });
}

void SystemColorScheme::ownerChanged(const QString &owner)
{
    m_ownerKnown = true;
    m_owner = owner;
    if (owner.isEmpty())
        apply(false); // no portal: light
    else
        readCurrent();
}

std::optional<bool> SystemColorScheme::prefersDarkFromValue(const QVariant &value)
{
    QVariant inner = value;
    // Read answers a variant holding a variant on older portals.
    for (int depth = 0; depth < 3 && inner.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        inner = inner.value<QDBusVariant>().variant();
    if (inner.metaType() == QMetaType::fromType<QDBusArgument>()) {
        QDBusVariant unwrapped;
        inner.value<QDBusArgument>() >> unwrapped;
        inner = unwrapped.variant();
    }
    bool ok = false;
    const uint scheme = inner.toUInt(&ok);
    if (!ok)
        return std::nullopt;
    return scheme == 1;
}

void SystemColorScheme::readCurrent()
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromUtf16(portalService), QString::fromUtf16(portalPath),
                                                       QString::fromUtf16(settingsInterface), QStringLiteral("Read"));
    call << QString::fromUtf16(appearanceNamespace) << QString::fromUtf16(colorSchemeKey);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &SystemColorScheme::onReadFinished);
}

void SystemColorScheme::onReadFinished(QDBusPendingCallWatcher *watcher)
{
    watcher->deleteLater();
    const QDBusMessage reply = watcher->reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        // A portal without the appearance setting: the light appearance.
        m_log.info(u"🎨", QStringLiteral("no color scheme from the portal: ") + reply.errorName());
        apply(false);
        return;
    }
    apply(prefersDarkFromValue(reply.arguments().constFirst()).value_or(false));
}

void SystemColorScheme::onSettingChanged(const QString &settingNamespace, const QString &key, const QDBusVariant &value)
{
    if (!calledFromDBus() || m_owner.isEmpty() || message().service() != m_owner)
        return;
    if (settingNamespace != appearanceNamespace || key != colorSchemeKey)
        return;
    apply(prefersDarkFromValue(value.variant()).value_or(false));
}

void SystemColorScheme::apply(bool prefersDark)
{
    m_answered = true;
    const bool changed = prefersDark != m_prefersDark;
    m_prefersDark = prefersDark;
    if (changed)
        Q_EMIT appearanceChanged();
    Q_EMIT answered();
}

} // namespace quorvel
