/*
 * Loads the dashboard's parts side by side and keeps re-reading recent notes while some are still
 * being processed. refresh() takes a new generation, and the parts this model stores are written
 * only while that generation is the latest. Polling is decided once the parts are back and runs as
 * a chain of single-shot ticks with a generation of its own. The loads hold a QPointer to the
 * model, since it may be destroyed while they wait. One zone is adopted per load, so the grid and
 * the meetings agree on where a day begins.
 */
#include "DashboardViewModel.h"

#include "gateway/SupabaseService.h"
#include "meetings/CalendarGateway.h"
#include "notes/InProgressRereads.h"
#include "notes/NoteDisplay.h"
#include "notes/NoteRowGateway.h"
#include "notes/ProcessingStall.h"
#include "planning/ActivityStatsGateway.h"
#include "support/DateCoding.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"
#include "support/NotificationCenter.h"
#include "support/QuorvelError.h"
#include "support/UuidSource.h"
#include "tasks/TaskStore.h"

#include <QtCore/QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString dashboardTag = u"DashboardVM"_s;

void logDashboard(const QString &message)
{
    Logger(dashboardTag).warning(u"", message);
}

} // namespace

// Collaborators left out get defaults: gateways built on the service, the service's clock, the
// shared task store and the system's UUID source. A gateway passed in must outlive the model and
// any load still waiting on it. m_loadZone is set through zoneInForce(), which reads m_zone, so
// m_zone has to be declared before it in the class.
DashboardViewModel::DashboardViewModel(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_service(collaborators.service)
    // A gateway given by the caller is the caller's to keep; the model only points at it.
    , m_activity(collaborators.activity
                     ? std::shared_ptr<ActivityStatsGateway>(std::shared_ptr<ActivityStatsGateway>(), collaborators.activity)
                     : std::make_shared<ActivityStatsGateway>(collaborators.service, collaborators.uuids))
    // The dashboard only reads events; it never starts the calendar's browser sign-in.
    , m_calendar(collaborators.calendar
                     ? std::shared_ptr<CalendarGateway>(std::shared_ptr<CalendarGateway>(), collaborators.calendar)
                     : std::make_shared<CalendarGateway>(collaborators.service, [](const QUrl &) {}))
    , m_rows(std::make_shared<NoteRowGateway>(collaborators.service, collaborators.uuids))
    , m_reloadTasks(collaborators.reloadTasks ? std::move(collaborators.reloadTasks)
                                              : [] { return TaskStore::shared().load(false); })
    , m_clock(collaborators.clock ? *collaborators.clock : collaborators.service.clock())
    , m_uuids(collaborators.uuids ? *collaborators.uuids : UuidSource::system())
    , m_zone(std::move(collaborators.zone))
    , m_loadZone(zoneInForce())
{
    NotificationCenter &notifications =
        collaborators.notifications ? *collaborators.notifications : NotificationCenter::shared();
    // The notification leads to a complete refresh, not just a re-read of the notes.
    notifications.addObserver(u"JournalEntriesRefreshed"_s, this, [this](const Notification &) { requestRefresh(); });
}

DashboardViewModel::~DashboardViewModel() = default;

QTimeZone DashboardViewModel::zoneInForce() const
{
    // Without a fixed zone the system's is asked on each call, so a change of the machine's zone
    // is picked up by the next refresh.
    return m_zone.value_or(QTimeZone::systemTimeZone());
}

void DashboardViewModel::adoptZone(const QTimeZone &zone)
{
    if (zone == m_loadZone)
        return;
    m_loadZone = zone;
    // The meetings on show are grouped again at once, so no day reads in the zone before.
    QList<CalendarMeetingPreview> shown;
    for (const UpcomingDay &day : std::as_const(m_upcomingDays))
        shown.append(day.meetings);
    // Grouping parses each start again, so a flat list is enough. A meeting at 23:30 UTC on Monday
    // moves to Tuesday when the zone goes from UTC to UTC+1.
    m_upcomingDays = groupMeetingsByDay(shown, m_loadZone);
    Q_EMIT zoneChanged();
    Q_EMIT upcomingDaysChanged();
}

void DashboardViewModel::setIsLoading(bool loading)
{
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void DashboardViewModel::setErrorMessage(std::optional<QString> message)
{
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}

void DashboardViewModel::setRecentEntries(QList<JournalEntry> entries)
{
    m_recentEntries = std::move(entries);
    Q_EMIT recentEntriesChanged();
}

void DashboardViewModel::requestRefresh()
{
    fireAndForget(refresh(), dashboardTag);
}

QCoro::Task<> DashboardViewModel::refresh()
{
    QPointer<DashboardViewModel> self(this);
    // Each refresh writes only while it is the latest, so an older one finishing late changes nothing.
    const quint64 generation = m_refreshes.begin();
    // One zone for the whole load and for everything shown from it.
    adoptZone(zoneInForce());
    setIsLoading(true);
    setErrorMessage(std::nullopt);
    // Started together; each writes its own part when it comes back.
    QCoro::Task<> activity = loadActivity(generation);
    QCoro::Task<> stats = loadCaptureStats(generation);
    QCoro::Task<> recent = loadRecentEntries(recentEntryLimit, generation);
    QCoro::Task<> tasks = reloadTasks();
    QCoro::Task<> meetings = loadUpcomingMeetings(generation);
    // The tasks are already running when they are awaited here, so the order of these lines does
    // not put one load behind another. It only makes the refresh wait for all of them.
    co_await std::move(activity);
    co_await std::move(stats);
    co_await std::move(recent);
    co_await std::move(tasks);
    co_await std::move(meetings);
    // A refresh that has been overtaken leaves the polling and the loading flag to the newer one;
    // clearing the flag here could end the newer load's display early.
    if (!self || !isLatest(generation))
        co_return;
    updatePolling();
    setIsLoading(false);
}

QCoro::Task<> DashboardViewModel::loadActivity(quint64 generation)
{
    QPointer<DashboardViewModel> self(this);
    const int year = m_clock.now().toTimeZone(zone()).date().year();
    // The local copy keeps a gateway the model made itself alive through the wait, even if the
    // model is destroyed meanwhile.
    const std::shared_ptr<ActivityStatsGateway> gateway = m_activity;
    try {
        ActivityWindow loaded = co_await gateway->fetchCompositeActivityStats(year);
        if (self && isLatest(generation)) {
            m_activityWindow = std::move(loaded);
            Q_EMIT activityWindowChanged();
        }
    } catch (...) {
        // A failed fetch leaves the activity on show as it was. The logging function belongs to no
        // object, so it can be called here even when the model is gone.
        logDashboard(u"activity fetch failed: "_s + describeError(std::current_exception()));
    }
}

QCoro::Task<> DashboardViewModel::loadCaptureStats(quint64 generation)
{
    QPointer<DashboardViewModel> self(this);
    const std::shared_ptr<ActivityStatsGateway> gateway = m_activity;
    try {
        std::optional<CaptureStats> loaded = co_await gateway->fetchCaptureStats();
        if (self && isLatest(generation)) {
            m_captureStats = std::move(loaded);
            Q_EMIT captureStatsChanged();
        }
    } catch (...) {
        logDashboard(u"capture stats fetch failed: "_s + describeError(std::current_exception()));
    }
}

QCoro::Task<> DashboardViewModel::loadRecentEntries(int limit, quint64 generation)
{
    const std::optional<QUuid> user = m_service.currentUserId();
    if (!user)
        co_return;
    QPointer<DashboardViewModel> self(this);
    const std::shared_ptr<NoteRowGateway> rows = m_rows;
    try {
        QList<JournalEntry> loaded = co_await rows->fetchRecentEntries(limit);
        // The user is compared with the one from before the wait: after a change of account the
        // notes fetched for the earlier user must not appear.
        if (self && isLatest(generation) && m_service.currentUserId() == user)
            setRecentEntries(std::move(loaded));
    } catch (...) {
        logDashboard(u"recent entries fetch failed: "_s + describeError(std::current_exception()));
    }
}

QCoro::Task<> DashboardViewModel::reloadTasks()
{
    co_await m_reloadTasks();
}

QCoro::Task<> DashboardViewModel::loadUpcomingMeetings(quint64 generation)
{
    const std::optional<QUuid> user = m_service.currentUserId();
    if (!user)
        co_return;
    QPointer<DashboardViewModel> self(this);
    const QTimeZone calendarZone = zone();
    // Read once, so both ends of the range come from the same moment. On a Monday at 15:00 it runs
    // from then to the start of Thursday, three days on.
    const QDateTime now = m_clock.now();
    // The end of the day after tomorrow.
    const std::optional<QDateTime> end = now.toTimeZone(calendarZone).date().addDays(3).startOfDay(calendarZone);
    if (!end->isValid())
        co_return;
    const std::shared_ptr<CalendarGateway> calendar = m_calendar;
    QList<CalendarMeetingPreview> meetings;
    std::exception_ptr failure;
    try {
        QCoro::Task<QList<CalendarMeetingPreview>> fetching = calendar->fetchCalendarEvents(now, end);
        meetings = co_await std::move(fetching);
    } catch (...) {
        // The exception is only kept here, so that the checks below for a destroyed model, a newer
        // refresh or another user come before either outcome is applied.
        failure = std::current_exception();
    }
    if (!self || !isLatest(generation) || m_service.currentUserId() != user)
        co_return;
    if (failure) {
        // Unlike the activity and the notes, which stay on show after a failed fetch, the meetings
        // are cleared.
        m_upcomingDays.clear();
        Q_EMIT upcomingDaysChanged();
        logDashboard(u"upcoming meetings fetch skipped: "_s + describeError(failure));
        co_return;
    }
    m_upcomingDays = groupMeetingsByDay(meetings, calendarZone);
    Q_EMIT upcomingDaysChanged();
}

// Sorts meetings into days of the given zone. The map is keyed by the start of each day, so the
// days come out in ascending order, and days without meetings do not appear.
QList<DashboardViewModel::UpcomingDay> DashboardViewModel::groupMeetingsByDay(const QList<CalendarMeetingPreview> &meetings,
                                                                              const QTimeZone &zone)
{
    struct Dated
    {
        QDateTime start;
        CalendarMeetingPreview meeting;
    };
    QMap<QDateTime, QList<Dated>> byDay;
    for (const CalendarMeetingPreview &meeting : meetings) {
        // Starts may come with or without fractional seconds, so both forms are tried; a meeting
        // whose start fits neither is left out.
        std::optional<QDateTime> start = DateCoding::parseInternetDateTimeWithFraction(meeting.start);
        if (!start)
            start = DateCoding::parseInternetDateTime(meeting.start);
        if (!start)
            continue;
        byDay[start->toTimeZone(zone).date().startOfDay(zone)].append(Dated{*start, meeting});
    }
    QList<UpcomingDay> days;
    for (auto day = byDay.begin(); day != byDay.end(); ++day) {
        // The sort is stable, so meetings that start at the same moment keep the order they were
        // given in.
        std::stable_sort(day->begin(), day->end(), [](const Dated &a, const Dated &b) { return a.start < b.start; });
        UpcomingDay upcoming{day.key(), {}};
        for (const Dated &dated : std::as_const(*day))
            upcoming.meetings.append(dated.meeting);
        days.append(std::move(upcoming));
    }
    return days;
}

QList<QList<DailyActivityData>> DashboardViewModel::yearGrid() const
{
    return yearGrid(m_activityWindow, m_clock.now(), zone(), m_uuids);
}

QList<QList<DailyActivityData>> DashboardViewModel::yearGrid(const ActivityWindow &activity, const QDateTime &now,
                                                             const QTimeZone &zone, UuidSource &uuids)
{
    const int year = now.toTimeZone(zone).date().year();
    const QDate first(year, 1, 1);
    const QDate last(year, 12, 31);
    // An invalid moment gives year 0, which QDate does not have, and so an empty grid.
    if (!first.isValid() || !last.isValid())
        return {};
    // Qt numbers Monday 1 … Sunday 7; counted from Sunday as 1, the Monday on or before 1 January is
    // (weekday + 5) mod 7 days back.
    const int weekdayFromSunday = first.dayOfWeek() % 7 + 1;
    // 1 January 2025 is a Wednesday: 3 becomes 4, (4 + 5) mod 7 is 2, and the grid begins on
    // Monday 30 December. A Sunday becomes 1 and goes 6 days back.
    QDate day = first.addDays(-((weekdayFromSunday + 5) % 7));
    QList<QList<DailyActivityData>> weeks;
    while (day <= last) {
        QList<DailyActivityData> week;
        week.reserve(7);
        // The inner loop moves the day on, so weeks are always filled to seven. In 2025 the last
        // one begins on 29 December and runs to 4 January, which makes 53 columns.
        for (int offset = 0; offset < 7; ++offset, day = day.addDays(1)) {
            const QDateTime start = day.startOfDay(zone);
            if (day.year() != year) {
                // The score of -1 marks padding, which the heat map leaves clear; a day of the
                // year without activity gets 0 and is drawn in the empty fill.
                week.append(DailyActivityData::make(start, 0, 0, 0, 0, -1, 0, uuids));
                continue;
            }
            // Found by the exact start of the day, so the window's keys must be day starts in this
            // same zone; any other key would leave its day looking empty.
            const auto found = activity.constFind(start);
            week.append(found != activity.cend() ? *found : DailyActivityData::make(start, 0, 0, 0, 0, 0, 0, uuids));
        }
        weeks.append(std::move(week));
    }
    return weeks;
}

int DashboardViewModel::totalActivityScore() const
{
    int total = 0;
    for (const DailyActivityData &day : m_activityWindow)
        total += day.compositeScore;
    return total;
}

int DashboardViewModel::activeDayCount() const
{
    return int(std::count_if(m_activityWindow.cbegin(), m_activityWindow.cend(),
                             [](const DailyActivityData &day) { return day.compositeScore > 0; }));
}

bool DashboardViewModel::hasInProgressEntries() const
{
    return std::any_of(m_recentEntries.cbegin(), m_recentEntries.cend(),
                       [](const JournalEntry &entry) { return isInProgress(entry.processingStatus); });
}

void DashboardViewModel::updatePolling()
{
    if (!hasInProgressEntries()) {
        m_pollTimer.reset();
        m_pollRunning = false;
        // A tick that is waiting for its read holds the old number and so will not schedule
        // another when it comes back.
        ++m_pollGeneration;
        return;
    }
    // Polling under way is left alone, so that repeated refreshes do not start a second chain
    // beside it.
    if (!isPolling())
        schedulePollTick();
}

void DashboardViewModel::schedulePollTick()
{
    const quint64 generation = m_pollGeneration;
    QPointer<DashboardViewModel> self(this);
    // Notes long past "usually under a minute" are read again now and then: their rows already say so.
    const bool onlyStalled = ProcessingStall::onlyStalledInProgress(m_recentEntries, m_clock.now());
    // The timer fires once, and the next one is set only after the read has come back, so the
    // reads of one chain do not overlap. The interval is chosen anew for each tick.
    m_pollTimer = m_clock.singleShot(onlyStalled ? stalledPollInterval : pollInterval, [self, generation] {
        if (self)
            fireAndForget(self->pollTick(generation), dashboardTag);
    });
}

QCoro::Task<> DashboardViewModel::pollTick(quint64 pollGeneration)
{
    QPointer<DashboardViewModel> self(this);
    // The chain ends here on its own. When a poll finishes the last note, one more tick is still
    // scheduled, and it stops at this test.
    if (!hasInProgressEntries()) {
        m_pollRunning = false;
        co_return;
    }
    m_pollRunning = true;
    co_await pollRefresh();
    // While the read was out, a refresh may have stopped the polling. updatePolling has then reset
    // the flag already, and a new chain may be using it, so this tick touches nothing.
    if (!self || self->m_pollGeneration != pollGeneration)
        co_return;
    m_pollRunning = false;
    schedulePollTick();
}

QCoro::Task<> DashboardViewModel::pollRefresh()
{
    const std::optional<QUuid> user = m_service.currentUserId();
    if (!user)
        co_return;
    QList<QUuid> ids;
    for (const JournalEntry &entry : std::as_const(m_recentEntries)) {
        if (isInProgress(entry.processingStatus))
            ids.append(entry.id);
    }
    if (ids.isEmpty())
        co_return;
    QPointer<DashboardViewModel> self(this);
    const std::shared_ptr<NoteRowGateway> rows = m_rows;
    QList<JournalEntry> notes;
    try {
        QCoro::Task<QList<JournalEntry>> reading = rows->fetchEntriesWithIds(ids);
        notes = co_await std::move(reading);
    } catch (...) {
        logDashboard(u"poll refresh failed: "_s + describeError(std::current_exception()));
        co_return;
    }
    if (!self || m_service.currentUserId() != user)
        co_return;
    // Taken after the wait, because a refresh may have replaced the list meanwhile; the notes read
    // again are merged into what is on show now.
    QList<JournalEntry> recent = m_recentEntries;
    if (!takeRereadNotes(recent, std::move(notes)))
        co_return;
    // Stored before the next test, which looks at the model's own list to see whether any note is
    // still in progress.
    setRecentEntries(std::move(recent));
    // Once, when the last processing note finished: its words now count.
    if (!hasInProgressEntries())
        co_await loadCaptureStats(m_refreshes.current());
}

} // namespace quorvel
