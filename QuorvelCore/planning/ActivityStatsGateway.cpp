/*
 * Fetches a year of activity or the capture figures from the backend and converts the rows for the
 * heat map. Each fetch first checks for a signed-in user, then builds its remote call, waits for
 * the response and decodes it. The two yearly fetches return maps keyed by the start of the local
 * day, so a caller can look up either kind with the same key. Rows with an unreadable date are
 * logged and left out, and the rest of the year is still returned.
 */
#include "planning/ActivityStatsGateway.h"

#include "gateway/SupabaseService.h"
#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/Logger.h"
#include "support/UuidSource.h"

#include <QtCore/QTimeZone>

namespace quorvel {

namespace {

// Created on first use and shared by the functions here.
const Logger &statsLog()
{
    static const Logger logger(QStringLiteral("SupabaseService"));
    return logger;
}

Json yearParams(int year)
{
    return JsonWriter().set("year_param", year).take();
}

Json zoneParams(const QString &zone)
{
    return JsonWriter().set("tz", zone).take();
}

// "yyyy-MM-dd" in the device's zone, as the start of that local day.
std::optional<QDateTime> localDayStart(const QString &text)
{
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return std::nullopt;
    // Uses the device's zone, the same one that fetchCompositeActivityStats sends, so the key
    // names the day the backend counted.
    return day.startOfDay(Qt::LocalTime);
}

// Only focus time is known in these rows, so the minutes also serve as the score and the other
// counts stay 0.
ActivityStatsGateway::DailyStats yearStatsFrom(const Json &rows, UuidSource &uuids)
{
    ActivityStatsGateway::DailyStats stats;
    for (const YearStatsResponse &row : decodeJsonValue<QList<YearStatsResponse>>(rows)) {
        const std::optional<QDateTime> instant = DateCoding::parseDay(row.session_date);
        if (!instant) {
            statsLog().warning(QStringLiteral("⚠️"), QStringLiteral("Failed to parse date: ") + row.session_date);
            continue;
        }
        // Moves the parsed instant to the start of its local day, which gives the same form of key
        // as localDayStart.
        const QDateTime key = instant->toLocalTime().date().startOfDay(Qt::LocalTime);
        DailyActivityData day;
        day.id = uuids.next();
        day.date = key;
        day.focusMinutes = row.total_minutes;
        day.compositeScore = row.total_minutes;
        // A later row for the same day replaces the earlier one; minutes are not added up.
        stats.insert(key, day);
    }
    return stats;
}

ActivityStatsGateway::DailyStats compositeStatsFrom(const Json &rows, UuidSource &uuids)
{
    ActivityStatsGateway::DailyStats stats;
    for (const CompositeStatsResponse &row : decodeJsonValue<QList<CompositeStatsResponse>>(rows)) {
        const std::optional<QDateTime> key = localDayStart(row.activity_date);
        if (!key) {
            statsLog().warning(QStringLiteral("⚠️"), QStringLiteral("Failed to parse date: ") + row.activity_date);
            continue;
        }
        DailyActivityData day;
        day.id = uuids.next();
        day.date = *key;
        day.focusMinutes = row.focus_minutes;
        day.agentMinutes = row.agent_minutes;
        day.journalEntries = row.journal_entries;
        day.completedTasks = row.completed_tasks;
        // A row without the count is shown as having no dictations.
        day.dictations = row.dictations.value_or(0);
        // The backend's score is taken as it is and not recomputed from the counts.
        day.compositeScore = row.composite_score;
        stats.insert(*key, day);
    }
    return stats;
}

} // namespace

// A null source selects the system one. A source passed in must outlive any running fetch, because
// ids are drawn from it after the response arrives.
ActivityStatsGateway::ActivityStatsGateway(SupabaseService &service, UuidSource *uuids)
    : m_service(service)
    , m_uuids(uuids ? *uuids : UuidSource::system())
{
}

QString ActivityStatsGateway::currentTimeZoneId()
{
    return QString::fromUtf8(QTimeZone::systemTimeZoneId());
}

// Without a signed-in user no request is made and the map is empty, which looks the same as a year
// without activity.
QCoro::Task<ActivityStatsGateway::DailyStats> ActivityStatsGateway::fetchYearFocusStats(int year)
{
    if (!m_service.currentUserId())
        co_return DailyStats{};
    statsLog().info(QStringLiteral("📊"), QStringLiteral("Fetching timer-only focus stats for year ") + QString::number(year));
    PostgrestQuery query = m_service.client().rpc(QStringLiteral("get_year_focus_stats"), yearParams(year));
    // Nothing of this gateway is read after the wait: its owner may be gone by then.
    UuidSource &uuids = m_uuids;
    // The query is a local of the coroutine, so it stays alive while the call is suspended.
    const BackendResponse response = co_await query.execute();
    DailyStats stats = yearStatsFrom(response.json(), uuids);
    statsLog().info(QStringLiteral("📊"), QString::number(stats.size()) + QStringLiteral(" days of focus stats"));
    co_return stats;
}

QCoro::Task<ActivityStatsGateway::DailyStats> ActivityStatsGateway::fetchCompositeActivityStats(int year)
{
    if (!m_service.currentUserId())
        co_return DailyStats{};
    statsLog().info(QStringLiteral("📊"), QStringLiteral("Fetching composite activity stats for year ") + QString::number(year));
    // The zone is read for each call, so a change of the device's zone takes effect with the next
    // fetch.
    const CompositeStatsParams params{year, currentTimeZoneId()};
    PostgrestQuery query = m_service.client().rpc(QStringLiteral("get_composite_activity_stats"), params.toJson());
    // Nothing of this gateway is read after the wait: its owner may be gone by then.
    UuidSource &uuids = m_uuids;
    const BackendResponse response = co_await query.execute();
    DailyStats stats = compositeStatsFrom(response.json(), uuids);
    statsLog().info(QStringLiteral("📊"), QString::number(stats.size()) + QStringLiteral(" days of activity stats"));
    co_return stats;
}

// No value means either that nobody is signed in or that the backend returned no row. After the
// wait only local values are used, as in the yearly fetches.
QCoro::Task<std::optional<CaptureStats>> ActivityStatsGateway::fetchCaptureStats()
{
    if (!m_service.currentUserId())
        co_return std::nullopt;
    PostgrestQuery query = m_service.client().rpc(QStringLiteral("get_capture_stats"), zoneParams(currentTimeZoneId()));
    const BackendResponse response = co_await query.execute();
    // The reply is decoded as a list even though only its first row is used; further rows are
    // ignored.
    const QList<CaptureStats> rows = decodeJsonValue<QList<CaptureStats>>(response.json());
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first();
}

} // namespace quorvel
