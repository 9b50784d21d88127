#pragma once

#include "Preferences.h"

#include <QtCore/QSettings>

#include <memory>

namespace quorvel {

// Preferences in an INI file under $XDG_CONFIG_HOME/Quorvel. "standard" is the app's own store;
// "group" is the suite shared with the app's helpers.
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

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace quorvel
