#pragma once

#include "notes/JournalTask.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// What a notes-and-tasks list shows.
enum class ContentTypeFilter { all, entries, tasks };

// "All", "Entries", "Tasks".
QString toString(ContentTypeFilter filter);
// Exact, case-sensitive: "tasks" gives nothing.
std::optional<ContentTypeFilter> parseContentTypeFilter(QStringView text);
QList<ContentTypeFilter> allContentTypeFilters();
QString symbolName(ContentTypeFilter filter);

inline size_t qHash(ContentTypeFilter filter, size_t seed = 0) noexcept
{
    return qHash(toString(filter), seed);
}

// The priority choices of the filter bar, most important first.
QList<TaskPriority> filterChoices();
// "High", "Medium", "Low", "Minimal".
QString filterLabel(TaskPriority priority);
// The standard named colour of the choice ("red", "orange", "blue", "gray").
QString filterColor(TaskPriority priority);

} // namespace quorvel
