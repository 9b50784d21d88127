/*
 * Looks up each theme's id in the hash, so there are as many sections as themes, and two themes
 * with equal ids get equal lists.
 */
#include "boards/BoardSections.h"

namespace quorvel {

QList<BoardSection> pairThemesWithEntries(const QList<BoardTheme> &themes,
                                          const QHash<QString, QList<BoardEntry>> &entriesByThemeId)
{
    QList<BoardSection> sections;
    if (themes.isEmpty())
        return sections;
    sections.reserve(themes.size());
    for (const BoardTheme &theme : themes)
        sections.append(BoardSection{theme, entriesByThemeId.value(theme.id)});
    return sections;
}

} // namespace quorvel
