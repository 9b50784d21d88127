#pragma once

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>
#include <string_view>

namespace quorvel {

// The letter case of a UUID's text is part of each wire form; pick it explicitly, never normalise.
enum class UuidCase { upper, lower };

// 36-character hyphenated text, no braces.
QString upperText(const QUuid &id);
QString lowerText(const QUuid &id);
QString uuidText(const QUuid &id, UuidCase letterCase);

// Reads the 36-character hyphenated form (8-4-4-4-12 hex digits) in either case; anything else,
// braces included, gives nothing.
std::optional<QUuid> parseUuidText(QStringView text);
// The same from UTF-8 bytes.
std::optional<QUuid> parseUuidText(std::string_view utf8);

} // namespace quorvel
