#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

namespace quorvel {

// A recognised line with its box normalised to 0…1, origin at the image's bottom left.
struct RecognizedLine
{
    QString text;
    double minX = 0;
    double minY = 0;
};

// Higher lines first; bottoms within 0.01 count as one line, read left to right.
bool readsBefore(const RecognizedLine &lhs, const RecognizedLine &rhs);
// Stable-sorted by `readsBefore`, joined with line feeds; empty lines skipped.
QString inReadingOrder(QList<RecognizedLine> lines);

} // namespace quorvel
