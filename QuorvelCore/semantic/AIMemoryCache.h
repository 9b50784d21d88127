#pragma once

#include "notes/AIMemoryContext.h"
#include "support/Json.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

class Clock;
struct JournalTaskDB;

// The completion_stats object of ai_memory_cache; camelCase keys, all optional.
struct CompletionStatsDB
{
    std::optional<qint64> totalTasksCreated;
    std::optional<qint64> totalTasksCompleted;
    std::optional<double> averageCompletionTimeHours;
    std::optional<QString> bestPerformanceDay;

    // Absent numbers become 0; no categories.
    TaskCompletionStats taskCompletionStats() const;

    Json toJson() const;
    static CompletionStatsDB fromJson(const Json &json, const JsonOptions &options = {});
};

// One row of ai_memory_cache.
struct AIMemoryCacheDB
{
    QString user_id;
    std::optional<QStringList> recurring_themes;
    std::optional<CompletionStatsDB> completion_stats;
    std::optional<QString> preferred_working_style;
    QString last_updated;

    // `last_updated` is read with the tolerant row-date reader (the clock's now when nothing reads).
    AIMemoryContext memoryContext(const QString &userId, const Clock &clock) const;
    // Nothing stored: no themes, zero statistics, no working style, updated now.
    static AIMemoryContext defaultMemory(const QString &userId, const Clock &clock);

    Json toJson() const;
    static AIMemoryCacheDB fromJson(const Json &json, const JsonOptions &options = {});
};

// Task statistics of a user's task rows. Weekdays are counted from the creation time in `zoneId` (the
// device's for an empty id) and named in `localeId`; times are read with the tolerant row-date reader.
TaskCompletionStats taskCompletionStatsOf(const QList<JournalTaskDB> &rows, const QString &localeId,
                                          const QString &zoneId);

} // namespace quorvel
