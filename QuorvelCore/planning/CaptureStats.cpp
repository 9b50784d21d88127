/*
 * Reads and writes the capture figures as JSON under snake_case keys, and shortens counts for
 * display by rounding them to a tenth of a thousand or of a million.
 */
#include "planning/CaptureStats.h"

#include <QtCore/QLocale>

using namespace Qt::StringLiterals;

namespace quorvel {

QString CaptureStats::compactCount(qint64 value)
{
    // Negative counts are shown as zero.
    if (value < 1)
        value = 0;
    if (value <= 9999)
        return QLocale().toString(value);
    // The limit is 999'949 because of the rounding: that value gives 9999 tenths, "999.9K", while
    // 999'950 would round up to "1000.0K" and is shown as "1.0M" instead.
    const bool millions = value > 999'949;
    const qint64 tenthOfUnit = millions ? 100'000 : 100;
    // Nearest tenth, halves away from zero (the value is positive here).
    const qint64 tenths = (value + tenthOfUnit / 2) / tenthOfUnit;
    // For 12'345 the tenths are (12'345 + 50) / 100 = 123, split into 12 and 3 for "12.3K". A zero
    // tenth is kept, so 10'000 gives "10.0K".
    return u"%1.%2%3"_s.arg(tenths / 10).arg(tenths % 10).arg(millions ? u"M"_s : u"K"_s);
}

CaptureStats CaptureStats::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    CaptureStats stats;
    stats.totalWords = reader.required<int>("total_words");
    stats.spokenWords = reader.required<int>("spoken_words");
    stats.spokenSeconds = reader.required<double>("spoken_seconds");
    stats.wordsPerMinute = reader.required<int>("words_per_minute");
    stats.currentStreak = reader.required<int>("current_streak");
    stats.activeDays = reader.required<int>("active_days");
    return stats;
}

Json CaptureStats::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("total_words", totalWords).set("spoken_words", spokenWords).set("spoken_seconds", spokenSeconds);
    writer.set("words_per_minute", wordsPerMinute).set("current_streak", currentStreak).set("active_days", activeDays);
    return writer.take();
}

} // namespace quorvel
