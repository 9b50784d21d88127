/*
 * Checks how pairThemesWithEntries joins an ordered list of themes with a hash of entries keyed by
 * theme id. The helpers give a theme or entry its own id as name or title, so comparing id lists
 * is enough to tell results apart. Each test passes themes and a hash in and reads the sections
 * back by position, which makes their order part of what is checked.
 */
#include "boards/BoardSections.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

BoardTheme theme(const QString &id)
{
    return BoardTheme{.id = id, .name = id};
}

BoardEntry entry(const QString &id, const QString &themeId)
{
    return BoardEntry{.id = id, .title = id, .snippet = QString(), .themeId = themeId};
}

QStringList entryIds(const BoardSection &section)
{
    QStringList ids;
    for (const BoardEntry &e : section.entries)
        ids.append(e.id);
    return ids;
}

} // namespace

TEST(BoardSectionsTest, SectionsFollowTheThemeOrderAndKeepEmptyThemes)
{
    // Three keys have no theme in the call below. Two of them differ from theme "C" only by case
    // or one trailing blank, so a lenient match would put "lower" or "blank" into the third
    // section.
    const QHash<QString, QList<BoardEntry>> filed{
        {QStringLiteral("A"), {entry(QStringLiteral("a1"), QStringLiteral("A"))}},
        {QStringLiteral("B"), {entry(QStringLiteral("b1"), QStringLiteral("B")), entry(QStringLiteral("b2"), QStringLiteral("B"))}},
        {QStringLiteral("orphan"), {entry(QStringLiteral("o1"), QStringLiteral("orphan"))}},
        {QStringLiteral("c"), {entry(QStringLiteral("lower"), QStringLiteral("c"))}},
        {QStringLiteral("C "), {entry(QStringLiteral("blank"), QStringLiteral("C "))}},
    };
    const QList<BoardSection> sections =
        pairThemesWithEntries({theme(QStringLiteral("B")), theme(QStringLiteral("A")), theme(QStringLiteral("C"))}, filed);
    ASSERT_EQ(sections.size(), 3);
    EXPECT_EQ(sections[0].theme->id, QStringLiteral("B"));
    EXPECT_EQ(entryIds(sections[0]), (QStringList{QStringLiteral("b1"), QStringLiteral("b2")}));
    EXPECT_EQ(sections[1].theme->id, QStringLiteral("A"));
    EXPECT_EQ(entryIds(sections[1]), QStringList{QStringLiteral("a1")});
    // Ids match exactly: no case folding, no trimming; unmatched keys reach no section.
    EXPECT_EQ(sections[2].theme->id, QStringLiteral("C"));
    EXPECT_TRUE(sections[2].entries.isEmpty());
}

TEST(BoardSectionsTest, EdgeInputs)
{
    const QHash<QString, QList<BoardEntry>> filed{{QStringLiteral("A"), {entry(QStringLiteral("a1"), QStringLiteral("A"))}}};
    EXPECT_TRUE(pairThemesWithEntries({}, filed).isEmpty());

    const QList<BoardSection> unfiled = pairThemesWithEntries({theme(QStringLiteral("A")), theme(QStringLiteral("B"))}, {});
    ASSERT_EQ(unfiled.size(), 2);
    EXPECT_TRUE(unfiled[0].entries.isEmpty() && unfiled[1].entries.isEmpty());

    // A repeated theme is not merged: asking for "A" twice gives two sections, and a1 appears in
    // both.
    const QList<BoardSection> shared = pairThemesWithEntries({theme(QStringLiteral("A")), theme(QStringLiteral("A"))}, filed);
    ASSERT_EQ(shared.size(), 2);
    EXPECT_EQ(shared[0].entries, shared[1].entries);
    EXPECT_EQ(shared[0].entries.size(), 1);
}
