#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

namespace quorvel {

class Preferences;

// The meeting-recording settings the capture side reads, each backed by one preference key. Values are
// read once at creation and written through on every assignment; outside changes are not observed.
class NotetakerSettingsStore final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double maxRecordingSeconds READ maxRecordingSeconds WRITE setMaxRecordingSeconds NOTIFY
                   maxRecordingSecondsChanged)
    Q_PROPERTY(bool companionOpensAutomatically READ companionOpensAutomatically WRITE
                   setCompanionOpensAutomatically NOTIFY companionOpensAutomaticallyChanged)

public:
    static constexpr double defaultMaxRecordingSeconds = 14400;

    explicit NotetakerSettingsStore(Preferences &preferences, QObject *parent = nullptr);

    // Over the standard preferences, created on first use.
    static NotetakerSettingsStore &shared();

    // 0 or less: no limit.
    double maxRecordingSeconds() const { return m_maxRecordingSeconds; }
    void setMaxRecordingSeconds(double seconds);
    bool companionOpensAutomatically() const { return m_companionOpensAutomatically; }
    void setCompanionOpensAutomatically(bool opens);

    // "Off" for 0 or less, "1 hour" for one whole hour, else the whole hours and " hours".
    static QString limitLabel(double seconds);

Q_SIGNALS:
    void maxRecordingSecondsChanged();
    void companionOpensAutomaticallyChanged();

private:
    Preferences &m_preferences;
    double m_maxRecordingSeconds = defaultMaxRecordingSeconds;
    bool m_companionOpensAutomatically = true;
};

} // namespace quorvel
