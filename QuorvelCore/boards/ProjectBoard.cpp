#include "boards/ProjectBoard.h"

#include "support/TextRules.h"

#include <algorithm>

namespace quorvel {

QList<BoardSection> ProjectBoard::entriesByTheme() const
{
    QHash<QString, QList<BoardEntry>> filed;
    QList<BoardEntry> unfiled;
    for (const BoardEntry &entry : entries) {
        if (entry.themeId)
            filed[*entry.themeId].append(entry);
        else
            unfiled.append(entry);
    }

    QList<BoardTheme> ordered = themes;
    std::stable_sort(ordered.begin(), ordered.end(), [](const BoardTheme &a, const BoardTheme &b) {
        if (a.sortOrder != b.sortOrder)
            return a.sortOrder < b.sortOrder;
        return compareCodePoints(a.name, b.name) < 0;
    });

    QList<BoardSection> sections = pairThemesWithEntries(ordered, filed);
    if (!unfiled.isEmpty())
        sections.append(BoardSection{std::nullopt, unfiled});
    return sections;
}

} // namespace quorvel
