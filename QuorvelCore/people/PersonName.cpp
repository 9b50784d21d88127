/*
 * Derives names and initials from whatever profile fields are known. Full name comes first, then
 * username, then email, then a fallback.
 */
#include "people/PersonName.h"

#include "support/TextRules.h"

#include <QtCore/QStringList>

namespace quorvel::PersonName {

namespace {

// Treats an empty name like a missing one, so the next source gets its turn.
bool presentAndNotEmpty(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace

QString displayName(const std::optional<QString> &fullName, const std::optional<QString> &username,
                    const std::optional<QString> &email, const QString &fallback)
{
    if (presentAndNotEmpty(fullName))
        return *fullName;
    if (presentAndNotEmpty(username))
        return u'@' + *username;
    // Only presence counts for the email: an empty one is returned as it is, ahead of the
    // fallback.
    if (email)
        return *email;
    return fallback;
}

QString initials(const std::optional<QString> &fullName, const std::optional<QString> &username,
                 const std::optional<QString> &email)
{
    if (presentAndNotEmpty(fullName)) {
        // Empty pieces count: "alpha  beta" splits into "alpha", "", "beta".
        const QStringList pieces = splitKeepingEmpty(*fullName, u" ");
        // Only the first two pieces count: "alpha beta gamma" gives "AB". With a double space the
        // second piece is empty, so "alpha  beta" gives just "A".
        if (pieces.size() >= 2)
            return upperCased(graphemePrefix(pieces.at(0), 1) + graphemePrefix(pieces.at(1), 1));
        // A single word gives its first two characters: "alpha" becomes "AL".
        return upperCased(graphemePrefix(*fullName, 2));
    }
    if (presentAndNotEmpty(username))
        return upperCased(graphemePrefix(*username, 2));
    if (email)
        return upperCased(graphemePrefix(*email, 2));
    return QStringLiteral("??");
}

QString ownerDisplayName(const std::optional<QString> &ownerName, const std::optional<QString> &ownerEmail)
{
    if (presentAndNotEmpty(ownerName))
        return *ownerName;
    if (ownerEmail)
        return *ownerEmail;
    return QStringLiteral("Unknown");
}

} // namespace quorvel::PersonName
