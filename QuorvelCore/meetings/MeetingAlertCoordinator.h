#pragma once

#include "meetings/CalendarConnection.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class ClockTimer;
class NotetakerSettingsStore;
class UpcomingMeetingService;

// The floating heads-up card's window; the meetings views provide it.
class MeetingAlertPanel
{
public:
    virtual ~MeetingAlertPanel() = default;
    virtual void show() = 0;
    virtual void hide() = 0;
};

// Decides when the heads-up card of an upcoming calendar meeting is up: shortly before a meeting with a
// join link starts, until the user dismisses it, it has run for two minutes or it leaves the list.
class MeetingAlertCoordinator final : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 tickSeconds = 15;
    // A sent notetaker closes the card this long after the service reports it.
    static constexpr std::chrono::milliseconds sentCloseDelay{1500};
    static constexpr auto demoSwitch = u"--demo-meeting-alert";

    MeetingAlertCoordinator(UpcomingMeetingService &service, NotetakerSettingsStore &settings, Clock &clock,
                            QStringList arguments, QObject *parent = nullptr);
    ~MeetingAlertCoordinator() override;

    // Built by the app over the shared upcoming-meeting service.
    static MeetingAlertCoordinator &shared();

    // The card's window, made on first use by the factory the app installs (none: nothing shows). An alert
    // that came up before the factory (the demonstration at launch) shows once it is installed.
    void setPanelFactory(std::function<std::unique_ptr<MeetingAlertPanel>(MeetingAlertCoordinator &)> factory);
    MeetingAlertPanel *panel();

    // Once: the demonstration card, or the subscriptions, the 15 s tick and a first evaluation.
    void start();
    bool hasStarted() const { return m_hasStarted; }
    void evaluate();
    void dismiss();
    // Sends the notetaker to the active meeting; 1.5 s after it is sent the card closes, if that meeting
    // is still the one up. Nothing when no alert is up.
    void sendNotetaker();

    const std::optional<CalendarMeetingPreview> &activeMeeting() const { return m_activeMeeting; }
    const QDateTime &now() const { return m_now; }
    bool isAlertable(const CalendarMeetingPreview &meeting) const;

Q_SIGNALS:
    void activeMeetingChanged();
    void nowChanged();

private:
    bool startDemoIfRequested();
    static QCoro::Task<> sendingNotetaker(QPointer<MeetingAlertCoordinator> self, CalendarMeetingPreview meeting);
    void setActiveMeeting(std::optional<CalendarMeetingPreview> meeting);
    void showPanel();
    void hidePanel();

    UpcomingMeetingService &m_service;
    NotetakerSettingsStore &m_settings;
    Clock &m_clock;
    QStringList m_arguments;
    std::optional<CalendarMeetingPreview> m_activeMeeting;
    QDateTime m_now;
    std::function<std::unique_ptr<MeetingAlertPanel>(MeetingAlertCoordinator &)> m_panelFactory;
    std::unique_ptr<MeetingAlertPanel> m_panel;
    QSet<QString> m_dismissedIDs;
    std::unique_ptr<ClockTimer> m_ticker;
    bool m_hasStarted = false;
};

} // namespace quorvel
