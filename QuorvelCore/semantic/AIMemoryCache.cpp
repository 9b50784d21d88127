/*
 * Converts a stored memory row between JSON, its row structs and the memory type used elsewhere,
 * and separately works out task statistics from a user's task rows. The row structs keep a missing
 * value as an empty optional; defaults are filled in only on the way to the memory type. Decoding
 * hands its options down to the nested statistics object. The statistics calculation reads no
 * stored memory, so its result depends on the rows, locale and zone it is given.
 */
#include "semantic/AIMemoryCache.h"

#include "support/Clock.h"
#include "support/DateCoding.h"
#include "tasks/JournalTaskDB.h"

#include <QtCore/QMap>

#include <array>

namespace quorvel {

TaskCompletionStats CompletionStatsDB::taskCompletionStats() const
{
    TaskCompletionStats stats;
    stats.totalTasksCreated = totalTasksCreated.value_or(0);
    stats.totalTasksCompleted = totalTasksCompleted.value_or(0);
    stats.averageCompletionTimeHours = averageCompletionTimeHours.value_or(0);
    // Stays optional, unlike the numbers, so that readers can tell that no best day is known.
    stats.bestPerformanceDay = bestPerformanceDay;
    return stats;
}

Json CompletionStatsDB::toJson() const
{
    JsonWriter writer(JsonOptions{});
    writer.setOptional("totalTasksCreated", totalTasksCreated);
    writer.setOptional("totalTasksCompleted", totalTasksCompleted);
    writer.setOptional("averageCompletionTimeHours", averageCompletionTimeHours);
    writer.setOptional("bestPerformanceDay", bestPerformanceDay);
    return writer.take();
}

CompletionStatsDB CompletionStatsDB::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    CompletionStatsDB stats;
    stats.totalTasksCreated = reader.optional<qint64>("totalTasksCreated");
    stats.totalTasksCompleted = reader.optional<qint64>("totalTasksCompleted");
    stats.averageCompletionTimeHours = reader.optional<double>("averageCompletionTimeHours");
    stats.bestPerformanceDay = reader.optional<QString>("bestPerformanceDay");
    return stats;
}

AIMemoryContext AIMemoryCacheDB::memoryContext(const QString &userId, const Clock &clock) const
{
    AIMemoryContext memory;
    // The id comes from the caller; the row's own user_id is not consulted.
    memory.userId = userId;
    memory.recurringThemes = recurring_themes.value_or(QStringList{});
    if (completion_stats)
        memory.completionStats = completion_stats->taskCompletionStats();
    memory.preferredWorkingStyle = preferred_working_style;
    // The backend writes microseconds and offsets: that is the real time of the update, not "now".
    memory.lastUpdated = DateCoding::readRowDate(last_updated, clock);
    return memory;
}

AIMemoryContext AIMemoryCacheDB::defaultMemory(const QString &userId, const Clock &clock)
{
    AIMemoryContext memory;
    memory.userId = userId;
    memory.lastUpdated = clock.now();
    return memory;
}

Json AIMemoryCacheDB::toJson() const
{
    JsonWriter writer(JsonOptions{});
    writer.set("user_id", user_id);
    writer.setOptional("recurring_themes", recurring_themes);
    // The remaining keys are set on the finished object. Missing statistics or a missing working
    // style leave their key out entirely instead of writing null.
    Json json = writer.take();
    if (completion_stats)
        json["completion_stats"] = completion_stats->toJson();
    if (preferred_working_style)
        json["preferred_working_style"] = preferred_working_style->toStdString();
    json["last_updated"] = last_updated.toStdString();
    return json;
}

AIMemoryCacheDB AIMemoryCacheDB::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    AIMemoryCacheDB row;
    row.user_id = reader.required<QString>("user_id");
    row.recurring_themes = reader.optional<QStringList>("recurring_themes");
    // A missing key and an explicit null both leave the statistics empty.
    if (const Json *stats = reader.find("completion_stats"); stats && !stats->is_null())
        row.completion_stats = CompletionStatsDB::fromJson(*stats, options);
    row.preferred_working_style = reader.optional<QString>("preferred_working_style");
    row.last_updated = reader.required<QString>("last_updated");
    return row;
}

TaskCompletionStats taskCompletionStatsOf(const QList<JournalTaskDB> &rows, const QString &localeId,
                                          const QString &zoneId)
{
    TaskCompletionStats stats;
    // Counts every row, open or completed; everything below looks at completed rows only.
    stats.totalTasksCreated = rows.size();
    double hours = 0;
    qint64 timed = 0;
    // Slot 0 stays unused, which lets 0 stand for "no best day" further down.
    std::array<qint64, 8> tally{}; // by Qt weekday, Monday 1 … Sunday 7
    const QTimeZone zone = DateCoding::zoneNamed(zoneId);
    for (const JournalTaskDB &row : rows) {
        if (!row.is_completed)
            continue;
        ++stats.totalTasksCompleted;
        const std::optional<QDateTime> created = DateCoding::tryReadRowDate(row.created_at);
        if (row.completed_at) {
            ++timed;
            const std::optional<QDateTime> completed = DateCoding::tryReadRowDate(*row.completed_at);
            // 5400 seconds between the two times add 1.5 hours.
            if (created && completed)
                hours += double(created->secsTo(*completed)) / 3600.0;
        }
        // The zone decides the day: a task created on Monday at 23:30 UTC counts for Tuesday in a
        // zone one hour ahead.
        if (created)
            ++tally[std::size_t(created->toTimeZone(zone).date().dayOfWeek())];
    }
    // Tasks of 2 and 5 hours average 3.5; the check avoids dividing by zero when nothing was
    // timed.
    stats.averageCompletionTimeHours = timed > 0 ? hours / double(timed) : 0.0;
    // Sunday first, as the calendar lists its weekdays; a tie keeps the earlier day.
    static constexpr std::array<int, 7> calendarOrder{7, 1, 2, 3, 4, 5, 6};
    int best = 0;
    for (int day : calendarOrder) {
        // The strict comparison makes ties go to the day met first: two on Sunday and two on
        // Monday give Sunday. While best is 0 a day has to beat 0, so a weekday without tasks
        // cannot win.
        if (tally[std::size_t(day)] > (best ? tally[std::size_t(best)] : 0))
            best = day;
    }
    // For Wednesday (3) the date is 2001-01-03. Noon in UTC, formatted in UTC, keeps the device's
    // zone from shifting the name to a neighbouring day. With no winner the field stays unset.
    if (best) {
        // Any instant on that weekday names it: 2001-01-01 was a Monday.
        const QDate onDay = QDate(2001, 1, 1).addDays(best - 1);
        stats.bestPerformanceDay =
            DateCoding::CldrDateFormat(QStringLiteral("EEEE"), localeId, QStringLiteral("UTC"))
                .format(QDateTime(onDay, QTime(12, 0), Qt::UTC));
    }
    return stats;
}

} // namespace quorvel
