/*
 * Holds shared text rules: whitespace classes and trimming, case mapping, NFC, ordering, cutting
 * by grapheme cluster and reading a float. Case mapping uses ICU's root locale and the float
 * reader the C locale, so neither follows the user's language; LocalizedStandardOrder does. Texts
 * wholly below U+0300 take shortcuts past ICU in the grapheme functions, nfc() and
 * compareCanonical(). Those shortcuts must give the same answer as the long way, so a change to
 * one side has to be matched on the other.
 */
#include "support/TextRules.h"
#include "support/IcuText.h"

#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <QtCore/QByteArray>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <memory>
#include <string_view>

namespace quorvel {

namespace {

using icutext::aliasOf;
using icutext::toQString;

// The code point that ends just before `end`, and where it starts.
char32_t codePointBefore(QStringView text, qsizetype end, qsizetype &start)
{
    // `end` must be above 0. For a surrogate pair ending at 5, `start` becomes 3; a lone surrogate
    // is returned as it is.
    start = end - 1;
    const char16_t low = text[start].unicode();
    if (QChar::isLowSurrogate(low) && start > 0 && QChar::isHighSurrogate(text[start - 1].unicode())) {
        --start;
        return QChar::surrogateToUcs4(text[start].unicode(), low);
    }
    return low;
}

char32_t codePointAt(QStringView text, qsizetype at, qsizetype &next)
{
    // `at` must lie inside the text. `next` moves by two for a pair and by one otherwise, so a
    // loop over it always advances.
    next = at + 1;
    const char16_t high = text[at].unicode();
    if (QChar::isHighSurrogate(high) && next < text.size() && QChar::isLowSurrogate(text[next].unicode())) {
        ++next;
        return QChar::surrogateToUcs4(high, text[at + 1].unicode());
    }
    return high;
}

// Walks in from both ends by code point, so the predicate sees a surrogate pair as one character.
// The backward walk stops at `begin`, so a text wholly in the class comes out empty and the ends
// never cross.
template<typename Predicate>
QString trimmed(QStringView text, Predicate inClass)
{
    qsizetype begin = 0;
    while (begin < text.size()) {
        qsizetype next = 0;
        if (!inClass(codePointAt(text, begin, next)))
            break;
        begin = next;
    }
    qsizetype end = text.size();
    while (end > begin) {
        qsizetype start = 0;
        if (!inClass(codePointBefore(text, end, start)))
            break;
        end = start;
    }
    return text.sliced(begin, end - begin).toString();
}

// Character break iterators are costly to make and not shareable between threads.
icu::BreakIterator *graphemeIterator()
{
    // Made once per thread. If ICU can't make it, the thread keeps a null pointer, which
    // graphemeBoundaries() handles.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            made.reset();
        return made;
    }();
    return iterator.get();
}

// Below U+0300 (where the combining marks begin) no code point extends, joins or precedes another in a
// cluster, so such a text breaks between every two code units but CR and LF: no need for the rules.
bool breaksEverywhereButCrLf(QStringView text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x300; });
}

bool crLfAt(QStringView text, qsizetype i)
{
    // True when a cut at `i` would split CR from LF: in "a\r\nb" only for 2.
    return i > 0 && i < text.size() && text[i - 1] == u'\r' && text[i] == u'\n';
}

// UTF-16 offsets of every grapheme boundary after the start, in order.
QList<qsizetype> graphemeBoundaries(QStringView text)
{
    QList<qsizetype> boundaries;
    if (text.isEmpty())
        return boundaries;
    if (breaksEverywhereButCrLf(text)) {
        boundaries.reserve(text.size());
        for (qsizetype i = 1; i <= text.size(); ++i)
            if (!crLfAt(text, i))
                boundaries.append(i);
        return boundaries;
    }
    icu::BreakIterator *iterator = graphemeIterator();
    if (!iterator) {
        // With no iterator each UTF-16 unit ends a piece, so callers still get a rising list that
        // closes at the text's size.
        for (qsizetype i = 1; i <= text.size(); ++i)
            boundaries.append(i);
        return boundaries;
    }
    const icu::UnicodeString input = aliasOf(text);
    iterator->setText(input);
    // The first next() already moves past offset 0, and the last boundary is the text's end. The
    // cutting functions below count on both.
    for (int32_t boundary = iterator->next(); boundary != icu::BreakIterator::DONE; boundary = iterator->next())
        boundaries.append(boundary);
    // Leave the iterator pointing at nothing of ours once `input` is gone.
    iterator->setText(icu::UnicodeString());
    return boundaries;
}

