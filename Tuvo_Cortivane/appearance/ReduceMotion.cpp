/*
 * Turns the portal's answers about desktop animations into the opposite flag, reduceMotion, and
 * offers one shared instance to C++ and QML. Each answer is decoded by
 * animationsEnabledFromValue() and passed to apply(), which stores it and then signals.
 */
#include "ReduceMotion.h"

#include "PortalSetting.h"

#include <QtCore/QCoreApplication>
#include <QtQml/QQmlEngine>

namespace quorvel {

ReduceMotion::ReduceMotion(QDBusConnection bus, QObject *parent)
    : QObject(parent)
{
    auto *setting = new PortalSetting(std::move(bus), QString::fromUtf16(interfaceNamespace),
                                      QString::fromUtf16(enableAnimationsKey), this);
    connect(setting, &PortalSetting::answered, this,
            [this](const QVariant &value) { apply(!animationsEnabledFromValue(value).value_or(true)); });
}

ReduceMotion &ReduceMotion::shared()
{
    // qApp becomes the parent, so the first call belongs after the application object is made.
    static ReduceMotion *instance = new ReduceMotion(QDBusConnection::sessionBus(), qApp);
    return *instance;
}

ReduceMotion *ReduceMotion::create(QQmlEngine *, QJSEngine *)
{
    ReduceMotion *instance = &shared();
    // Without this the QML engine could delete an instance that C++ still uses.
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

std::optional<bool> ReduceMotion::animationsEnabledFromValue(const QVariant &value)
{
    const QVariant inner = PortalSetting::unwrapped(value);
    // Only a real bool counts: a number or string that toBool() would convert gives nullopt.
    if (inner.metaType() != QMetaType::fromType<bool>())
        return std::nullopt;
    return inner.toBool();
}

void ReduceMotion::apply(bool reduce)
{
    // Both members are set before either signal, so a slot reads the new state.
    m_answered = true;
    const bool changed = reduce != m_reduceMotion;
    m_reduceMotion = reduce;
    if (changed)
        Q_EMIT reduceMotionChanged();
    Q_EMIT answered();
}

} // namespace quorvel
