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
    Q_PROPERTY(double alertLeadSeconds READ alertLeadSeconds WRITE setAlertLeadSeconds NOTIFY alertLeadSecondsChanged)
    Q_PROPERTY(bool showNextMeetingInMenuBar READ showNextMeetingInMenuBar WRITE setShowNextMeetingInMenuBar NOTIFY
                   showNextMeetingInMenuBarChanged)
    Q_PROPERTY(bool stopWhenCallEnds READ stopWhenCallEnds WRITE setStopWhenCallEnds NOTIFY stopWhenCallEndsChanged)
    Q_PROPERTY(bool companionOpensAutomatically READ companionOpensAutomatically WRITE
                   setCompanionOpensAutomatically NOTIFY companionOpensAutomaticallyChanged)

public:
    static constexpr double defaultMaxRecordingSeconds = 14400;
    static constexpr double defaultAlertLeadSeconds = 300;

    explicit NotetakerSettingsStore(Preferences &preferences, QObject *parent = nullptr);

    // Over the standard preferences, created on first use.
    static NotetakerSettingsStore &shared();

    // How long before a calendar meeting its heads-up card shows.
    double alertLeadSeconds() const { return m_alertLeadSeconds; }
    void setAlertLeadSeconds(double seconds);
    bool showNextMeetingInMenuBar() const { return m_showNextMeetingInMenuBar; }
    void setShowNextMeetingInMenuBar(bool show);
    // 0 or less: no limit.
    double maxRecordingSeconds() const { return m_maxRecordingSeconds; }
    void setMaxRecordingSeconds(double seconds);
    // Stop and save a recording once the call app lets go of the microphone, without asking.
    bool stopWhenCallEnds() const { return m_stopWhenCallEnds; }
    void setStopWhenCallEnds(bool stop);
    bool companionOpensAutomatically() const { return m_companionOpensAutomatically; }
    void setCompanionOpensAutomatically(bool opens);

    // Whole seconds and " sec" below a minute, else whole minutes and " min".
    static QString leadLabel(double seconds);
    // "Off" for 0 or less, "1 hour" for one whole hour, else the whole hours and " hours".
    static QString limitLabel(double seconds);

Q_SIGNALS:
    void alertLeadSecondsChanged();
    void showNextMeetingInMenuBarChanged();
    void maxRecordingSecondsChanged();
    void stopWhenCallEndsChanged();
    void companionOpensAutomaticallyChanged();

private:
    Preferences &m_preferences;
    double m_alertLeadSeconds = defaultAlertLeadSeconds;
    bool m_showNextMeetingInMenuBar = true;
    double m_maxRecordingSeconds = defaultMaxRecordingSeconds;
    bool m_stopWhenCallEnds = false;
    bool m_companionOpensAutomatically = true;
};

} // namespace quorvel
