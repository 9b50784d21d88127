#pragma once

#include "planning/ActivityHeatMap.h"
#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// One row of get_year_focus_stats: the focus timer's minutes of one day.
struct YearStatsResponse
{
    QString session_date;
    int total_minutes = 0;

    Json toJson(const JsonOptions &options = {}) const;
    static YearStatsResponse fromJson(const Json &json, const JsonOptions &options = {});
};

// Parameters of get_composite_activity_stats: the year and the zone in which the backend cuts days.
struct CompositeStatsParams
{
    int year_param = 0;
    QString tz;

    Json toJson(const JsonOptions &options = {}) const;
};

// One row of get_composite_activity_stats.
struct CompositeStatsResponse
{
    QString activity_date;
    int focus_minutes = 0;
    int agent_minutes = 0;
    int journal_entries = 0;
    int completed_tasks = 0;
    int composite_score = 0;
    std::optional<int> dictations;

    Json toJson(const JsonOptions &options = {}) const;
    static CompositeStatsResponse fromJson(const Json &json, const JsonOptions &options = {});
};

} // namespace quorvel
