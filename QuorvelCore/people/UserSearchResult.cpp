/*
 * Turns people-search rows into values and supplies the two text lines and the badge letters for
 * each. The name line and initials follow PersonName, with "Unknown" as the last resort, and
 * subtitle is chosen to complement the name line.
 */
#include "people/UserSearchResult.h"

#include "people/PersonName.h"

#include <QtCore/QHashFunctions>

namespace quorvel {

namespace {

bool presentAndNotEmpty(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace

QString UserSearchResult::displayName() const
{
    return PersonName::displayName(fullName, username, email, QStringLiteral("Unknown"));
}

QString UserSearchResult::initials() const
{
    return PersonName::initials(fullName, username, email);
}

// Without a full name the name line already shows "@" and the username, so the e-mail is used here
// to avoid repeating it. The result is unset when that e-mail is absent.
std::optional<QString> UserSearchResult::subtitle() const
{
    if (presentAndNotEmpty(fullName) && presentAndNotEmpty(username))
        return QStringLiteral("@") + *username;
    return email;
}

Json UserSearchResult::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("user_id", id);
    writer.setOptional("email", email).setOptional("full_name", fullName).setOptional("username", username);
    writer.setOptional("avatar_url", avatarUrl);
    return writer.take();
}

UserSearchResult UserSearchResult::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    UserSearchResult result;
    result.id = reader.required<QUuid>("user_id");
    result.email = reader.optional<QString>("email");
    result.fullName = reader.optional<QString>("full_name");
    result.username = reader.optional<QString>("username");
    result.avatarUrl = reader.optional<QString>("avatar_url");
    return result;
}

// Must stay on the id alone, because equality ignores the other fields and equal values need equal
// hashes.
size_t qHash(const UserSearchResult &result, size_t seed) noexcept
{
    return qHash(result.id, seed);
}

} // namespace quorvel
