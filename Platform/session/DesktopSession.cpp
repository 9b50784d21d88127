/*
 * Answers questions about the desktop session from environment variables, read afresh at each
 * call. The answers build on each other: hasXWayland needs isWayland, and preferredQtPlatform
 * needs hasXWayland.
 */
#include "DesktopSession.h"

#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

namespace quorvel::DesktopSession {

bool isWayland()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || qEnvironmentVariable("XDG_SESSION_TYPE").compare(QStringLiteral("wayland"), Qt::CaseInsensitive) == 0;
}

bool hasKeyboardShortcutSettings()
{
    static const QStringList withSettings{QStringLiteral("GNOME"), QStringLiteral("KDE"), QStringLiteral("XFCE"),
                                          QStringLiteral("X-Cinnamon"), QStringLiteral("Cinnamon"), QStringLiteral("MATE"),
                                          QStringLiteral("LXQt"), QStringLiteral("Budgie"), QStringLiteral("Unity"),
                                          QStringLiteral("Pantheon"), QStringLiteral("Deepin"), QStringLiteral("COSMIC")};
    // The variable can hold several names: "ubuntu:GNOME" splits into "ubuntu" and "GNOME", and
    // the second one matches. Unset, it gives an empty list and so false.
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
    for (const QString &desktop : desktops)
        if (withSettings.contains(desktop, Qt::CaseInsensitive))
            return true;
    return false;
}

bool hasXWayland()
{
    return isWayland() && !qEnvironmentVariableIsEmpty("DISPLAY");
}

std::optional<QByteArray> preferredQtPlatform()
{
    // A platform already set in the environment wins over the preference.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !hasXWayland())
        return std::nullopt;
    // Qt tries each in turn: an X server that refuses the app, or is gone, leaves it the native platform.
    return QByteArrayLiteral("xcb;wayland");
}

} // namespace quorvel::DesktopSession
