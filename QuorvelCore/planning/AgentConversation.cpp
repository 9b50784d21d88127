/*
 * Carries one conversation between the backend's row with text times, an in-memory value with real
 * date-times, and that value's own JSON. A row is read by AgentConversationDB::fromJson and then
 * turned into the value by initFromDB; nothing here leads back from the value to a row. The two
 * JSON forms are not interchangeable, because the row uses snake_case keys and the value camelCase
 * ones.
 */
#include "planning/AgentConversation.h"

#include "support/Clock.h"
#include "support/PostgresTimestamp.h"

namespace quorvel {

Json AgentConversationDB::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("id", id).set("user_id", user_id).set("started_at", started_at).setOptional("ended_at", ended_at);
    writer.setOptional("duration_seconds", duration_seconds).set("message_count", message_count);
    writer.set("created_at", created_at).set("updated_at", updated_at);
    return writer.take();
}

// Times are taken over as text without being checked, so a malformed one passes here and is only
// handled later, in initFromDB.
AgentConversationDB AgentConversationDB::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    AgentConversationDB row;
    row.id = reader.required<QUuid>("id");
    row.user_id = reader.required<QString>("user_id");
    row.started_at = reader.required<QString>("started_at");
    row.ended_at = reader.optional<QString>("ended_at");
    row.duration_seconds = reader.optional<int>("duration_seconds");
    row.message_count = reader.required<int>("message_count");
    row.created_at = reader.required<QString>("created_at");
    row.updated_at = reader.required<QString>("updated_at");
    return row;
}

AgentConversation AgentConversation::initFromDB(const AgentConversationDB &row, const Clock &clock)
{
    // The clock is read once so that the fallbacks agree: if both started_at and created_at are
    // unreadable, the two times come out equal.
    const QDateTime now = clock.now();
    AgentConversation conversation;
    conversation.id = row.id;
    conversation.userId = row.user_id;
    conversation.startedAt = parseServerTimestamp(row.started_at).value_or(now);
    // No fallback to now here, as an invented end would make an open conversation look finished.
    // The duration below is copied, not worked out from the two times, so it can be set while the
    // end is none.
    conversation.endedAt = parseServerTimestamp(row.ended_at);
    conversation.durationSeconds = row.duration_seconds;
    conversation.messageCount = row.message_count;
    conversation.createdAt = parseServerTimestamp(row.created_at).value_or(now);
    conversation.updatedAt = parseServerTimestamp(row.updated_at).value_or(now);
    return conversation;
}

Json AgentConversation::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("id", id).set("userId", userId).set("startedAt", startedAt).setOptional("endedAt", endedAt);
    writer.setOptional("durationSeconds", durationSeconds).set("messageCount", messageCount);
    writer.set("createdAt", createdAt).set("updatedAt", updatedAt);
    return writer.take();
}

// Stricter than initFromDB: no clock takes part, so a required time is never replaced by the
// current one.
AgentConversation AgentConversation::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    AgentConversation conversation;
    conversation.id = reader.required<QUuid>("id");
    conversation.userId = reader.required<QString>("userId");
    conversation.startedAt = reader.required<QDateTime>("startedAt");
    conversation.endedAt = reader.optional<QDateTime>("endedAt");
    conversation.durationSeconds = reader.optional<int>("durationSeconds");
    conversation.messageCount = reader.required<int>("messageCount");
    conversation.createdAt = reader.required<QDateTime>("createdAt");
    conversation.updatedAt = reader.required<QDateTime>("updatedAt");
    return conversation;
}

} // namespace quorvel
