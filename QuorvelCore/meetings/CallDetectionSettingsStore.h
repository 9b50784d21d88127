#pragma once

#include "meetings/CallDetectionSettings.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

namespace quorvel {

class Preferences;

// The call-detection settings, each field backed by one preference key: read once at creation and
// written through on every change.
class CallDetectionSettingsStore final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool browsersEnabled READ browsersEnabled WRITE setBrowsersEnabled NOTIFY browsersEnabledChanged)
    Q_PROPERTY(QStringList disabledAppKeys READ disabledAppKeyList NOTIFY disabledAppKeysChanged)

public:
    explicit CallDetectionSettingsStore(Preferences &preferences, QObject *parent = nullptr);

    bool enabled() const { return m_settings.enabled; }
    void setEnabled(bool enabled);
    bool browsersEnabled() const { return m_settings.browsersEnabled; }
    void setBrowsersEnabled(bool enabled);
    const std::set<QString> &disabledAppKeys() const { return m_settings.disabledAppKeys; }
    void setDisabledAppKeys(std::set<QString> keys);
    // Sorted ascending, as stored.
    QStringList disabledAppKeyList() const;
    // Stops asking about one app.
    Q_INVOKABLE void disableApp(const QString &appKey);

    const CallDetectionSettings &settings() const { return m_settings; }

Q_SIGNALS:
    void enabledChanged();
    void browsersEnabledChanged();
    void disabledAppKeysChanged();

private:
    Preferences &m_preferences;
    CallDetectionSettings m_settings;
};

} // namespace quorvel
