#include "SettingsPreferences.h"

#include "support/DamagedFile.h"
#include "support/Logger.h"

#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringDecoder>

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

// What QSettings writes: UTF-8 text of sections, comments and "key=value" lines, every control character
// but the line ends escaped.
bool isSettingsText(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return false;
    for (const QChar c : text)
        if (c.unicode() < 0x20 && c != u'\n' && c != u'\r' && c != u'\t')
            return false;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#') || trimmed.contains(u'=')
            || (trimmed.startsWith(u'[') && trimmed.endsWith(u']')))
            continue;
        return false;
    }
    return true;
}

bool isDamagedSettingsFile(const QString &filePath)
{
    QFile file(filePath);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    if (!isSettingsText(file.readAll()))
        return true;
    file.close();
    return QSettings(filePath, QSettings::IniFormat).status() == QSettings::FormatError;
}

} // namespace

SettingsPreferences::SettingsPreferences(const QString &filePath)
{
    if (isDamagedSettingsFile(filePath)) {
        m_foundDamaged = true;
        m_damagedFileSetAside = setDamagedFileAside(filePath);
        Logger(QStringLiteral("Preferences"))
            .warning(u"⚠️", m_damagedFileSetAside ? QStringLiteral("The preferences file was damaged; it was moved to ") + *m_damagedFileSetAside
                                                  : QStringLiteral("The preferences file was damaged and could not be moved aside: ") + filePath);
    }
    m_settings = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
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
