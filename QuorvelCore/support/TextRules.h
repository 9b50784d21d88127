#pragma once

#include "support/IcuRegex.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

namespace quorvel {

// ---- character classes --------------------------------------------------------------------------
// Whitespace: the tab and the Unicode space separators (category Zs, no-break space included).
bool isWhitespace(char32_t codePoint);
// Newlines: U+000A to U+000D, U+0085, U+2028, U+2029.
bool isNewline(char32_t codePoint);
bool isWhitespaceOrNewline(char32_t codePoint);

QString trimmedWhitespace(QStringView text);
QString trimmedWhitespaceAndNewlines(QStringView text);
// Only U+0020 and tabs, so other white space and line breaks stay.
QString trimmedSpacesAndTabs(QStringView text);
// A user-perceived character (one grapheme cluster) is white space when each of its code points is
// white space or a newline.
bool isWhitespaceCharacter(QStringView character);
// Splits at every occurrence of `separator`, empty pieces included.
QStringList splitKeepingEmpty(QStringView text, QStringView separator);

// ---- case and normalisation ---------------------------------------------------------------------
// Full Unicode case mapping with no locale rules ("ß" upper-cases to "SS").
QString upperCased(QStringView text);
QString lowerCased(QStringView text);
// Unicode full case folding ("Straße" and "STRASSE" fold alike).
QString caseFolded(QStringView text);
// Whether the folded needle occurs in the folded haystack; an empty needle never does.
bool containsIgnoringCase(QStringView haystack, QStringView needle);
// Canonical composition (NFC).
QString nfc(QStringView text);

// ---- ordering -----------------------------------------------------------------------------------
// Negative, zero or positive by Unicode code point (not UTF-16 unit, not locale): "Z" < "a" < "é" < "😀".
int compareCodePoints(QStringView a, QStringView b);
// The same after NFC on both sides, so canonically equivalent texts compare equal.
int compareCanonical(QStringView a, QStringView b);

// The order a file manager lists names in, for the user's locale: case ignored, accents kept, digits
// compared by their value ("Plan 2" before "Plan 10"); equal names fall back to compareCanonical.
class LocalizedStandardOrder
{
public:
    LocalizedStandardOrder();
    ~LocalizedStandardOrder();
    LocalizedStandardOrder(const LocalizedStandardOrder &) = delete;
    LocalizedStandardOrder &operator=(const LocalizedStandardOrder &) = delete;

    int compare(QStringView a, QStringView b) const;
    bool operator()(QStringView a, QStringView b) const { return compare(a, b) < 0; }

private:
    struct Collator;
    std::unique_ptr<Collator> m_collator;
};

// ---- user-perceived characters (extended grapheme clusters) -------------------------------------
qsizetype graphemeCount(QStringView text);
QStringList graphemeClusters(QStringView text);
// The first `count` characters (the whole text when it has fewer).
QString graphemePrefix(QStringView text, qsizetype count);
// The text without its first `count` characters.
QString graphemeDropPrefix(QStringView text, qsizetype count);
// The last `count` characters.
QString graphemeSuffix(QStringView text, qsizetype count);

// ---- numbers ------------------------------------------------------------------------------------
// Reads a 32-bit float the way the C library does in the C locale ("1e3", "+.5", "0x1p3", "inf",
// "nan"), the whole piece having to be consumed; out-of-range values read as ±inf or 0. A piece that
// begins with a tab, line break, vertical tab, form feed, carriage return or NUL does not read.
std::optional<float> readCLocaleFloat(QStringView piece);

} // namespace quorvel
