/*
 * Reduces the loaded boards to those that match a home row and settles which board keeps a theme
 * or note that appears in several. The boards are put in order of preference first, then walked
 * once with shared sets of ids already taken, so the sort decides the winner.
 */
#include "dodormap/CanonicalSort.h"
#include "dodormap/DodorMapNetwork.h"
#include "dodormap/DodorMapUniqueness.h"

#include "support/TextRules.h"

#include <algorithm>

namespace quorvel {

namespace {

QString boardKey(const ProjectBoard &board)
{
    return board.project.id.value_or(QStringLiteral("unfiled"));
}

struct KeyedBoard
{
    QString key;
    CanonicalSortKey sortKey;
    ProjectBoard board;
};

} // namespace

QHash<QString, ProjectBoard> DodorMapNetwork::exclusiveBoards(const HomeBoard &home,
                                                              const QHash<QString, ProjectBoard> &boards)
{
    QSet<QString> homeKeys;
    for (const HomeBoardProject &row : home.projectsWithUnfiled())
        homeKeys.insert(row.id());

    std::vector<KeyedBoard> kept;
    // The board must also name the project it is keyed under: one stored under "p1" whose project
    // id is "p2" is left out.
    for (auto it = boards.cbegin(); it != boards.cend(); ++it)
        if (homeKeys.contains(it.key()) && boardKey(*it) == it.key())
            kept.push_back({it.key(), canonicalSortKey(it.key()), *it});
    // Raw code points first so keys that are canonically equal still tie the same way on every run.
    std::sort(kept.begin(), kept.end(),
              [](const KeyedBoard &x, const KeyedBoard &y) { return compareCodePoints(x.key, y.key) < 0; });
    // Most recently computed first; an absent date is the distant past.
    std::stable_sort(kept.begin(), kept.end(), [](const KeyedBoard &x, const KeyedBoard &y) {
        // Boards computed on Tuesday, on Monday and at no known time are taken in that order.
        // Equal or absent times fall through to the canonical key.
        if (x.board.computedAt != y.board.computedAt) {
            if (!y.board.computedAt)
                return true;
            if (!x.board.computedAt)
                return false;
            if (*x.board.computedAt != *y.board.computedAt)
                return *x.board.computedAt > *y.board.computedAt;
        }
        return compareSortKeys(x.sortKey, y.sortKey) < 0;
    });

    // These sets live across the whole loop, so a board gives way to those before it. Board links
    // stay untouched; finish() checks their ends later.
    QSet<QString> seenThemes;
    QSet<QString> seenEntries;
    QHash<QString, ProjectBoard> exclusive;
    for (KeyedBoard &item : kept) {
        ProjectBoard board = std::move(item.board);
        board.themes = uniqueThemes(board.themes, seenThemes);
        board.entries = uniqueEntries(board.entries, seenEntries);
        exclusive.insert(item.key, std::move(board));
    }
    return exclusive;
}

} // namespace quorvel
