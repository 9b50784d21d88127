#pragma once

#include "support/Color.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

class UuidSource;

// The six levels of the heat map, from less to more; the raw value is the label.
enum class HeatMapIntensity { none, minimal, low, medium, high, veryHigh };

QString toString(HeatMapIntensity intensity);
std::optional<HeatMapIntensity> parseHeatMapIntensity(QStringView text);
QList<HeatMapIntensity> allHeatMapIntensities();
// The level of a day's combined score in minutes: 0, 1–10, 11–30, 31–60, 61–120, above.
HeatMapIntensity heatMapIntensity(int compositeScore);
QString label(HeatMapIntensity intensity);
QString rangeLabel(HeatMapIntensity intensity);
// Only `none` differs between light and dark.
Color color(HeatMapIntensity intensity, ColorAppearance appearance = ColorAppearance::light);

// One day of the activity heat map. The id is new for every value made and names no day.
struct DailyActivityData
{
    QUuid id;
    QDateTime date;
    int focusMinutes = 0;
    int agentMinutes = 0;
    int journalEntries = 0;
    int completedTasks = 0;
    int dictations = 0;
    int compositeScore = 0;

    // The score comes before the dictations here, unlike the fields.
    static DailyActivityData make(const QDateTime &date, int focusMinutes, int agentMinutes, int journalEntries,
                                  int completedTasks, int compositeScore, int dictations, UuidSource &uuids);

    HeatMapIntensity intensity() const;
    // "45 min focus • 12 tasks (+20 min)": the counts above zero with their capped bonus; no date, no score.
    QString tooltip() const;

    // A day from focus minutes alone, keyed by the start of the day in the zone of `zoneId` (the device's
    // for an empty id); 0 for a day the map lacks.
    static DailyActivityData fromFocus(const QDateTime &date, const QMap<QDateTime, int> &focusByDayStart,
                                       const QString &zoneId, UuidSource &uuids);
    // Every day of the year in order, January 1 to December 31.
    static QList<DailyActivityData> yearFromFocus(int year, const QMap<QDateTime, int> &focusByDayStart,
                                                  const QString &zoneId, UuidSource &uuids);
};

// A year of heat-map days.
struct YearFocusStats
{
    int year = 0;
    QList<DailyActivityData> dailyData;
};

} // namespace quorvel
