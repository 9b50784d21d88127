/*
 * Handles the JSON and display names of open connection requests in both directions, received and
 * sent. Two templates hold the parts the types share, and each type supplies what differs: the
 * other user's id, the date and their keys. Writing goes through invitationJson() completely,
 * while reading shares only the profile fields.
 */
#include "people/ConnectionInvitation.h"

#include "people/PersonName.h"

namespace quorvel {

namespace {

// The two requests share one row shape apart from the other user's key and the date's key.
template<typename Invitation>
Json invitationJson(const Invitation &invitation, const QUuid &otherId, const char *otherKey,
                    const QDateTime &at, const char *atKey, const JsonOptions &options)
{
    // The other id and the date come in as arguments because the two types name those members
    // differently. A received request passes "requester_id" and "requested_at", a sent one
    // "recipient_id" and "sent_at".
    JsonWriter writer(options);
    writer.set("invitation_id", invitation.id).set(otherKey, otherId);
    writer.setOptional("email", invitation.email).setOptional("full_name", invitation.fullName);
    writer.setOptional("username", invitation.username).setOptional("avatar_url", invitation.avatarUrl);
    writer.set(atKey, at);
    return writer.take();
}

// Fills only the four optional profile fields and works for any type with members of these names.
// The caller must read the ids and the date itself.
template<typename Invitation>
void readNames(const JsonReader &reader, Invitation &invitation)
{
    invitation.email = reader.optional<QString>("email");
    invitation.fullName = reader.optional<QString>("full_name");
    invitation.username = reader.optional<QString>("username");
    invitation.avatarUrl = reader.optional<QString>("avatar_url");
}

} // namespace

QString CollaboratorInvitation::displayName() const
{
    // "Someone" lets the requester be named inside a sentence even when no name, username or email
    // is known.
    return PersonName::displayName(fullName, username, email, QStringLiteral("Someone"));
}

QString CollaboratorInvitation::initials() const
{
    return PersonName::initials(fullName, username, email);
}

Json CollaboratorInvitation::toJson(const JsonOptions &options) const
{
    return invitationJson(*this, requesterId, "requester_id", requestedAt, "requested_at", options);
}

CollaboratorInvitation CollaboratorInvitation::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    CollaboratorInvitation invitation;
    invitation.id = reader.required<QUuid>("invitation_id");
    invitation.requesterId = reader.required<QUuid>("requester_id");
    // These keys must stay the same as those in invitationJson(), or a written invitation would
    // lose its names when read back.
    readNames(reader, invitation);
    invitation.requestedAt = reader.required<QDateTime>("requested_at");
    return invitation;
}

QString SentInvitation::displayName() const
{
    // Same order of choice as for a received request, but the fallback for a nameless recipient is
    // "Unknown".
    return PersonName::displayName(fullName, username, email, QStringLiteral("Unknown"));
}

Json SentInvitation::toJson(const JsonOptions &options) const
{
    return invitationJson(*this, recipientId, "recipient_id", sentAt, "sent_at", options);
}

SentInvitation SentInvitation::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    SentInvitation invitation;
    invitation.id = reader.required<QUuid>("invitation_id");
    invitation.recipientId = reader.required<QUuid>("recipient_id");
    readNames(reader, invitation);
    invitation.sentAt = reader.required<QDateTime>("sent_at");
    return invitation;
}

} // namespace quorvel
