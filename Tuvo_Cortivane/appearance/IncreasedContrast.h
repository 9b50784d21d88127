#pragma once

#include <QtCore/QObject>
#include <QtDBus/QDBusConnection>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;

namespace quorvel {

// The desktop's wish for more contrast: GNOME's "high-contrast" (org.gnome.desktop.a11y.interface) as the
// XDG desktop portal publishes it, followed live. Unknown (no portal, no such key) counts as off. The
// map's floating panels turn opaque with it.
class IncreasedContrast : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool increasedContrast READ increasedContrast NOTIFY increasedContrastChanged)

public:
    static constexpr auto interfaceNamespace = u"org.gnome.desktop.a11y.interface";
    static constexpr auto highContrastKey = u"high-contrast";

    explicit IncreasedContrast(QDBusConnection bus, QObject *parent = nullptr);

    // The app's one instance over the session bus, owned by C++.
    static IncreasedContrast &shared();
    static IncreasedContrast *create(QQmlEngine *, QJSEngine *);

    bool increasedContrast() const { return m_increased; }

    // The portal's boolean "high-contrast", however wrapped; none for anything else.
    static std::optional<bool> highContrastFromValue(const QVariant &value);

Q_SIGNALS:
    void increasedContrastChanged();
    // Every answer or change the portal sent.
    void answered();

private:
    void apply(bool increased);

    bool m_increased = false;
};

} // namespace quorvel
