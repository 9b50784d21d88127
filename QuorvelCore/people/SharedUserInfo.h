#pragma once

#include "support/Json.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

struct EntryCollaborator;
struct UserProfile;

// Display identity of a user shown beside a note or a task.
struct SharedUserInfo
{
    QUuid id;
    QString initials;
    QString name;
    std::optional<QString> email;
    std::optional<QString> avatarUrl;

    static SharedUserInfo fromCollaborator(const EntryCollaborator &collaborator);
    static SharedUserInfo fromProfile(const UserProfile &profile);

    static QString initialsFrom(const QString &displayName);
    static std::optional<QString> avatarInitial(const std::optional<QString> &name, const std::optional<QString> &email);
    static std::optional<QString> emailInitial(const QString &email);

    Json toJson(const JsonOptions &options = {}) const;
    static SharedUserInfo fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const SharedUserInfo &, const SharedUserInfo &) = default;
};

size_t qHash(const SharedUserInfo &info, size_t seed = 0) noexcept;

// The last error the backend recorded while processing a note. `at` is the backend's text, never parsed.
struct EntryProcessingError
{
    std::optional<QString> stage;
    std::optional<QString> message;
    std::optional<QString> at;

    Json toJson(const JsonOptions &options = {}) const;
    static EntryProcessingError fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const EntryProcessingError &, const EntryProcessingError &) = default;
};

} // namespace quorvel