locale_t cLocale()
{
    // Made once and kept, so reading a number doesn't depend on the process's decimal separator.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

} // namespace

bool isWhitespace(char32_t codePoint)
{
    // Tab is a control character by category and must be named; the space separators also take in
    // U+00A0 and U+3000.
    return codePoint == U'\t' || u_charType(UChar32(codePoint)) == U_SPACE_SEPARATOR;
}

bool isNewline(char32_t codePoint)
{
    return (codePoint >= 0x000A && codePoint <= 0x000D) || codePoint == 0x0085 || codePoint == 0x2028
        || codePoint == 0x2029;
}

bool isWhitespaceOrNewline(char32_t codePoint)
{
    return isWhitespace(codePoint) || isNewline(codePoint);
}

QString trimmedWhitespace(QStringView text)
{
    return trimmed(text, isWhitespace);
}

QString trimmedWhitespaceAndNewlines(QStringView text)
{
    return trimmed(text, isWhitespaceOrNewline);
}

QString trimmedSpacesAndTabs(QStringView text)
{
    return trimmed(text, [](char32_t c) { return c == U' ' || c == U'\t'; });
}

bool isWhitespaceCharacter(QStringView character)
{
    // Without this test an empty text would pass the loop and count as whitespace. CR LF as one
    // cluster passes, since both its scalars do.
    if (character.isEmpty())
        return false;
    for (char32_t scalar : character.toUcs4()) {
        if (!isWhitespaceOrNewline(scalar))
            return false;
    }
    return true;
}

QStringList splitKeepingEmpty(QStringView text, QStringView separator)
{
    QStringList pieces;
    for (QStringView piece : text.split(separator, Qt::KeepEmptyParts))
        pieces.append(piece.toString());
    return pieces;
}

QString upperCased(QStringView text)
{
    icu::UnicodeString copy = aliasOf(text);
    // The root locale keeps language rules out, such as the Turkish dotted capital for "i". The
    // result may be longer than the input: "ß" becomes "SS".
    copy.toUpper(icu::Locale::getRoot());
    return toQString(copy);
}

QString lowerCased(QStringView text)
{
    icu::UnicodeString copy = aliasOf(text);
    copy.toLower(icu::Locale::getRoot());
    return toQString(copy);
}

QString caseFolded(QStringView text)
{
    icu::UnicodeString copy = aliasOf(text);
    // For comparing, not for showing: "ß" and "SS" both fold to "ss", which lower-casing would not
    // achieve.
    copy.foldCase(U_FOLD_CASE_DEFAULT);
    return toQString(copy);
}

bool containsIgnoringCase(QStringView haystack, QStringView needle)
{
    // An empty needle matches nothing, unlike QString::contains("").
    if (needle.isEmpty())
        return false;
    // Only case is evened out. A composed "é" does not match "e" followed by U+0301.
    return caseFolded(haystack).contains(caseFolded(needle));
}

namespace {

// Below U+0300 nothing decomposes or combines, and there are no surrogates: such a text is its own NFC
// and its UTF-16 order is its code-point order. Ids and names are mostly like that, so the map's sorts
// skip ICU for them.
bool isBelowCombiningMarks(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x300)
            return false;
    return true;
}

} // namespace

QString nfc(QStringView text)
{
    if (isBelowCombiningMarks(text))
        return text.toString();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *normalizer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return text.toString();
    const icu::UnicodeString input = aliasOf(text);
    if (normalizer->isNormalized(input, status) && U_SUCCESS(status))
        return text.toString();
    // ICU calls do nothing when handed a failed status, so a failure of the check above is wiped
    // before the real work.
    status = U_ZERO_ERROR;
    const icu::UnicodeString result = normalizer->normalize(input, status);
    return U_SUCCESS(status) ? toQString(result) : text.toString();
}

