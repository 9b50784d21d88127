#pragma once

#include <QtCore/QString>

#include <optional>

namespace quorvel {

// How a person is named from a profile-like triple. Nothing is trimmed: a name of spaces is not empty.
namespace PersonName {

// The full name, else "@" + username, else the e-mail (even an empty one), else `fallback`.
QString displayName(const std::optional<QString> &fullName, const std::optional<QString> &username,
                    const std::optional<QString> &email, const QString &fallback);

// Up to two upper-cased user-perceived characters: the first of each of the full name's first two
// pieces split at every single space (empty pieces contribute nothing), or the first two of a one-piece
// name; else the first two of the username, else of the e-mail; else "??".
QString initials(const std::optional<QString> &fullName, const std::optional<QString> &username,
                 const std::optional<QString> &email);

// An owner as a share names them: the name when not empty, else the e-mail (even an empty one), else
// "Unknown".
QString ownerDisplayName(const std::optional<QString> &ownerName, const std::optional<QString> &ownerEmail);

} // namespace PersonName

} // namespace quorvel
