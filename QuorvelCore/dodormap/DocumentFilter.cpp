/*
 * Decides whether a note passes an optional source type and an optional time window; those that
 * are set must both hold. A window becomes a number of days, then a negative offset in seconds,
 * which matches adds to the given time to get the oldest moment it accepts.
 */
#include "dodormap/DocumentFilter.h"

#include <QtCore/QHashFunctions>

namespace quorvel {

QString toString(TimeWindow window)
{
    switch (window) {
    case TimeWindow::week: return QStringLiteral("week");
    case TimeWindow::month: return QStringLiteral("month");
    case TimeWindow::quarter: return QStringLiteral("quarter");
    case TimeWindow::year: return QStringLiteral("year");
    }
    return {};
}

// The comparison is case-sensitive, so the display text from label does not parse.
std::optional<TimeWindow> parseTimeWindow(QStringView text)
{
    for (TimeWindow window : allTimeWindows()) {
        if (text == toString(window))
            return window;
    }
    return std::nullopt;
}

QList<TimeWindow> allTimeWindows()
{
    return {TimeWindow::week, TimeWindow::month, TimeWindow::quarter, TimeWindow::year};
}

QString label(TimeWindow window)
{
    switch (window) {
    case TimeWindow::week: return QStringLiteral("Week");
    case TimeWindow::month: return QStringLiteral("Month");
    case TimeWindow::quarter: return QStringLiteral("Quarter");
    case TimeWindow::year: return QStringLiteral("Year");
    }
    return {};
}

int days(TimeWindow window)
{
    switch (window) {
    case TimeWindow::week: return 7;
    case TimeWindow::month: return 30;
    case TimeWindow::quarter: return 90;
    case TimeWindow::year: return 365;
    }
    return 0;
}

// Negative so that it can be added to the current time: a week gives -604800.
qint64 cutoffOffsetSeconds(TimeWindow window)
{
    return -qint64(days(window)) * 86400;
}

bool DocumentFilter::matches(const std::optional<QString> &noteSourceType, const std::optional<QDateTime> &timestamp,
                             const QDateTime &now) const
{
    if (sourceType) {
        if (!noteSourceType || *noteSourceType != toString(*sourceType))
            return false;
    }
    if (window) {
        // An undated note fails any window, but passes when no window is set.
        if (!timestamp)
            return false;
        // A note exactly at the cutoff still passes.
        if (*timestamp < now.addSecs(cutoffOffsetSeconds(*window)))
            return false;
    }
    return true;
}

size_t qHash(const DocumentFilter &filter, size_t seed) noexcept
{
    // The flag makes a set field and an unset one feed the hash differently.
    seed = filter.sourceType ? qHashMulti(seed, true, toString(*filter.sourceType)) : qHashMulti(seed, false);
    return filter.window ? qHashMulti(seed, true, toString(*filter.window)) : qHashMulti(seed, false);
}

} // namespace quorvel
