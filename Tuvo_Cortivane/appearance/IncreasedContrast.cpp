/*
 * Follows one desktop portal setting and keeps its latest reading as a boolean for QML. Each
 * answer runs through highContrastFromValue, then apply.
 */
#include "IncreasedContrast.h"

#include "PortalSetting.h"

#include <QtCore/QCoreApplication>
#include <QtQml/QQmlEngine>

namespace quorvel {

IncreasedContrast::IncreasedContrast(QDBusConnection bus, QObject *parent)
    : QObject(parent)
{
    auto *setting = new PortalSetting(std::move(bus), QString::fromUtf16(interfaceNamespace),
                                      QString::fromUtf16(highContrastKey), this);
    // An answer that is not a boolean counts as off, even after an earlier one that was on.
    connect(setting, &PortalSetting::answered, this,
            [this](const QVariant &value) { apply(highContrastFromValue(value).value_or(false)); });
}

IncreasedContrast &IncreasedContrast::shared()
{
    static IncreasedContrast *instance = new IncreasedContrast(QDBusConnection::sessionBus(), qApp);
    return *instance;
}

IncreasedContrast *IncreasedContrast::create(QQmlEngine *, QJSEngine *)
{
    IncreasedContrast *instance = &shared();
    // Otherwise the QML engine could claim and delete the object that shared() goes on returning.
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

std::optional<bool> IncreasedContrast::highContrastFromValue(const QVariant &value)
{
    const QVariant inner = PortalSetting::unwrapped(value);
    // The type is checked because toBool would also convert numbers and texts, such as 1 or
    // "true".
    if (inner.metaType() != QMetaType::fromType<bool>())
        return std::nullopt;
    return inner.toBool();
}

void IncreasedContrast::apply(bool increased)
{
    const bool changed = increased != m_increased;
    // Stored before the signals, so handlers read the new value.
    m_increased = increased;
    if (changed)
        Q_EMIT increasedContrastChanged();
    Q_EMIT answered();
}

} // namespace quorvel
