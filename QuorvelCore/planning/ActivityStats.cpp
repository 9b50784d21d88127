/*
 * Converts the rows and parameters of the activity statistics calls to and from JSON. The field
 * names match the backend's keys, and dates stay as text here, to be parsed by whoever turns the
 * rows into heat-map days.
 */
#include "planning/ActivityStats.h"

namespace quorvel {

Json YearStatsResponse::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("session_date", session_date).set("total_minutes", total_minutes);
    return writer.take();
}

YearStatsResponse YearStatsResponse::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    // Filled by position, so the order has to follow the declaration of the fields.
    return YearStatsResponse{reader.required<QString>("session_date"), reader.required<int>("total_minutes")};
}

// There is no matching fromJson, since these values are only sent.
Json CompositeStatsParams::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("year_param", year_param).set("tz", tz);
    return writer.take();
}

Json CompositeStatsResponse::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("activity_date", activity_date).set("focus_minutes", focus_minutes).set("agent_minutes", agent_minutes);
    writer.set("journal_entries", journal_entries).set("completed_tasks", completed_tasks);
    // Left to setOptional because an unset count is not the same as a count of 0.
    writer.set("composite_score", composite_score).setOptional("dictations", dictations);
    return writer.take();
}

CompositeStatsResponse CompositeStatsResponse::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    CompositeStatsResponse row;
    row.activity_date = reader.required<QString>("activity_date");
    row.focus_minutes = reader.required<int>("focus_minutes");
    row.agent_minutes = reader.required<int>("agent_minutes");
    row.journal_entries = reader.required<int>("journal_entries");
    row.completed_tasks = reader.required<int>("completed_tasks");
    row.composite_score = reader.required<int>("composite_score");
    // The one count a row may lack; it stays unset here, and the choice of 0 is left to the reader
    // of the row. The other fields are required.
    row.dictations = reader.optional<int>("dictations");
    return row;
}

} // namespace quorvel
