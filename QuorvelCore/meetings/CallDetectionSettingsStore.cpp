/*
 * Holds the call-detection settings in memory and mirrors them to the preferences. The constructor
 * loads them; after that each setter updates the member, writes the preference and then signals,
 * so a slot that reads back sees the new value.
 */
#include "meetings/CallDetectionSettingsStore.h"

#include "preferences/Preferences.h"

#include <utility>

namespace quorvel {

namespace {
const QString kCallDetectionEnabledKey = QStringLiteral("callDetectionEnabled");
const QString kCallDetectionBrowsersKey = QStringLiteral("callDetectionBrowsersEnabled");
const QString kCallDetectionDisabledAppsKey = QStringLiteral("callDetectionDisabledApps");
} // namespace

CallDetectionSettingsStore::CallDetectionSettingsStore(Preferences &preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
{
    // The contains check keeps the struct's default of true for a key not yet stored. A key that
    // is present but gives no bool counts as false.
    if (m_preferences.contains(kCallDetectionEnabledKey))
        m_settings.enabled = m_preferences.boolValue(kCallDetectionEnabledKey).value_or(false);
    if (m_preferences.contains(kCallDetectionBrowsersKey))
        m_settings.browsersEnabled = m_preferences.boolValue(kCallDetectionBrowsersKey).value_or(false);
    // Anything but a list of texts reads as no app turned off.
    for (const auto &key : m_preferences.stringListValue(kCallDetectionDisabledAppsKey).value_or(QStringList{}))
        m_settings.disabledAppKeys.insert(key);
}

void CallDetectionSettingsStore::setEnabled(bool enabled)
{
    m_settings.enabled = enabled;
    m_preferences.setBool(kCallDetectionEnabledKey, enabled);
    Q_EMIT enabledChanged();
}

void CallDetectionSettingsStore::setBrowsersEnabled(bool enabled)
{
    m_settings.browsersEnabled = enabled;
    m_preferences.setBool(kCallDetectionBrowsersKey, enabled);
    Q_EMIT browsersEnabledChanged();
}

void CallDetectionSettingsStore::setDisabledAppKeys(std::set<QString> keys)
{
    m_settings.disabledAppKeys = std::move(keys);
    // The list is built from the member, so the assignment above has to come first.
    m_preferences.setStringList(kCallDetectionDisabledAppsKey, disabledAppKeyList());
    Q_EMIT disabledAppKeysChanged();
}

QStringList CallDetectionSettingsStore::disabledAppKeyList() const
{
    // std::set keeps the keys in ascending order.
    return QStringList(m_settings.disabledAppKeys.begin(), m_settings.disabledAppKeys.end());
}

void CallDetectionSettingsStore::disableApp(const QString &appKey)
{
    // Edits a copy and hands it to the setter, which does the storing, writing and signalling.
    // Adding a key already in the set changes nothing but still writes and signals.
    auto keys = m_settings.disabledAppKeys;
    keys.insert(appKey);
    setDisabledAppKeys(std::move(keys));
}

} // namespace quorvel
