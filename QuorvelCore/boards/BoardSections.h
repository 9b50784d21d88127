#pragma once

#include "boards/BoardDecoding.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// One section of a board's sectioned view: a theme with the entries filed under it. The board adds a
// last section without a theme for entries that have none.
struct BoardSection
{
    std::optional<BoardTheme> theme;
    QList<BoardEntry> entries;

    friend bool operator==(const BoardSection &, const BoardSection &) = default;
};

// One section per theme, in the themes' order, each with the entries filed under its exact id (an
// empty list when none are). Entries filed under an id no theme has go into no section.
QList<BoardSection> pairThemesWithEntries(const QList<BoardTheme> &themes,
                                          const QHash<QString, QList<BoardEntry>> &entriesByThemeId);

} // namespace quorvel
