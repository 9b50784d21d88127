/*
 * Converts the per-user memory summary and its task counts to and from JSON, and derives a
 * completion percentage from those counts. The percentage is computed on demand and is not written
 * out. Writing and reading spell the same keys separately, so a key changed on one side must
 * change on the other or the stored data no longer reads back.
 */
#include "notes/AIMemoryContext.h"

#include <algorithm>

namespace quorvel {

qint64 TaskCompletionStats::completionRate() const
{
    // Keeps the division below away from zero; a negative count also ends here.
    if (totalTasksCreated <= 0)
        return 0;
    // The casts come before the division because integer division would turn 3 of 4 into 0. With
    // them 3 of 4 gives 75, 2 of 3 gives 66 after truncation, and 5 of 4 gives 125.
    const double percent = double(totalTasksCompleted) / double(totalTasksCreated) * 100.0;
    // Counts from the backend could overflow the result; converting such a double is undefined.
    return qint64(std::clamp(percent, -9.2e18, 9.2e18));
}

Json TaskCompletionStats::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("totalTasksCreated", totalTasksCreated);
    writer.set("totalTasksCompleted", totalTasksCompleted);
    writer.set("averageCompletionTimeHours", averageCompletionTimeHours);
    writer.setOptional("bestPerformanceDay", bestPerformanceDay);
    writer.set("commonTaskCategories", commonTaskCategories);
    return writer.take();
}

TaskCompletionStats TaskCompletionStats::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    TaskCompletionStats stats;
    stats.totalTasksCreated = reader.required<qint64>("totalTasksCreated");
    stats.totalTasksCompleted = reader.required<qint64>("totalTasksCompleted");
    stats.averageCompletionTimeHours = reader.required<double>("averageCompletionTimeHours");
    // The only field of the counts read as optional, matching setOptional in toJson; the four
    // others are required.
    stats.bestPerformanceDay = reader.optional<QString>("bestPerformanceDay");
    stats.commonTaskCategories = reader.required<QMap<QString, qint64>>("commonTaskCategories");
    return stats;
}

Json AIMemoryContext::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("userId", userId);
    writer.set("recentEntries", recentEntries);
    writer.set("recurringThemes", recurringThemes);
    writer.set("completionStats", completionStats);
    writer.setOptional("preferredWorkingStyle", preferredWorkingStyle);
    writer.set("lastUpdated", lastUpdated);
    return writer.take();
}

AIMemoryContext AIMemoryContext::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    AIMemoryContext memory;
    memory.userId = reader.required<QString>("userId");
    memory.recentEntries = reader.required<QList<JournalEntry>>("recentEntries");
    memory.recurringThemes = reader.required<QStringList>("recurringThemes");
    memory.completionStats = reader.required<TaskCompletionStats>("completionStats");
    // Optional like its counterpart in toJson, so a summary can exist before a working style is
    // known.
    memory.preferredWorkingStyle = reader.optional<QString>("preferredWorkingStyle");
    memory.lastUpdated = reader.required<QDateTime>("lastUpdated");
    return memory;
}

} // namespace quorvel
