#pragma once

#include "notes/EntrySourceType.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// How far back the dodor map's document filter reaches; a month is 30 days and a year 365, always.
enum class TimeWindow { week, month, quarter, year };

QString toString(TimeWindow window);
// Exactly "week", "month", "quarter" or "year".
std::optional<TimeWindow> parseTimeWindow(QStringView text);
QList<TimeWindow> allTimeWindows();
QString label(TimeWindow window);
int days(TimeWindow window);
// Seconds from now to the window's start: −days × 86400.
qint64 cutoffOffsetSeconds(TimeWindow window);

// The dodor map's document filter: one source and one window, each optional.
struct DocumentFilter
{
    std::optional<EntrySourceType> sourceType;
    std::optional<TimeWindow> window;

    bool isActive() const { return sourceType || window; }
    // Whether one note passes. The source text must equal the raw value exactly; a note at the window's
    // start passes, and so does one after `now`. A set field rejects a note that lacks that value.
    bool matches(const std::optional<QString> &noteSourceType, const std::optional<QDateTime> &timestamp,
                 const QDateTime &now) const;

    friend bool operator==(const DocumentFilter &, const DocumentFilter &) = default;
};

size_t qHash(const DocumentFilter &filter, size_t seed = 0) noexcept;

} // namespace quorvel
