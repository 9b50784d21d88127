/*
 * Keeps everything known about a note's source in one table: its stored text, label, symbol and
 * colour name. The text, label, symbol and colour functions pick a row by the enumerator's value,
 * while parsing searches the rows by text.
 */
#include "notes/EntrySourceType.h"

#include <array>

namespace quorvel {

namespace {

struct SourceRow
{
    EntrySourceType type;
    const char16_t *text;
    const char16_t *label;
    const char16_t *symbol;
    const char16_t *color;
};

// Rows must stand in the enum's order, because rowOf() uses the enumerator as an index: meeting is
// 4 and takes the fifth row. A new enumerator needs its row at the same position, and the array
// size must grow with it.
constexpr std::array<SourceRow, 6> kSources{{
    {EntrySourceType::voice, u"voice", u"Voice", u"waveform", u"cyan"},
    {EntrySourceType::text, u"text", u"Text", u"keyboard", u"gray"},
    {EntrySourceType::share, u"share", u"Shared", u"square.and.arrow.up", u"blue"},
    {EntrySourceType::ixa, u"ixa", u"Tuvo", u"sparkles", u"purple"},
    {EntrySourceType::meeting, u"meeting", u"Meeting", u"video.fill", u"pink"},
    {EntrySourceType::claude, u"claude", u"Claude", u"bubble.left.and.text.bubble.right", u"orange"},
}};

const SourceRow &rowOf(EntrySourceType type)
{
    return kSources[static_cast<std::size_t>(type)];
}

} // namespace

QString toString(EntrySourceType type)
{
    return QString::fromUtf16(rowOf(type).text);
}

// The comparison is exact and case-sensitive: "voice" parses, "Voice" gives nullopt.
std::optional<EntrySourceType> parseEntrySourceType(QStringView text)
{
    for (const auto &row : kSources) {
        if (text == QStringView(row.text))
            return row.type;
    }
    return std::nullopt;
}

QList<EntrySourceType> allEntrySourceTypes()
{
    QList<EntrySourceType> all;
    for (const auto &row : kSources)
        all.append(row.type);
    return all;
}

QString label(EntrySourceType type)
{
    return QString::fromUtf16(rowOf(type).label);
}

QString symbolName(EntrySourceType type)
{
    return QString::fromUtf16(rowOf(type).symbol);
}

QString colorName(EntrySourceType type)
{
    return QString::fromUtf16(rowOf(type).color);
}

} // namespace quorvel
