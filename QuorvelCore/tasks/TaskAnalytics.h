#pragma once

#include "analytics/AnalyticsService.h"
#include "notes/JournalTask.h"

namespace quorvel::MacAnalytics {

// "task_completed" with "completed", "was_auto_added" and "has_entry".
void taskCompleted(AnalyticsService &analytics, bool completed, bool wasAutoAdded, bool hasEntry);
// "task_created" with "source", "priority" (its word) and "has_project", as a first-time event of kind "task".
void taskCreated(AnalyticsService &analytics, const QString &source, TaskPriority priority, bool hasProject);

} // namespace quorvel::MacAnalytics
