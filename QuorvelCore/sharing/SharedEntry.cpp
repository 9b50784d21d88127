/*
 * Turns rows about shared notes into SharedEntry values and back, key by key in snake_case. The
 * reading and writing directions must name the same keys, so a new field needs a line in both.
 */
#include "sharing/SharedEntry.h"

#include "people/PersonName.h"

namespace quorvel {

QString SharedEntry::ownerDisplayName() const
{
    return PersonName::ownerDisplayName(ownerName, ownerEmail);
}

Json SharedEntry::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("id", id).set("entry_id", entryId).set("owner_id", ownerId);
    writer.setOptional("owner_name", ownerName).setOptional("owner_email", ownerEmail);
    writer.set("shared_at", sharedAt).set("permissions", permissions);
    return writer.take();
}

// The owner's name and e-mail may be absent; the other five keys are required. Permissions are
// required too, so the struct's read-only default never stands in for a missing value here.
SharedEntry SharedEntry::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    SharedEntry entry;
    entry.id = reader.required<QUuid>("id");
    entry.entryId = reader.required<QUuid>("entry_id");
    entry.ownerId = reader.required<QUuid>("owner_id");
    entry.ownerName = reader.optional<QString>("owner_name");
    entry.ownerEmail = reader.optional<QString>("owner_email");
    entry.sharedAt = reader.required<QDateTime>("shared_at");
    entry.permissions = reader.required<SharePermission>("permissions");
    return entry;
}

} // namespace quorvel
