/*
 * Carries shortcuts to and from their D-Bus form; the types must be registered before a list is
 * sent or read.
 */
#include "PortalShortcut.h"

#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusObjectPath>

namespace quorvel {

QDBusArgument &operator<<(QDBusArgument &argument, const PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PortalShortcut &shortcut)
{
    // Reads the fields in the order they were written, id before properties, as the signature
    // demands.
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

void registerPortalShortcutTypes()
{
    // A static's initialiser runs once, so later calls cost nothing.
    static const bool registered = [] {
        // QtDBus refuses a signal's slot whose argument types it has not met yet.
        qRegisterMetaType<QDBusObjectPath>();
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<PortalShortcutList>();
        return true;
    }();
    Q_UNUSED(registered);
}

PortalShortcutList portalShortcutsFrom(const QVariant &value)
{
    // QtDBus leaves a structure nested in a variant marshalled, so it is unpacked here. A missing
    // value gives an empty list.
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<PortalShortcutList>(value.value<QDBusArgument>());
    return value.value<PortalShortcutList>();
}

} // namespace quorvel
