#pragma once

#include "meetings/CalendarConnection.h"
#include "support/AsyncSettle.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimeZone>
#include <QtCore/QUrl>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class ClockTimer;
class NotetakerSettingsStore;
class NotificationCenter;

// The signed-in user's calendar meetings from now to the end of tomorrow, the one about to start, the
// menu-bar label of the next one, and the notetaker requests made per meeting. UI thread only.
class UpcomingMeetingService final : public QObject
{
    Q_OBJECT

public:
    struct LoadState
    {
        enum class Kind { failed, idle, loading, loaded };
        Kind kind = Kind::idle;
        QString message; // only for failed
        friend bool operator==(const LoadState &, const LoadState &) = default;
    };
    struct DispatchState
    {
        enum class Kind { failed, idle, dispatching, sent };
        Kind kind = Kind::idle;
        QString message;
        friend bool operator==(const DispatchState &, const DispatchState &) = default;
    };
    enum class CalendarIssue { reconnectRequired, unavailable };
    struct ReconnectParked
    {
        std::optional<QString> connectionStamp;
        QDateTime at;
    };

    static constexpr auto loadFailureMessage = u"Couldn't check your calendar just now.";
    static constexpr qint64 reconnectPauseSeconds = 1800;
    static constexpr qint64 activePollSeconds = 60;
    static constexpr qint64 inactivePollSeconds = 300;
    static constexpr qint64 tickSeconds = 30;

    struct Backend
    {
        std::function<bool()> isAuthenticated;
        std::function<QCoro::Task<CalendarConnectionStatus>()> fetchConnectionStatus;
        std::function<QCoro::Task<QList<CalendarMeetingPreview>>(QDateTime, QDateTime)> fetchEvents;
        // Sends the meeting bot to the link with the title; the reply is not used.
        std::function<QCoro::Task<>(QString, QString)> createRecallBot;
        // Opens a meeting link; only ever given http(s) addresses.
        std::function<void(const QUrl &)> openUrl;
        // Who is signed in (none while nobody is); without it every signed-in state counts as one account.
        std::function<std::optional<QString>()> account;
    };

    UpcomingMeetingService(Backend backend, NotetakerSettingsStore &settings, Clock &clock,
                           NotificationCenter &notifications, QTimeZone zone = QTimeZone::systemTimeZone(),
                           QObject *parent = nullptr);
    ~UpcomingMeetingService() override;

    // Built by the app over its shared gateway and link opener.
    static UpcomingMeetingService &shared();

    // Polls, ticks and follows the sign-in state from now on; runs once.
    void start();
    // The sign-in state or the signed-in account changed (the app forwards the gateway's signals).
    void authenticationChanged();
    // The app became active (poll every minute and refresh) or inactive (every five minutes).
    void applicationBecameActive();
    void applicationResignedActive();

    QCoro::Task<> refresh();
    // One backend request per meeting at a time: asked again while it is dispatching, it waits for the
    // running request and sends nothing of its own.
    QCoro::Task<> sendNotetaker(CalendarMeetingPreview meeting);
    void openMeetingLink(const CalendarMeetingPreview &meeting) const;

    // Published state.
    const std::optional<CalendarConnectionStatus> &connectionStatus() const { return m_connectionStatus; }
    const QList<CalendarMeetingPreview> &upcomingMeetings() const { return m_upcomingMeetings; }
    const LoadState &loadState() const { return m_loadState; }
    const std::optional<CalendarMeetingPreview> &imminent() const { return m_imminent; }
    const std::optional<CalendarMeetingPreview> &nextMeeting() const { return m_nextMeeting; }
    DispatchState dispatchState(const QString &meetingId) const { return m_dispatchStates.value(meetingId); }
    const std::optional<CalendarIssue> &calendarIssue() const { return m_calendarIssue; }
    const std::optional<QString> &menuBarLabel() const { return m_menuBarLabel; }
    const std::optional<ReconnectParked> &reconnectParked() const { return m_reconnectParked; }
    // The menu-bar window clears the pause before it starts an authorisation.
    void clearReconnectParked() { m_reconnectParked.reset(); }

    QList<CalendarMeetingPreview> todaysMeetings() const;
    QList<CalendarMeetingPreview> tomorrowsMeetings() const;
    std::optional<QDateTime> startDate(const CalendarMeetingPreview &meeting) const;
    QString timingLabel(const CalendarMeetingPreview &meeting, const QDateTime &now) const;
    const QTimeZone &zone() const { return m_zone; }
    // Which calendar day a moment falls on, in the service's zone.
    QDate dayOf(const QDateTime &moment) const { return moment.toTimeZone(m_zone).date(); }

    static CalendarIssue issueForEventsError(std::exception_ptr error);
    static QString dispatchFailureMessage(std::exception_ptr error);
    static QString truncatedTitle(const QString &title);
    static QString menuBarRelativeLabel(qint64 secondsToStart);

    // Recomputes imminent, the next meeting and the menu-bar label at the clock's now.
    void updateDerivedState();

Q_SIGNALS:
    // Any published value changed.
    void changed();
    void upcomingMeetingsChanged();
    void menuBarLabelChanged();

private:
    QCoro::Task<> performRefresh();
    QCoro::Task<> dispatchNotetaker(CalendarMeetingPreview meeting);
    bool signedIn() const;
    std::optional<QString> currentAccount() const;
    // Drops what was shown for the previous sign-in state.
    void clearAccountState(bool loadPending);
    QList<CalendarMeetingPreview> meetingsOn(const QDate &day) const;
    void schedulePoll(qint64 seconds);
    void setUpcomingMeetings(QList<CalendarMeetingPreview> meetings);
    void setDispatchState(const QString &id, DispatchState state);
    void logFailure(const QString &word, std::exception_ptr error) const;

    Backend m_backend;
    NotetakerSettingsStore &m_settings;
    Clock &m_clock;
    NotificationCenter &m_notifications;
    QTimeZone m_zone;

    std::optional<CalendarConnectionStatus> m_connectionStatus;
    QList<CalendarMeetingPreview> m_upcomingMeetings;
    LoadState m_loadState;
    std::optional<CalendarMeetingPreview> m_imminent;
    std::optional<CalendarMeetingPreview> m_nextMeeting;
    QHash<QString, DispatchState> m_dispatchStates;
    // The notetaker request running per meeting id: a second request for it waits instead of sending.
    QHash<QString, std::shared_ptr<Settlement<bool>>> m_dispatchesInFlight;
    std::optional<CalendarIssue> m_calendarIssue;
    std::optional<QString> m_menuBarLabel;
    std::unique_ptr<ClockTimer> m_pollTimer;
    std::unique_ptr<ClockTimer> m_imminentTicker;
    bool m_hasStarted = false;
    bool m_wasAuthenticated = false;
    std::optional<QString> m_account;
    // The account whose notetaker requests m_dispatchStates holds.
    std::optional<QString> m_dispatchAccount;
    // Grows at every sign-in change; a reply to a load begun before it is not shown.
    quint64 m_generation = 0;
    // Refreshes made while one runs wait for it instead of starting their own.
    std::shared_ptr<Settlement<bool>> m_inFlight;
    quint64 m_inFlightGeneration = 0;
    quint64 m_finishedGeneration = 0;
    std::optional<ReconnectParked> m_reconnectParked;
};

} // namespace quorvel
