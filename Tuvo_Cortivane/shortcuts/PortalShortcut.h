#pragma once

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

class QDBusArgument;

namespace quorvel {

// One shortcut as the desktop portal's GlobalShortcuts interface passes it: "(sa{sv})", an id with
// "description", "preferred_trigger" (asked) or "trigger_description" (bound).
struct PortalShortcut
{
    QString id;
    QVariantMap properties;

    friend bool operator==(const PortalShortcut &, const PortalShortcut &) = default;
};

using PortalShortcutList = QList<PortalShortcut>;

QDBusArgument &operator<<(QDBusArgument &argument, const PortalShortcut &shortcut);
const QDBusArgument &operator>>(const QDBusArgument &argument, PortalShortcut &shortcut);
// Registers the types with QtDBus; idempotent.
void registerPortalShortcutTypes();
// The list in a portal answer (a marshalled argument or an already converted list).
PortalShortcutList portalShortcutsFrom(const QVariant &value);

} // namespace quorvel

Q_DECLARE_METATYPE(quorvel::PortalShortcut)
Q_DECLARE_METATYPE(quorvel::PortalShortcutList)
