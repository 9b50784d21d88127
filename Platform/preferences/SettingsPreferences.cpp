#include "SettingsPreferences.h"

#include <QtCore/QStandardPaths>

namespace quorvel {

namespace {

// QSettings reads "/" as a group separator and "\" as an escape; keep every key one flat entry.
QString flatKey(const QString &key)
{
    QString flat = key;
    flat.replace(QLatin1Char('\\'), QStringLiteral("%5C"));
    flat.replace(QLatin1Char('/'), QStringLiteral("%2F"));
    return flat;
}

} // namespace

SettingsPreferences::SettingsPreferences(const QString &filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

QString SettingsPreferences::filePathForStore(const QString &storeName)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Quorvel/")
        + storeName + QStringLiteral(".conf");
}

SettingsPreferences &SettingsPreferences::standard()
{
    static SettingsPreferences preferences(filePathForStore(QStringLiteral("preferences")));
    return preferences;
}

SettingsPreferences &SettingsPreferences::appGroup()
{
    static SettingsPreferences preferences(filePathForStore(QStringLiteral("group")));
    return preferences;
}

QVariant SettingsPreferences::value(const QString &key) const
{
    return m_settings->value(flatKey(key));
}

void SettingsPreferences::setValue(const QString &key, const QVariant &value)
{
    m_settings->setValue(flatKey(key), value);
    announce(key);
}

void SettingsPreferences::remove(const QString &key)
{
    m_settings->remove(flatKey(key));
    announce(key);
}

bool SettingsPreferences::contains(const QString &key) const
{
    return m_settings->contains(flatKey(key));
}

void SettingsPreferences::flush()
{
    m_settings->sync();
}

} // namespace quorvel