int compareCodePoints(QStringView a, QStringView b)
{
    // This differs from comparing UTF-16 units: U+1F600 begins with the unit 0xD83D and would sort
    // before U+FF01, but by code point it comes after.
    const int order = aliasOf(a).compareCodePointOrder(aliasOf(b));
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

int compareCanonical(QStringView a, QStringView b)
{
    if (isBelowCombiningMarks(a) && isBelowCombiningMarks(b)) {
        const int order = a.compare(b);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    // Composing first makes equivalent spellings equal: "é" as one code point and as "e" plus
    // U+0301 give 0.
    return compareCodePoints(nfc(a), nfc(b));
}

// `icu` stays null when no usable collator could be set up; compare() then rests on
// compareCanonical() alone.
struct LocalizedStandardOrder::Collator
{
    std::unique_ptr<icu::Collator> icu;
};

LocalizedStandardOrder::LocalizedStandardOrder()
    : m_collator(std::make_unique<Collator>())
{
    // The C locale reads as en_US_POSIX, whose collation is ASCII order (case first, digits reordered):
    // the locale-independent root order stands in for it.
    const icu::Locale &wanted = icu::Locale::getDefault();
    const bool posix = std::string_view(wanted.getVariant()) == "POSIX";
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(posix ? icu::Locale::getRoot() : wanted, status));
    if (U_FAILURE(status) || !collator)
        return;
    // Secondary strength tells accents apart but not case, and numeric collation puts "file 2"
    // before "file 10". The collator is kept only if the numeric setting was accepted.
    collator->setStrength(icu::Collator::SECONDARY);
    collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    if (U_SUCCESS(status))
        m_collator->icu = std::move(collator);
}

LocalizedStandardOrder::~LocalizedStandardOrder() = default;

int LocalizedStandardOrder::compare(QStringView a, QStringView b) const
{
    if (m_collator->icu) {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult order =
            m_collator->icu->compare(reinterpret_cast<const char16_t *>(a.utf16()), int32_t(a.size()),
                                     reinterpret_cast<const char16_t *>(b.utf16()), int32_t(b.size()), status);
        // A tie here may only mean that case differs, so it goes on to compareCanonical(): "A" and
        // "a" end as -1, and the order doesn't hang on how a sort treats equals.
        if (U_SUCCESS(status) && order != UCOL_EQUAL)
            return order == UCOL_LESS ? -1 : 1;
    }
    return compareCanonical(a, b);
}

qsizetype graphemeCount(QStringView text)
{
    // Counts without building the list, one per unit less one per CR LF: "a\r\nb" has four units
    // and gives 3.
    if (breaksEverywhereButCrLf(text)) {
        qsizetype count = text.size();
        for (qsizetype i = 1; i < text.size(); ++i)
            count -= crLfAt(text, i) ? 1 : 0;
        return count;
    }
    return graphemeBoundaries(text).size();
}

QStringList graphemeClusters(QStringView text)
{
    QStringList clusters;
    qsizetype start = 0;
    for (qsizetype boundary : graphemeBoundaries(text)) {
        clusters.append(text.sliced(start, boundary - start).toString());
        start = boundary;
    }
    return clusters;
}

QString graphemePrefix(QStringView text, qsizetype count)
{
    if (count <= 0)
        return QString();
    const QList<qsizetype> boundaries = graphemeBoundaries(text);
    // Also catches the empty text, whose list is empty, so `count - 1` below is always a valid
    // index. For "e\r\nx" the boundaries are 1, 3 and 4, and a count of 2 keeps three units.
    if (count >= boundaries.size())
        return text.toString();
    return text.first(boundaries.at(count - 1)).toString();
}

QString graphemeDropPrefix(QStringView text, qsizetype count)
{
    if (count <= 0)
        return text.toString();
    const QList<qsizetype> boundaries = graphemeBoundaries(text);
    if (count >= boundaries.size())
        return QString();
    // Starts where graphemePrefix() ends for the same count, so the two results joined give the
    // whole text.
    return text.sliced(boundaries.at(count - 1)).toString();
}

QString graphemeSuffix(QStringView text, qsizetype count)
{
    const QList<qsizetype> boundaries = graphemeBoundaries(text);
    if (count >= boundaries.size())
        return text.toString();
    if (count <= 0)
        return QString();
    // Offset 0 is not in the list: with boundaries 1, 2, 3, 4 and a count of 1, index 2 gives the
    // cut at 3. A count equal to the size would need index -1 and has returned above.
    return text.sliced(boundaries.at(boundaries.size() - count - 1)).toString();
}

std::optional<float> readCLocaleFloat(QStringView piece)
{
    if (piece.isEmpty())
        return std::nullopt;
    const char16_t first = piece.front().unicode();
    // strtof would skip a leading tab or line break by itself, so such a piece is refused
    // beforehand.
    if (first == u'\t' || first == u'\n' || first == 0x0B || first == 0x0C || first == u'\r' || first == 0)
        return std::nullopt;
    const QByteArray utf8 = piece.toUtf8();
    char *end = nullptr;
    const float value = strtof_l(utf8.constData(), &end, cLocale());
    // The whole piece must be used up: "1.5x" stops at the "x" and gives nothing. Range is not
    // checked, so "1e99" reads as infinity, and "inf" and "nan" are read too; callers must expect
    // values that aren't finite.
    if (end != utf8.constData() + utf8.size())
        return std::nullopt;
    return value;
}

} // namespace quorvel
