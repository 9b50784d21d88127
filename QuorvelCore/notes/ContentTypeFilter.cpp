/*
 * Supplies the names, symbols and colours for filtering by content type and by task priority, and
 * parses a content type back from its name. Each mapping is a switch that falls through to an
 * empty string for a value without a case, so a new enumerator needs an entry in each one.
 */
#include "notes/ContentTypeFilter.h"

namespace quorvel {

QString toString(ContentTypeFilter filter)
{
    switch (filter) {
    case ContentTypeFilter::all:
        return QStringLiteral("All");
    case ContentTypeFilter::entries:
        return QStringLiteral("Entries");
    case ContentTypeFilter::tasks:
        return QStringLiteral("Tasks");
    }
    return {};
}

// Compares against toString, so the displayed name is also the parsed form: "Tasks" matches,
// "tasks" gives nothing. Rewording a name therefore changes what is accepted.
std::optional<ContentTypeFilter> parseContentTypeFilter(QStringView text)
{
    for (ContentTypeFilter filter : allContentTypeFilters()) {
        if (text == toString(filter))
            return filter;
    }
    return std::nullopt;
}

// The parser searches only this list, so a filter missing here cannot be read back.
QList<ContentTypeFilter> allContentTypeFilters()
{
    return {ContentTypeFilter::all, ContentTypeFilter::entries, ContentTypeFilter::tasks};
}

QString symbolName(ContentTypeFilter filter)
{
    switch (filter) {
    case ContentTypeFilter::all:
        return QStringLiteral("square.grid.2x2");
    case ContentTypeFilter::entries:
        return QStringLiteral("book");
    case ContentTypeFilter::tasks:
        return QStringLiteral("checkmark.circle");
    }
    return {};
}

// Listed from high to minimal explicitly, independent of how the enumerators are declared.
QList<TaskPriority> filterChoices()
{
    return {TaskPriority::high, TaskPriority::medium, TaskPriority::low, TaskPriority::minimal};
}

QString filterLabel(TaskPriority priority)
{
    switch (priority) {
    case TaskPriority::high:
        return QStringLiteral("High");
    case TaskPriority::medium:
        return QStringLiteral("Medium");
    case TaskPriority::low:
        return QStringLiteral("Low");
    case TaskPriority::minimal:
        return QStringLiteral("Minimal");
    }
    return {};
}

// Returns a colour name, not a colour value; the caller has to resolve it.
QString filterColor(TaskPriority priority)
{
    switch (priority) {
    case TaskPriority::high:
        return QStringLiteral("red");
    case TaskPriority::medium:
        return QStringLiteral("orange");
    case TaskPriority::low:
        return QStringLiteral("blue");
    case TaskPriority::minimal:
        return QStringLiteral("gray");
    }
    return {};
}

} // namespace quorvel
