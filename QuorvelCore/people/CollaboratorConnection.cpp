/*
 * Converts stored connections and the bodies of new requests to and from JSON. The full row
 * carries its own id, dates and an enum status, whereas a request carries just the two users and a
 * text status.
 */
#include "people/CollaboratorConnection.h"

namespace quorvel {

Json CollaboratorConnection::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("id", id).set("requester_id", requesterId).set("recipient_id", recipientId);
    writer.set("status", status).set("created_at", createdAt).setOptional("accepted_at", acceptedAt);
    writer.set("updated_at", updatedAt);
    return writer.take();
}

CollaboratorConnection CollaboratorConnection::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    CollaboratorConnection connection;
    connection.id = reader.required<QUuid>("id");
    connection.requesterId = reader.required<QUuid>("requester_id");
    connection.recipientId = reader.required<QUuid>("recipient_id");
    connection.status = reader.required<ConnectionStatus>("status");
    connection.createdAt = reader.required<QDateTime>("created_at");
    // The one optional field: a connection can exist without an acceptance date, for example while
    // it is pending.
    connection.acceptedAt = reader.optional<QDateTime>("accepted_at");
    connection.updatedAt = reader.required<QDateTime>("updated_at");
    return connection;
}

Json CreateConnectionRequest::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("requester_id", requesterId).set("recipient_id", recipientId).set("status", status);
    return writer.take();
}

CreateConnectionRequest CreateConnectionRequest::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    // The request has no default constructor, so both ids must be read before the object can
    // exist.
    CreateConnectionRequest request(reader.required<QUuid>("requester_id"), reader.required<QUuid>("recipient_id"));
    // Replaces the constructor's "pending" with the text that was read. Being a plain string, it
    // is not checked against ConnectionStatus here.
    request.status = reader.required<QString>("status");
    return request;
}

} // namespace quorvel
