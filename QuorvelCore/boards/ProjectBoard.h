#pragma once

#include "boards/BoardSections.h"

#include <QtCore/QList>

namespace quorvel {

// A project's board: its themes and its note entries as two flat lists; an entry names its theme by id.
struct ProjectBoard
{
    QList<BoardTheme> themes;
    QList<BoardEntry> entries;

    // The entries as sections under the themes (by sortOrder, then name in code-point order, else
    // as given), then one section without a theme for the unfiled entries when there are any.
    QList<BoardSection> entriesByTheme() const;
};

} // namespace quorvel
