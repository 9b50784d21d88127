/*
 * Converts projects shared by other users between backend rows and SharedProject values, and names
 * their owner through the same PersonName rule that shared notes use.
 */
#include "sharing/SharedProject.h"

#include "people/PersonName.h"

namespace quorvel {

QString SharedProject::ownerDisplayName() const
{
    return PersonName::ownerDisplayName(ownerName, ownerEmail);
}

Json SharedProject::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("project_id", projectId).set("project_name", projectName).set("project_color", projectColor);
    writer.set("project_emoji", projectEmoji).set("owner_id", ownerId);
    // Only the owner's name and e-mail may be left out of the result; the other keys are written
    // each time.
    writer.setOptional("owner_name", ownerName).setOptional("owner_email", ownerEmail);
    writer.set("shared_at", sharedAt).set("permissions", permissions);
    return writer.take();
}

// Builds the project key by key from a reader that carries the caller's options. Those options set
// how shared_at is read, so pass the ones used for writing when a value has to survive a round
// trip.
SharedProject SharedProject::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    SharedProject project;
    project.projectId = reader.required<QUuid>("project_id");
    project.projectName = reader.required<QString>("project_name");
    project.projectColor = reader.required<QString>("project_color");
    project.projectEmoji = reader.required<QString>("project_emoji");
    project.ownerId = reader.required<QUuid>("owner_id");
    project.ownerName = reader.optional<QString>("owner_name");
    project.ownerEmail = reader.optional<QString>("owner_email");
    project.sharedAt = reader.required<QDateTime>("shared_at");
    project.permissions = reader.required<SharePermission>("permissions");
    return project;
}

} // namespace quorvel
