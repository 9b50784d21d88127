/*
 * Converts an accepted connection to and from the backend's JSON and derives the name and initials
 * shown for the other person. The two ids are easy to confuse: id travels as connection_id, while
 * collaboratorId is the other user.
 */
#include "people/Collaborator.h"

#include "people/PersonName.h"

#include <QtCore/QHashFunctions>

namespace quorvel {

QString Collaborator::displayName() const
{
    return PersonName::displayName(fullName, username, email, QStringLiteral("Unknown"));
}

QString Collaborator::initials() const
{
    return PersonName::initials(fullName, username, email);
}

Json Collaborator::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("connection_id", id).set("collaborator_id", collaboratorId);
    writer.setOptional("email", email).setOptional("full_name", fullName).setOptional("username", username);
    writer.setOptional("avatar_url", avatarUrl);
    writer.set("connected_at", connectedAt);
    return writer.take();
}

// Both ids and the connection date are required; the four profile fields may be absent, and
// displayName() and initials() cope with that through their fallbacks.
Collaborator Collaborator::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    Collaborator collaborator;
    collaborator.id = reader.required<QUuid>("connection_id");
    collaborator.collaboratorId = reader.required<QUuid>("collaborator_id");
    collaborator.email = reader.optional<QString>("email");
    collaborator.fullName = reader.optional<QString>("full_name");
    collaborator.username = reader.optional<QString>("username");
    collaborator.avatarUrl = reader.optional<QString>("avatar_url");
    collaborator.connectedAt = reader.required<QDateTime>("connected_at");
    return collaborator;
}

// Hashes the connection id alone because operator== compares nothing else; mixing in another field
// could give equal collaborators different hashes and break QSet and QHash lookups.
size_t qHash(const Collaborator &collaborator, size_t seed) noexcept
{
    return qHash(collaborator.id, seed);
}

} // namespace quorvel
