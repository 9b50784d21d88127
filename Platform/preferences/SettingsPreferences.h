#pragma once

#include "Preferences.h"

#include <QtCore/QSettings>

#include <memory>
#include <optional>

namespace quorvel {

// Preferences in an INI file under $XDG_CONFIG_HOME/Quorvel. "standard" is the app's own store;
// "group" is the suite shared with the app's helpers. A file that is not one this store could have
// written (binary junk, lines that are no setting) is moved aside as "<name>.damaged" and logged before
// anything is read, so the next write does not destroy it; the store then starts empty.
class SettingsPreferences final : public Preferences
{
public:
    explicit SettingsPreferences(const QString &filePath);

    static QString filePathForStore(const QString &storeName);
    static SettingsPreferences &standard();
    static SettingsPreferences &appGroup();

    QVariant value(const QString &key) const override;
    void setValue(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;
    bool contains(const QString &key) const override;
    void flush() override;

    QString filePath() const { return m_settings->fileName(); }
    // Whether the file was found damaged when the store opened (everything then reads as its default), and
    // where it was moved (none when it could not be moved).
    bool foundDamaged() const { return m_foundDamaged; }
    const std::optional<QString> &damagedFileSetAside() const { return m_damagedFileSetAside; }

private:
    std::unique_ptr<QSettings> m_settings;
    bool m_foundDamaged = false;
    std::optional<QString> m_damagedFileSetAside;
};

} // namespace quorvel
