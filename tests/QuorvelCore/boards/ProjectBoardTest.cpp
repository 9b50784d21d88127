/*
 * Checks how a ProjectBoard sorts its entries into one section per theme. The tests fill the
 * public themes and entries lists directly, call entriesByTheme and flatten the answer into one
 * string, so a single comparison covers section order, entry order and empty sections.
 */
#include "boards/ProjectBoard.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

BoardTheme theme(const char *id, const char *name, int sortOrder)
{
    return BoardTheme{.id = QString::fromUtf8(id), .name = QString::fromUtf8(name), .sortOrder = sortOrder};
}

BoardEntry boardEntry(const char *id, std::optional<QString> themeId)
{
    return BoardEntry{.id = QString::fromUtf8(id), .title = QString(), .snippet = QString(), .themeId = std::move(themeId)};
}

// Writes a section as its theme id, a colon and the entry ids joined by commas, with "-" where the
// section has no theme. A theme without entries therefore stays visible, as in "late:".
QString describe(const QList<BoardSection> &sections)
{
    QStringList parts;
    for (const BoardSection &section : sections) {
        QStringList ids;
        for (const BoardEntry &e : section.entries)
            ids.append(e.id);
        parts.append((section.theme ? section.theme->id : QStringLiteral("-")) + QLatin1Char(':') + ids.join(QLatin1Char(',')));
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

TEST(ProjectBoardTest, SectionsByOrderThenCodePointNameThenGivenOrderWithUnfiledLast)
{
    const auto t = [](const char *s) { return std::optional<QString>(QString::fromUtf8(s)); };
    ProjectBoard board;
    // "Zeta" sorts before "alpha" by code point (capitals first), unlike a locale-aware order.
    board.themes = {theme("late", "Late", 2), theme("alpha", "alpha", 1), theme("zeta", "Zeta", 1),
                    theme("twinA", "Same", 0), theme("twinB", "Same", 0)};
    // Entry e3 names a theme that is not on the board. The expected string leaves it out
    // altogether: it gets no section of its own and does not join the unfiled e2 and e6.
    board.entries = {boardEntry("e1", t("alpha")), boardEntry("e2", std::nullopt), boardEntry("e3", t("gone")),
                     boardEntry("e4", t("zeta")), boardEntry("e5", t("alpha")), boardEntry("e6", std::nullopt)};

    EXPECT_EQ(describe(board.entriesByTheme()),
              QStringLiteral("twinA: twinB: zeta:e4 alpha:e1,e5 late: -:e2,e6"));
}

TEST(ProjectBoardTest, NoUnfiledSectionWhenEveryEntryHasATheme)
{
    ProjectBoard board;
    board.themes = {theme("a", "A", 0)};
    board.entries = {boardEntry("e1", QStringLiteral("a"))};
    EXPECT_EQ(describe(board.entriesByTheme()), QStringLiteral("a:e1"));
    EXPECT_TRUE(ProjectBoard{}.entriesByTheme().isEmpty());
}
