#pragma once

#include "notes/JournalEntry.h"
#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

// How a user completes tasks, as counted for AI prompts.
struct TaskCompletionStats
{
    qint64 totalTasksCreated = 0;
    qint64 totalTasksCompleted = 0;
    double averageCompletionTimeHours = 0;
    std::optional<QString> bestPerformanceDay;
    QMap<QString, qint64> commonTaskCategories;

    // Whole percent, truncated; 0 without created tasks and not capped at 100.
    qint64 completionRate() const;

    Json toJson(const JsonOptions &options = {}) const;
    static TaskCompletionStats fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const TaskCompletionStats &, const TaskCompletionStats &) = default;
};

// The per-user memory summary that goes into AI prompts.
struct AIMemoryContext
{
    QString userId;
    QList<JournalEntry> recentEntries;
    QStringList recurringThemes;
    TaskCompletionStats completionStats;
    std::optional<QString> preferredWorkingStyle;
    QDateTime lastUpdated;

    Json toJson(const JsonOptions &options = {}) const;
    // One note that does not read fails the whole summary.
    static AIMemoryContext fromJson(const Json &json, const JsonOptions &options = {});
};

} // namespace quorvel
