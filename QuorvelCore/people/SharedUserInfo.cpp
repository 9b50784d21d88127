/*
 * Builds the small identity shown beside a note or task and derives the letters for its avatar.
 * Collaborators supply their own name and initials, while a profile's name is chosen here and
 * passed to initialsFrom. avatarInitial picks one letter instead, handing anything that looks like
 * an address to emailInitial. Letters are cut as user-perceived characters and then upper-cased,
 * so an emoji or accented letter is not split. The JSON methods and the hash cover the same five
 * fields that equality compares.
 */
#include "people/SharedUserInfo.h"

#include "people/EntryCollaborator.h"
#include "people/UserProfile.h"
#include "support/TextRules.h"

#include <QtCore/QHashFunctions>

namespace quorvel {

namespace {

// Horizontal whitespace only: line breaks stay part of a display name.
QString trimmedHorizontal(const QString &text)
{
    return trimmedWhitespace(text);
}

// Walks UTF-16 units, which keeps surrogate pairs whole because the separators passed in here are
// plain ASCII characters. Leading, trailing and doubled separators yield no piece, so the result
// can be empty even for non-empty text.
QStringList splitDroppingEmpty(QStringView text, auto isSeparator)
{
    QStringList pieces;
    QString current;
    for (const QChar ch : text) {
        if (isSeparator(ch)) {
            if (!current.isEmpty())
                pieces.append(current);
            current.clear();
        } else {
            current.append(ch);
        }
    }
    if (!current.isEmpty())
        pieces.append(current);
    return pieces;
}

// Works on code points so that digits outside the basic plane are recognised. Letter-like and
// other numerals such as Roman numeral signs or fractions count as digits too: "2024" gives false,
// "2nd" gives true, and an empty piece gives false.
bool hasNonDigit(const QString &piece)
{
    for (const char32_t codePoint : piece.toUcs4()) {
        if (!QChar::isDigit(codePoint) && QChar::category(codePoint) != QChar::Number_Letter
            && QChar::category(codePoint) != QChar::Number_Other)
            return true;
    }
    return false;
}

// Only the ten unaccented letters count; "y" and "é" do not.
bool hasVowel(const QString &piece)
{
    static const QString vowels = QStringLiteral("aeiouAEIOU");
    for (const QChar ch : piece) {
        if (vowels.contains(ch))
            return true;
    }
    return false;
}

} // namespace

SharedUserInfo SharedUserInfo::fromCollaborator(const EntryCollaborator &collaborator)
{
    return SharedUserInfo{collaborator.id, collaborator.initials(), collaborator.displayName(), collaborator.email,
                          collaborator.avatarUrl};
}

SharedUserInfo SharedUserInfo::fromProfile(const UserProfile &profile)
{
    QString name;
    if (profile.fullName && !profile.fullName->isEmpty())
        name = *profile.fullName;
    else if (profile.email)
        name = *profile.email;
    else
        name = QStringLiteral("Me");
    const QString initials = initialsFrom(name);
    return SharedUserInfo{profile.id, initials, name, profile.email, profile.avatarUrl};
}

QString SharedUserInfo::initialsFrom(const QString &displayName)
{
    const QString trimmed = trimmedHorizontal(displayName);
    if (trimmed.isEmpty())
        return QStringLiteral("??");
    // Repeated spaces do not use up a word: "ada  lovelace" gives "AL". A single word gives its
    // first two characters, so "ada" becomes "AD".
    const QStringList words = splitDroppingEmpty(trimmed, [](QChar ch) { return ch == u' '; });
    if (words.size() >= 2)
        return upperCased(graphemePrefix(words.at(0), 1) + graphemePrefix(words.at(1), 1));
    return upperCased(graphemePrefix(trimmed, 2));
}

// Looks for the piece of the local part most like a name. For the local part "42.jk.maria", "42"
// is dropped as all digits, "jk" has no vowel, and "maria" gives "M".
std::optional<QString> SharedUserInfo::emailInitial(const QString &email)
{
    const QStringList atPieces = splitDroppingEmpty(email, [](QChar ch) { return ch == u'@'; });
    const QString localPart = atPieces.isEmpty() ? email : atPieces.first();
    const QStringList pieces = splitDroppingEmpty(localPart, [](QChar ch) {
        return ch == u'.' || ch == u'-' || ch == u'_' || ch == u'+';
    });
    QStringList kept;
    for (const QString &piece : pieces) {
        if (hasNonDigit(piece))
            kept.append(piece);
    }
    QString chosen;
    // With only digits or separators there is no name-like piece, so the whole local part stands
    // in: "123" gives "1".
    if (kept.isEmpty()) {
        chosen = localPart;
    } else {
        // The first kept piece is the default, used when no piece has a vowel.
        chosen = kept.first();
        for (const QString &piece : kept) {
            if (hasVowel(piece)) {
                chosen = piece;
                break;
            }
        }
    }
    if (chosen.isEmpty())
        return std::nullopt;
    return upperCased(graphemePrefix(chosen, 1));
}

// A name containing "@" is treated as an address and not as a name. The real e-mail then takes
// precedence, and the name is parsed as an address only when there is no e-mail.
std::optional<QString> SharedUserInfo::avatarInitial(const std::optional<QString> &name,
                                                     const std::optional<QString> &email)
{
    if (name) {
        const QString trimmed = trimmedWhitespaceAndNewlines(*name);
        if (!trimmed.isEmpty() && !trimmed.contains(u'@'))
            return upperCased(graphemePrefix(trimmed, 1));
    }
    if (email)
        return emailInitial(*email);
    if (name && name->contains(u'@'))
        return emailInitial(*name);
    return std::nullopt;
}

Json SharedUserInfo::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("id", id).set("initials", initials).set("name", name);
    writer.setOptional("email", email).setOptional("avatarUrl", avatarUrl);
    return writer.take();
}

SharedUserInfo SharedUserInfo::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    SharedUserInfo info;
    info.id = reader.required<QUuid>("id");
    info.initials = reader.required<QString>("initials");
    info.name = reader.required<QString>("name");
    info.email = reader.optional<QString>("email");
    info.avatarUrl = reader.optional<QString>("avatarUrl");
    return info;
}

size_t qHash(const SharedUserInfo &info, size_t seed) noexcept
{
    // The has_value flags keep an absent text apart from an empty one, as equality does; without
    // them the two would hash alike.
    return qHashMulti(seed, info.id, info.initials, info.name, info.email.value_or(QString()), info.email.has_value(),
                      info.avatarUrl.value_or(QString()), info.avatarUrl.has_value());
}

Json EntryProcessingError::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.setOptional("stage", stage).setOptional("message", message).setOptional("at", at);
    return writer.take();
}

EntryProcessingError EntryProcessingError::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    EntryProcessingError error;
    error.stage = reader.optional<QString>("stage");
    error.message = reader.optional<QString>("message");
    error.at = reader.optional<QString>("at");
    return error;
}

} // namespace quorvel
