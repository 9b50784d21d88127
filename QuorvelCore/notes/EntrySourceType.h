#pragma once

#include "support/Json.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

namespace quorvel {

// Where a note came from. `ixa` marks notes the assistant made.
enum class EntrySourceType { voice, text, share, ixa, meeting, claude };

QString toString(EntrySourceType type);
std::optional<EntrySourceType> parseEntrySourceType(QStringView text);
QList<EntrySourceType> allEntrySourceTypes();

QString label(EntrySourceType type);
QString symbolName(EntrySourceType type);
// The system colour's name; the app's palette turns it into a colour for light and dark.
QString colorName(EntrySourceType type);

template<>
struct JsonValueCoding<EntrySourceType> : TextEnumJsonCoding<EntrySourceType, parseEntrySourceType, toString>
{
};

} // namespace quorvel
