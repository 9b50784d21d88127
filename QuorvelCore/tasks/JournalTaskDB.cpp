/*
 * Converts a task row, and the note a read may embed in it, between backend JSON and plain
 * structs. Reading takes each column by key through a JsonReader, and writing puts the same keys
 * back through a JsonWriter. The key lists of toJson and fromJson have to stay in step with the
 * struct: a column added to only one of them is lost in a round trip.
 */
#include "tasks/JournalTaskDB.h"

namespace quorvel {

// Just "id" is certain to appear: a note with no title, tags or project gives an object with that
// single key.
Json JournalTaskDB::EmbeddedEntry::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("id", id).setOptional("title", title).setOptional("tags", tags).setOptional("project_id", project_id);
    return writer.take();
}

// A note without an id throws instead of yielding an entry with an empty one.
JournalTaskDB::EmbeddedEntry JournalTaskDB::EmbeddedEntry::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    EmbeddedEntry entry;
    entry.id = reader.required<QString>("id");
    entry.title = reader.optional<QString>("title");
    entry.tags = reader.optional<QList<QString>>("tags");
    entry.project_id = reader.optional<QString>("project_id");
    return entry;
}

// Because unset optionals are left out, this output cannot clear a column: an unset description
// says nothing about the description. A row read with "entry_id": null is written back without
// that key.
Json JournalTaskDB::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("id", id).setOptional("entry_id", entry_id).set("user_id", user_id).set("title", title);
    writer.setOptional("description", description).set("priority", priority).set("order", order);
    writer.set("is_completed", is_completed).set("added_to_todo_list", added_to_todo_list);
    writer.setOptional("completed_at", completed_at).set("created_at", created_at);
    writer.setOptional("scheduled_date", scheduled_date).setOptional("project_id", project_id);
    writer.setOptional("is_recurring", is_recurring).setOptional("recurrence_frequency", recurrence_frequency);
    writer.setOptional("parent_task_id", parent_task_id).setOptional("recurrence_end_date", recurrence_end_date);
    writer.setOptional("assigned_to_user_id", assigned_to_user_id).setOptional("assigned_at", assigned_at);
    writer.setOptional("assigned_by_user_id", assigned_by_user_id).setOptional("was_auto_added", was_auto_added);
    writer.setOptional("eisenhower_quadrant", eisenhower_quadrant).setOptional("list_rank", list_rank);
    writer.setOptional("remind_at", remind_at).setOptional("reminded_at", reminded_at);
    writer.setOptional("journal_entries", journal_entries);
    return writer.take();
}

// The first required key that fails ends the read by throwing, so no half-filled row reaches the
// caller.
JournalTaskDB JournalTaskDB::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    JournalTaskDB row;
    row.id = reader.required<QString>("id");
    row.entry_id = reader.optional<QString>("entry_id");
    row.user_id = reader.required<QString>("user_id");
    row.title = reader.required<QString>("title");
    row.description = reader.optional<QString>("description");
    row.priority = reader.required<QString>("priority");
    // The struct's defaults do not stand in for missing values: a row without "order" throws and
    // does not become 0.
    row.order = reader.required<qint64>("order");
    row.is_completed = reader.required<bool>("is_completed");
    row.added_to_todo_list = reader.required<bool>("added_to_todo_list");
    row.completed_at = reader.optional<QString>("completed_at");
    row.created_at = reader.required<QString>("created_at");
    row.scheduled_date = reader.optional<QString>("scheduled_date");
    row.project_id = reader.optional<QString>("project_id");
    // Three states are kept apart here: true, false and not sent.
    row.is_recurring = reader.optional<bool>("is_recurring");
    row.recurrence_frequency = reader.optional<QString>("recurrence_frequency");
    row.parent_task_id = reader.optional<QString>("parent_task_id");
    row.recurrence_end_date = reader.optional<QString>("recurrence_end_date");
    row.assigned_to_user_id = reader.optional<QString>("assigned_to_user_id");
    row.assigned_at = reader.optional<QString>("assigned_at");
    row.assigned_by_user_id = reader.optional<QString>("assigned_by_user_id");
    row.was_auto_added = reader.optional<bool>("was_auto_added");
    row.eisenhower_quadrant = reader.optional<QString>("eisenhower_quadrant");
    row.list_rank = reader.optional<double>("list_rank");
    row.remind_at = reader.optional<QString>("remind_at");
    row.reminded_at = reader.optional<QString>("reminded_at");
    // Stays empty when the read did not embed the note, even if entry_id is set.
    row.journal_entries = reader.optional<EmbeddedEntry>("journal_entries");
    return row;
}

} // namespace quorvel
