/*
 * Plays the desktop portal's settings service for tests: a client's Read is answered from optional
 * values that the test sets, and the change functions send the live signal. Each change function
 * stores its value before it emits, so a client that reads again on the signal gets the same
 * value.
 */
#pragma once

#include <QtCore/QObject>
#include <QtDBus/QDBusContext>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVariant>

namespace quorvel::test {

// org.freedesktop.portal.Settings for a private bus, answering color-scheme the way older portals do
// (a variant inside a variant); without a scheme it answers the portal's "not found" error.
class PortalSettingsStandIn : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    std::optional<uint> colorScheme;
    // org.gnome.desktop.interface enable-animations; absent answers "not found".
    std::optional<bool> enableAnimations;
    // org.gnome.desktop.a11y.interface high-contrast; absent answers "not found".
    std::optional<bool> highContrast;
    // Counts each call of Read, those answered with an error included.
    int reads = 0;

    // Emits even when the value stays the same, which lets a test use a repeated value as a marker
    // that earlier messages have arrived. The signal wraps the number in one variant, while Read
    // wraps it in two.
    void change(uint scheme)
    {
        colorScheme = scheme;
        Q_EMIT SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                              QDBusVariant(QVariant::fromValue(scheme)));
    }

    void changeAnimations(bool enabled)
    {
        enableAnimations = enabled;
        Q_EMIT SettingChanged(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"),
                              QDBusVariant(QVariant::fromValue(enabled)));
    }

    void changeHighContrast(bool on)
    {
        highContrast = on;
        Q_EMIT SettingChanged(QStringLiteral("org.gnome.desktop.a11y.interface"), QStringLiteral("high-contrast"),
                              QDBusVariant(QVariant::fromValue(on)));
    }

public Q_SLOTS:
    QDBusVariant Read(const QString &settingNamespace, const QString &key)
    {
        ++reads;
        if (settingNamespace == u"org.gnome.desktop.interface" && key == u"enable-animations") {
            if (!enableAnimations) {
                sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Requested setting not found"));
                // The error has already been sent as the reply, so this empty value does not reach
                // the caller.
                return {};
            }
            return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(*enableAnimations))));
        }
        if (settingNamespace == u"org.gnome.desktop.a11y.interface" && key == u"high-contrast") {
            if (!highContrast) {
                sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Requested setting not found"));
                return {};
            }
            // Wrapped once, unlike the other two settings, so a client must cope with both depths.
            return QDBusVariant(QVariant::fromValue(*highContrast));
        }
        // Takes whatever is left: an unknown namespace or key, and color-scheme itself while no
        // value is set.
        if (settingNamespace != u"org.freedesktop.appearance" || key != u"color-scheme" || !colorScheme) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Requested setting not found"));
            return {};
        }
        // The returned variant holds a second one, which holds the number: a scheme of 1 arrives
        // as variant(variant(1)).
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(*colorScheme))));
    }

Q_SIGNALS:
    void SettingChanged(const QString &settingNamespace, const QString &key, const QDBusVariant &value);
};

} // namespace quorvel::test
