#pragma once

#include "meetings/CalendarConnection.h"
#include "notes/JournalEntry.h"
#include "planning/ActivityHeatMap.h"
#include "planning/CaptureStats.h"
#include "support/Clock.h"
#include "support/LatestLoad.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimeZone>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class ActivityStatsGateway;
class CalendarGateway;
class NoteRowGateway;
class NotificationCenter;
class SupabaseService;
class UuidSource;

// The home dashboard's model. A refresh loads five things at once, each on its own: the year's activity,
// the capture statistics, the five newest notes, the task list and the meetings of the coming days.
// While a recent note is processing it is re-read every 3 s (once a minute while all are stalled), and the
// capture statistics are reloaded once the last one finishes. Overlapping refreshes never let an older load overwrite a newer one, and replies
// for an account that is no longer signed in are dropped. The model may be released while its loads are out:
// each load re-checks it after every wait. Lives on the user-interface thread.
class DashboardViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dashboard makes its model.")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
    Q_PROPERTY(int totalActivityScore READ totalActivityScore NOTIFY activityWindowChanged)
    Q_PROPERTY(int activeDayCount READ activeDayCount NOTIFY activityWindowChanged)

public:
    static constexpr int recentEntryLimit = 5;
    static constexpr Clock::Duration pollInterval{3000};
    // While every note in progress is past the stall bound.
    static constexpr Clock::Duration stalledPollInterval{60000};

    // One day of coming meetings, earliest first; the day's start is its identity.
    struct UpcomingDay
    {
        QDateTime date;
        QList<CalendarMeetingPreview> meetings;

        friend bool operator==(const UpcomingDay &, const UpcomingDay &) = default;
    };

    struct Collaborators
    {
        SupabaseService &service;
        // None: made over the service.
        ActivityStatsGateway *activity = nullptr;
        CalendarGateway *calendar = nullptr;
        // Loads the shared task list when it is due; none: the shared task store's load.
        std::function<QCoro::Task<>()> reloadTasks = nullptr;
        NotificationCenter *notifications = nullptr;
        Clock *clock = nullptr;
        UuidSource *uuids = nullptr;
        // The user's calendar; none: the system's zone, read once per refresh.
        std::optional<QTimeZone> zone = std::nullopt;
    };

    explicit DashboardViewModel(Collaborators collaborators, QObject *parent = nullptr);
    ~DashboardViewModel() override;

    using ActivityWindow = QMap<QDateTime, DailyActivityData>;
    const ActivityWindow &activityWindow() const { return m_activityWindow; }
    const std::optional<CaptureStats> &captureStats() const { return m_captureStats; }
    const QList<JournalEntry> &recentEntries() const { return m_recentEntries; }
    const QList<UpcomingDay> &upcomingDays() const { return m_upcomingDays; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    bool isPolling() const { return (m_pollTimer && m_pollTimer->isActive()) || m_pollRunning; }

    QCoro::Task<> refresh();
    Q_INVOKABLE void requestRefresh();

    // The zone of the latest refresh, in force when it started: the page writes everything it shows in
    // it, and the loads cut their days in it.
    const QTimeZone &zone() const { return m_loadZone; }

    // Weeks of seven days, Monday first, from the week of 1 January to the week of 31 December.
    QList<QList<DailyActivityData>> yearGrid() const;
    int totalActivityScore() const;
    int activeDayCount() const;

    // The grid of the year `now` falls in: days of the neighbouring years score −1, days without a row 0.
    static QList<QList<DailyActivityData>> yearGrid(const ActivityWindow &activity, const QDateTime &now,
                                                    const QTimeZone &zone, UuidSource &uuids);
    // Meetings whose start reads as an internet date (with or without fractions) by day, each day's
    // meetings by start; the days in date order. Others are dropped.
    static QList<UpcomingDay> groupMeetingsByDay(const QList<CalendarMeetingPreview> &meetings, const QTimeZone &zone);

Q_SIGNALS:
    void activityWindowChanged();
    void captureStatsChanged();
    void recentEntriesChanged();
    void upcomingDaysChanged();
    // A refresh started in another zone than the one before.
    void zoneChanged();
    void isLoadingChanged();
    void errorMessageChanged();

private:
    QTimeZone zoneInForce() const;
    void adoptZone(const QTimeZone &zone);
    bool isLatest(quint64 generation) const { return m_refreshes.isLatest(generation); }
    QCoro::Task<> loadActivity(quint64 generation);
    QCoro::Task<> loadCaptureStats(quint64 generation);
    QCoro::Task<> loadRecentEntries(int limit, quint64 generation);
    QCoro::Task<> reloadTasks();
    QCoro::Task<> loadUpcomingMeetings(quint64 generation);
    void setIsLoading(bool loading);
    void setErrorMessage(std::optional<QString> message);
    void setRecentEntries(QList<JournalEntry> entries);

    bool hasInProgressEntries() const;
    void updatePolling();
    void schedulePollTick();
    QCoro::Task<> pollTick(quint64 pollGeneration);
    QCoro::Task<> pollRefresh();

    SupabaseService &m_service;
    // Shared with every load in flight: a load keeps its gateway alive after this model is gone, so an
    // answer that comes late resumes in a live gateway and then finds the model gone.
    std::shared_ptr<ActivityStatsGateway> m_activity;
    std::shared_ptr<CalendarGateway> m_calendar;
    std::shared_ptr<NoteRowGateway> m_rows;
    std::function<QCoro::Task<>()> m_reloadTasks;
    Clock &m_clock;
    UuidSource &m_uuids;
    std::optional<QTimeZone> m_zone;
    QTimeZone m_loadZone;

    ActivityWindow m_activityWindow;
    std::optional<CaptureStats> m_captureStats;
    QList<JournalEntry> m_recentEntries;
    QList<UpcomingDay> m_upcomingDays;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    LatestLoad m_refreshes;

    std::unique_ptr<ClockTimer> m_pollTimer;
    bool m_pollRunning = false;
    quint64 m_pollGeneration = 0;
};

} // namespace quorvel
