/*
 * Chooses a phrase from the whole seconds elapsed, testing growing limits so that the first one
 * that fits wins; a future date gives a negative count and reads "now".
 */
#include "RelativeDateText.h"

namespace quorvel {

namespace {

QString ago(qint64 count, const char *unit)
{
    const QString word = QString::fromLatin1(unit) + (count == 1 ? QString() : QStringLiteral("s"));
    return QStringLiteral("%1 %2 ago").arg(count).arg(word);
}

} // namespace

QString relativeDateText(const QDateTime &date, const QDateTime &now)
{
    const qint64 seconds = date.secsTo(now);
    if (seconds < 1)
        return QStringLiteral("now");
    if (seconds < 60)
        return ago(seconds, "second");
    if (seconds < 3600)
        return ago(seconds / 60, "minute");
    if (seconds < 86400)
        return ago(seconds / 3600, "hour");
    // Days are spans of 86400 s, not calendar days: 23 hours back across midnight still reads "23
    // hours ago".
    const qint64 days = seconds / 86400;
    if (days == 1)
        return QStringLiteral("yesterday");
    if (days < 7)
        return ago(days, "day");
    if (days < 14)
        return QStringLiteral("last week");
    if (days < 30)
        return ago(days / 7, "week");
    if (days < 60)
        return QStringLiteral("last month");
    // Months count as 30 days and years as 365: 364 days reads "12 months ago", 730 days "2 years
    // ago".
    if (days < 365)
        return ago(days / 30, "month");
    if (days < 730)
        return QStringLiteral("last year");
    return ago(days / 365, "year");
}

} // namespace quorvel
