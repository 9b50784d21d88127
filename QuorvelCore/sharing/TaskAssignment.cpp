/*
 * Encodes and decodes a task's assignment columns, with a separate type for clearing them.
 */
#include "sharing/TaskAssignment.h"

namespace quorvel {

Json TaskAssignment::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.setOptional("assigned_to_user_id", assignedToUserId).setOptional("assigned_at", assignedAt);
    writer.setOptional("assigned_by_user_id", assignedByUserId);
    return writer.take();
}

Json ClearTaskAssignment::toJson() const
{
    // Explicit nulls are needed because setOptional leaves absent fields out. No date is written,
    // so no options are taken.
    Json columns = Json::object();
    columns["assigned_to_user_id"] = nullptr;
    columns["assigned_at"] = nullptr;
    columns["assigned_by_user_id"] = nullptr;
    return columns;
}

// All three columns are optional, so an unassigned task decodes to an empty assignment instead of
// failing.
TaskAssignment TaskAssignment::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    TaskAssignment assignment;
    assignment.assignedToUserId = reader.optional<QUuid>("assigned_to_user_id");
    assignment.assignedAt = reader.optional<QDateTime>("assigned_at");
    assignment.assignedByUserId = reader.optional<QUuid>("assigned_by_user_id");
    return assignment;
}

} // namespace quorvel
