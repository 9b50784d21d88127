/*
 * Keeps the desktop's color-scheme as a light or dark appearance: each portal answer is decoded by
 * prefersDarkFromValue() and handed to apply(), which stores it and signals.
 */
#include "SystemColorScheme.h"

#include "PortalSetting.h"

namespace quorvel {

SystemColorScheme::SystemColorScheme(QDBusConnection bus, QObject *parent)
    : QObject(parent)
{
    auto *setting = new PortalSetting(std::move(bus), QString::fromUtf16(appearanceNamespace),
                                      QString::fromUtf16(colorSchemeKey), this);
    // No portal, or one without the setting: the light appearance.
    connect(setting, &PortalSetting::answered, this,
            [this](const QVariant &value) { apply(prefersDarkFromValue(value).value_or(false)); });
}

std::optional<bool> SystemColorScheme::prefersDarkFromValue(const QVariant &value)
{
    const QVariant inner = PortalSetting::unwrapped(value);
    bool ok = false;
    const uint scheme = inner.toUInt(&ok);
    // The invalid QVariant that stands for no portal does not convert to a number and leaves here
    // as nullopt.
    if (!ok)
        return std::nullopt;
    // 0 and 2 both give false, a known answer and not nullopt.
    return scheme == 1;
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
