#pragma once

#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// One accepted connection of the signed-in user. Identity is the connection id; the other user is
// `collaboratorId`.
struct Collaborator
{
    QUuid id;
    QUuid collaboratorId;
    std::optional<QString> email;
    std::optional<QString> fullName;
    std::optional<QString> username;
    std::optional<QString> avatarUrl;
    QDateTime connectedAt;

    QString displayName() const;
    QString initials() const;

    // The backend's snake_case form (connection_id, collaborator_id, …).
    Json toJson(const JsonOptions &options = {}) const;
    static Collaborator fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const Collaborator &a, const Collaborator &b) { return a.id == b.id; }
};

size_t qHash(const Collaborator &collaborator, size_t seed = 0) noexcept;

} // namespace quorvel
