/*
 * Turns recognised lines, in whatever order they arrive, into one text read from the top down.
 */
#include "ScreenTextOrder.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <cmath>

namespace quorvel {

bool readsBefore(const RecognizedLine &lhs, const RecognizedLine &rhs)
{
    // The origin is at the bottom, so minY 0.90 precedes 0.50, while 0.500 and 0.505 are decided
    // by minX.
    if (std::abs(lhs.minY - rhs.minY) > 0.01)
        return lhs.minY > rhs.minY;
    return lhs.minX < rhs.minX;
}

QString inReadingOrder(QList<RecognizedLine> lines)
{
    std::stable_sort(lines.begin(), lines.end(), readsBefore);
    QStringList texts;
    for (const RecognizedLine &line : lines) {
        const QString text = line.text.trimmed();
        if (!text.isEmpty())
            texts << text;
    }
    return texts.join(u'\n');
}

} // namespace quorvel
