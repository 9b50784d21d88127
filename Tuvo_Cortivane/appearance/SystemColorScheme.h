#pragma once

#include "support/Color.h"

#include <QtCore/QObject>
#include <QtDBus/QDBusConnection>

#include <optional>

namespace quorvel {

// The desktop's light or dark preference as the XDG desktop portal publishes it
// (org.freedesktop.appearance color-scheme), followed live. Unknown (no portal, no preference) reads as light.
class SystemColorScheme : public QObject
{
    Q_OBJECT
public:
    static constexpr auto appearanceNamespace = u"org.freedesktop.appearance";
    static constexpr auto colorSchemeKey = u"color-scheme";

    explicit SystemColorScheme(QDBusConnection bus, QObject *parent = nullptr);

    ColorAppearance appearance() const { return m_prefersDark ? ColorAppearance::dark : ColorAppearance::light; }
    // Whether the portal (or its absence) has been heard at least once.
    bool hasAnswer() const { return m_answered; }

    // The portal's color-scheme value (0 none, 1 dark, 2 light; wrapped once or twice in variants) as "prefers dark".
    static std::optional<bool> prefersDarkFromValue(const QVariant &value);

Q_SIGNALS:
    void appearanceChanged();
    // Every answer or change the portal sent, even one that leaves the appearance as it was.
    void answered();

private:
    void apply(bool prefersDark);

    bool m_prefersDark = false;
    bool m_answered = false;
};

} // namespace quorvel
