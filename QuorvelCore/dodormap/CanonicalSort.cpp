#include "dodormap/CanonicalSort.h"

#include "support/TextRules.h"

namespace quorvel {

QString canonicalSortKey(QStringView text)
{
    return nfc(text);
}

int compareSortKeys(QStringView a, QStringView b)
{
    return compareCodePoints(a, b);
}

} // namespace quorvel
