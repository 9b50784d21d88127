#pragma once

#include <QtCore/QObject>
#include <QtDBus/QDBusConnection>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;

namespace quorvel {

// The desktop's wish for less motion: GNOME's "enable-animations" (org.gnome.desktop.interface) as the
// XDG desktop portal publishes it, followed live. Views turn their springs and slides off while it holds.
// Unknown (no portal, no such key) keeps animations on. The tab strip's springs and the meeting
// transcript's centring follow it.
class ReduceMotion : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)

public:
    static constexpr auto interfaceNamespace = u"org.gnome.desktop.interface";
    static constexpr auto enableAnimationsKey = u"enable-animations";

    explicit ReduceMotion(QDBusConnection bus, QObject *parent = nullptr);

    // The app's one instance over the session bus, owned by C++.
    static ReduceMotion &shared();
    static ReduceMotion *create(QQmlEngine *, QJSEngine *);

    bool reduceMotion() const { return m_reduceMotion; }
    // Whether the portal (or its absence) has been heard at least once.
    bool hasAnswer() const { return m_answered; }

    // The portal's boolean "enable-animations", however wrapped; none for anything else.
    static std::optional<bool> animationsEnabledFromValue(const QVariant &value);

Q_SIGNALS:
    void reduceMotionChanged();
    // Every answer or change the portal sent.
    void answered();

private:
    void apply(bool reduce);

    bool m_reduceMotion = false;
    bool m_answered = false;
};

} // namespace quorvel
