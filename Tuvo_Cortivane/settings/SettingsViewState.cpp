#include "SettingsViewState.h"

#include "preferences/Preferences.h"
#include "preferences/SettingsPreferences.h"

namespace quorvel {

SettingsViewState::SettingsViewState(QObject *parent)
    : SettingsViewState(SettingsPreferences::standard(), parent)
{
}

SettingsViewState::SettingsViewState(Preferences &preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
{
}

QString SettingsViewState::storedCategory() const
{
    return m_preferences.stringValue(QString::fromUtf16(categoryKey)).value_or(QString::fromUtf16(defaultCategory));
}

void SettingsViewState::setStoredCategory(const QString &category)
{
    if (category == storedCategory())
        return;
    m_preferences.setValue(QString::fromUtf16(categoryKey), category);
    Q_EMIT storedCategoryChanged();
}

} // namespace quorvel
