#include "dodormap/CanonicalSort.h"

#include "support/TextRules.h"

namespace quorvel {

namespace {

// Below U+0300 a text is its own NFC and has no surrogates, so UTF-16 order is code-point order. The
// arrow of edge ids (U+2192) neither decomposes nor combines, so it keeps a text plain too.
bool isPlain(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x300 && c.unicode() != 0x2192)
            return false;
    return true;
}

} // namespace

CanonicalSortKey canonicalSortKey(const QString &text)
{
    if (isPlain(text))
        return {text, true};
    return {nfc(text), false};
}

int compareSortKeys(const CanonicalSortKey &a, const CanonicalSortKey &b)
{
    if (a.plain && b.plain)
        return QStringView(a.text).compare(QStringView(b.text));
    return compareCodePoints(a.text, b.text);
}

} // namespace quorvel
