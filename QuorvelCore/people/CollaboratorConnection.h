#pragma once

#include "people/ConnectionStatus.h"
#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// A row of the connection table between two users.
struct CollaboratorConnection
{
    QUuid id;
    QUuid requesterId;
    QUuid recipientId;
    ConnectionStatus status = ConnectionStatus::pending;
    QDateTime createdAt;
    std::optional<QDateTime> acceptedAt;
    QDateTime updatedAt;

    Json toJson(const JsonOptions &options = {}) const;
    static CollaboratorConnection fromJson(const Json &json, const JsonOptions &options = {});
};

// The insert body of a new connection request; a new request is always "pending".
struct CreateConnectionRequest
{
    CreateConnectionRequest(const QUuid &requester, const QUuid &recipient)
        : requesterId(requester), recipientId(recipient)
    {
    }

    QUuid requesterId;
    QUuid recipientId;
    QString status = QStringLiteral("pending");

    Json toJson(const JsonOptions &options = {}) const;
    static CreateConnectionRequest fromJson(const Json &json, const JsonOptions &options = {});
};

} // namespace quorvel
