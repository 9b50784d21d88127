#pragma once

#include "support/Json.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// A user found by the people search ("search_users"). Identity and equality are the user id alone.
struct UserSearchResult
{
    QUuid id;
    std::optional<QString> email;
    std::optional<QString> fullName;
    std::optional<QString> username;
    std::optional<QString> avatarUrl;

    QString displayName() const;
    QString initials() const;
    // The second line under the name: "@username" when the name line is the full name, else the e-mail.
    std::optional<QString> subtitle() const;

    Json toJson(const JsonOptions &options = {}) const;
    static UserSearchResult fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const UserSearchResult &a, const UserSearchResult &b) { return a.id == b.id; }
};

size_t qHash(const UserSearchResult &result, size_t seed = 0) noexcept;

} // namespace quorvel
