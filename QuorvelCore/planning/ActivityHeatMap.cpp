/*
 * Turns daily activity counts into heat-map days and gives each day its level, colour and tooltip.
 * One table holds the texts and opacity of each level, and the conversions to and from text read
 * from it. A day's level is worked out from its composite score on request and is not stored. Days
 * built from focus minutes alone are looked up by the start of the day in the given zone, so the
 * map's keys must be cut in that same zone.
 */
#include "planning/ActivityHeatMap.h"

#include "support/DateCoding.h"
#include "support/UuidSource.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <array>

namespace quorvel {

namespace {

struct IntensityRow
{
    HeatMapIntensity intensity;
    const char16_t *raw;
    const char16_t *range;
    double brandOpacity; // unused for none
};

// The rows must stay in the order of the enum, because intensityRow uses the enum value as an
// index. The range texts restate the limits in heatMapIntensity and have to be changed with them.
constexpr std::array<IntensityRow, 6> kIntensities{{
    {HeatMapIntensity::none, u"None", u"0 min", 0},
    {HeatMapIntensity::minimal, u"Minimal", u"1-10 min", 0.15},
    {HeatMapIntensity::low, u"Low", u"11-30 min", 0.35},
    {HeatMapIntensity::medium, u"Medium", u"31-60 min", 0.6},
    {HeatMapIntensity::high, u"High", u"1-2 hrs", 0.8},
    {HeatMapIntensity::veryHigh, u"Very High", u"2+ hrs", 1.0},
}};

const IntensityRow &intensityRow(HeatMapIntensity intensity)
{
    return kIntensities[static_cast<std::size_t>(intensity)];
}

// Asks for the first valid moment of the day, which is not midnight in zones whose clock change
// skips that hour.
QDateTime dayStartIn(const QDate &day, const QString &zoneId)
{
    return day.startOfDay(DateCoding::zoneNamed(zoneId));
}

} // namespace

QString toString(HeatMapIntensity intensity)
{
    return QString::fromUtf16(intensityRow(intensity).raw);
}

// The match is exact, including case and the space in "Very High"; other text gives no value.
std::optional<HeatMapIntensity> parseHeatMapIntensity(QStringView text)
{
    for (const IntensityRow &row : kIntensities) {
        if (text == QStringView(row.raw))
            return row.intensity;
    }
    return std::nullopt;
}

QList<HeatMapIntensity> allHeatMapIntensities()
{
    QList<HeatMapIntensity> all;
    for (const IntensityRow &row : kIntensities)
        all.append(row.intensity);
    return all;
}

HeatMapIntensity heatMapIntensity(int compositeScore)
{
    if (compositeScore == 0)
        return HeatMapIntensity::none;
    if (compositeScore >= 1 && compositeScore <= 10)
        return HeatMapIntensity::minimal;
    if (compositeScore >= 11 && compositeScore <= 30)
        return HeatMapIntensity::low;
    if (compositeScore >= 31 && compositeScore <= 60)
        return HeatMapIntensity::medium;
    if (compositeScore >= 61 && compositeScore <= 120)
        return HeatMapIntensity::high;
    return HeatMapIntensity::veryHigh;
}

QString label(HeatMapIntensity intensity)
{
    return toString(intensity);
}

QString rangeLabel(HeatMapIntensity intensity)
{
    return QString::fromUtf16(intensityRow(intensity).range);
}

Color color(HeatMapIntensity intensity, ColorAppearance appearance)
{
    // An empty day gets a solid grey that suits the appearance. The other levels are the brand
    // colour at rising opacity, so the background shows through the weaker ones.
    if (intensity == HeatMapIntensity::none)
        return Color::fromHex(appearance == ColorAppearance::dark ? u"#2C2C2E" : u"#EBEDF0");
    return Color::brandPink().withOpacity(intensityRow(intensity).brandOpacity);
}

DailyActivityData DailyActivityData::make(const QDateTime &date, int focusMinutes, int agentMinutes,
                                          int journalEntries, int completedTasks, int compositeScore,
                                          int dictations, UuidSource &uuids)
{
    // The values are matched to the fields by position, and dictations precedes compositeScore
    // there. Both are ints, so swapping them would still compile.
    return DailyActivityData{uuids.next(), date,           focusMinutes, agentMinutes, journalEntries,
                             completedTasks, dictations, compositeScore};
}

HeatMapIntensity DailyActivityData::intensity() const
{
    return heatMapIntensity(compositeScore);
}

QString DailyActivityData::tooltip() const
{
    QStringList parts;
    const auto number = [](int n) { return QString::number(n); };
    if (focusMinutes > 0)
        parts.append(number(focusMinutes) + QStringLiteral(" min focus"));
    if (agentMinutes > 0)
        parts.append(number(agentMinutes) + QStringLiteral(" min agent"));
    // Entries earn 5 minutes each up to 30: 4 entries show +20, while 7 would earn 35 and show
    // +30. Tasks and dictations earn 2 each up to 20, so 12 tasks show +20.
    if (journalEntries > 0)
        parts.append(number(journalEntries) + QStringLiteral(" entries (+") + number(std::min(5 * journalEntries, 30))
                     + QStringLiteral(" min)"));
    if (completedTasks > 0)
        parts.append(number(completedTasks) + QStringLiteral(" tasks (+") + number(std::min(2 * completedTasks, 20))
                     + QStringLiteral(" min)"));
    if (dictations > 0)
        parts.append(number(dictations) + QStringLiteral(" dictations (+") + number(std::min(2 * dictations, 20))
                     + QStringLiteral(" min)"));
    return parts.join(QStringLiteral(" \u2022 "));
}

DailyActivityData DailyActivityData::fromFocus(const QDateTime &date, const QMap<QDateTime, int> &focusByDayStart,
                                               const QString &zoneId, UuidSource &uuids)
{
    // Any moment of the day is reduced to the day's start before the lookup, since the map finds
    // only an exact key.
    const QDateTime dayStart = dayStartIn(DateCoding::dayIn(date, zoneId), zoneId);
    const int minutes = focusByDayStart.value(dayStart, 0);
    // The minutes are passed twice, as focus time and as the score, so 45 focus minutes alone give
    // the medium level.
    return make(dayStart, minutes, 0, 0, 0, minutes, 0, uuids);
}

QList<DailyActivityData> DailyActivityData::yearFromFocus(int year, const QMap<QDateTime, int> &focusByDayStart,
                                                          const QString &zoneId, UuidSource &uuids)
{
    const QDate first(year, 1, 1);
    const QDate last(year, 12, 31);
    QList<DailyActivityData> days;
    // A year that QDate cannot represent, such as 0, yields an empty list.
    if (!first.isValid() || !last.isValid() || last < first)
        return days;
    // Steps by calendar date and not by 24 hours, so days lengthened or shortened by a clock
    // change are neither skipped nor repeated; 2024 gives 366 days.
    for (QDate day = first; day.isValid() && day <= last; day = day.addDays(1))
        days.append(fromFocus(dayStartIn(day, zoneId), focusByDayStart, zoneId, uuids));
    return days;
}

} // namespace quorvel
