#pragma once

#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// A connection request another user sent to the signed-in user, still open ("get_pending_invitations").
struct CollaboratorInvitation
{
    QUuid id;
    QUuid requesterId;
    std::optional<QString> email;
    std::optional<QString> fullName;
    std::optional<QString> username;
    std::optional<QString> avatarUrl;
    QDateTime requestedAt;

    // Names the requester; "Someone" when nothing names them.
    QString displayName() const;
    QString initials() const;

    Json toJson(const JsonOptions &options = {}) const;
    static CollaboratorInvitation fromJson(const Json &json, const JsonOptions &options = {});
};

// A connection request the signed-in user sent, still open ("get_sent_invitations").
struct SentInvitation
{
    QUuid id;
    QUuid recipientId;
    std::optional<QString> email;
    std::optional<QString> fullName;
    std::optional<QString> username;
    std::optional<QString> avatarUrl;
    QDateTime sentAt;

    QString displayName() const;

    Json toJson(const JsonOptions &options = {}) const;
    static SentInvitation fromJson(const Json &json, const JsonOptions &options = {});
};

} // namespace quorvel
