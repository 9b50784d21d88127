#pragma once

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// The signed-in user's profile, as far as display identities need it.
struct UserProfile
{
    QUuid id;
    std::optional<QString> email;
    std::optional<QString> fullName;
    std::optional<QString> avatarUrl;
};

} // namespace quorvel
