#include "tasks/TaskAnalytics.h"

namespace quorvel::MacAnalytics {

void taskCompleted(AnalyticsService &analytics, bool completed, bool wasAutoAdded, bool hasEntry)
{
    analytics.track(QStringLiteral("task_completed"), {{QStringLiteral("completed"), completed},
                                                       {QStringLiteral("was_auto_added"), wasAutoAdded},
                                                       {QStringLiteral("has_entry"), hasEntry}});
}

void taskCreated(AnalyticsService &analytics, const QString &source, TaskPriority priority, bool hasProject)
{
    analytics.trackFirstTime(QStringLiteral("task_created"), QStringLiteral("task"),
                             {{QStringLiteral("source"), source},
                              {QStringLiteral("priority"), toString(priority)},
                              {QStringLiteral("has_project"), hasProject}});
}

} // namespace quorvel::MacAnalytics
