/*
 * Converts a link between two notes among its typed form, its backend row and JSON. The typed form
 * has camelCase keys and a real date; the row has snake_case keys and keeps the date as text. A
 * link becomes row JSON through initFromReference and then the row's toJson, and returns through
 * the row's fromJson and then toEntryReference, where the date text is parsed.
 */
#include "notes/EntryReference.h"

#include "support/DateCoding.h"

namespace quorvel {

Json EntryReference::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("id", id).set("userId", userId).set("sourceEntryId", sourceEntryId);
    writer.set("targetEntryId", targetEntryId).set("createdAt", createdAt);
    return writer.take();
}

EntryReference EntryReference::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    EntryReference reference;
    reference.id = reader.required<QUuid>("id");
    reference.userId = reader.required<QUuid>("userId");
    reference.sourceEntryId = reader.required<QUuid>("sourceEntryId");
    reference.targetEntryId = reader.required<QUuid>("targetEntryId");
    reference.createdAt = reader.required<QDateTime>("createdAt");
    return reference;
}

EntryReferenceDB EntryReferenceDB::initFromReference(const EntryReference &reference)
{
    // Filled by position, so the order must follow the struct's fields. The four ids share one
    // type, and swapping source and target would still compile.
    return EntryReferenceDB{reference.id, reference.userId, reference.sourceEntryId, reference.targetEntryId,
                            DateCoding::formatInternetDateTimeWithFraction(reference.createdAt)};
}

EntryReference EntryReferenceDB::toEntryReference(const Clock &clock) const
{
    // The form with fractional seconds is tried first, the plain form only if that gives nothing.
    std::optional<QDateTime> createdAt = DateCoding::parseInternetDateTimeWithFraction(created_at);
    if (!createdAt)
        createdAt = DateCoding::parseInternetDateTime(created_at);
    // A date neither form can read becomes the clock's current time, so converting the same row
    // twice may give different dates.
    return EntryReference{id, user_id, source_entry_id, target_entry_id, createdAt.value_or(clock.now())};
}

Json EntryReferenceDB::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("id", id).set("user_id", user_id).set("source_entry_id", source_entry_id);
    writer.set("target_entry_id", target_entry_id).set("created_at", created_at);
    return writer.take();
}

EntryReferenceDB EntryReferenceDB::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    EntryReferenceDB row;
    row.id = reader.required<QUuid>("id");
    row.user_id = reader.required<QUuid>("user_id");
    row.source_entry_id = reader.required<QUuid>("source_entry_id");
    row.target_entry_id = reader.required<QUuid>("target_entry_id");
    row.created_at = reader.required<QString>("created_at");
    return row;
}

} // namespace quorvel
