/*
 * Checks how themes and notes that turn up in several project boards are reduced to one owner
 * each. The first three tests call DodorMapNetwork::exclusiveBoards, which first discards boards
 * that do not match a home row and then settles duplicates by computation date. The last test
 * covers the unique filters, which share a caller-owned set of ids already seen.
 */
#include "DodorMapNetworkFixture.h"

#include "dodormap/DodorMapNetwork.h"
#include "dodormap/DodorMapUniqueness.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace dodor_network_boards {

using namespace quorvel::test;

HomeBoard homeWith(QList<HomeBoardProject> rows, qint64 unfiledCount = 0)
{
    HomeBoard home;
    home.projects = std::move(rows);
    home.unfiled.entryCount = unfiledCount;
    return home;
}

QDateTime at(int hour)
{
    return QDateTime(QDate(2026, 3, 1), QTime(hour, 0), Qt::UTC);
}

// Duplicates and order are kept, so count() on the result can show whether a repeated theme was
// really removed.
QStringList themeIds(const ProjectBoard &board)
{
    QStringList ids;
    for (const BoardTheme &theme : board.themes)
        ids.append(theme.id);
    return ids;
}

QStringList entryIds(const ProjectBoard &board)
{
    QStringList ids;
    for (const BoardEntry &entry : board.entries)
        ids.append(entry.id);
    return ids;
}


TEST(DodorMapNetworkBoardsTest, KeepsOnlyBoardsOfHomeRowsStoredUnderTheirOwnKey)
{
    // An absent project id corresponds to the key "unfiled". That board also needs a home row,
    // which exists once the unfiled count is above zero: it is dropped with a count of 0 and kept
    // with 3.
    const QHash<QString, ProjectBoard> boards{
        {u"p1"_s, projectBoard(u"p2"_s, {}, {})},    // stored under another project's key
        {u"p2"_s, projectBoard(u"p2"_s, {}, {})},
        {u"p9"_s, projectBoard(u"p9"_s, {}, {})},    // not on the home board
        {u"unfiled"_s, projectBoard({}, {}, {})},
    };
    EXPECT_TRUE(DodorMapNetwork::exclusiveBoards(HomeBoard{}, boards).isEmpty());

    const HomeBoard withoutUnfiled = homeWith({homeRow(u"p1"_s), homeRow(u"p2"_s)});
    const auto kept = DodorMapNetwork::exclusiveBoards(withoutUnfiled, boards);
    EXPECT_EQ(QSet<QString>(kept.keyBegin(), kept.keyEnd()), (QSet<QString>{u"p2"_s}));

    const HomeBoard withUnfiled = homeWith({homeRow(u"p1"_s), homeRow(u"p2"_s)}, 3);
    const auto keptWithUnfiled = DodorMapNetwork::exclusiveBoards(withUnfiled, boards);
    EXPECT_EQ(QSet<QString>(keptWithUnfiled.keyBegin(), keptWithUnfiled.keyEnd()),
              (QSet<QString>{u"p2"_s, u"unfiled"_s}));
}

TEST(DodorMapNetworkBoardsTest, SharedThemesAndNotesStayInTheMostRecentBoard)
{
    const HomeBoard home = homeWith({homeRow(u"a"_s), homeRow(u"b"_s), homeRow(u"c"_s)});
    // Theme t and note n are on both boards and are repeated inside one of them. The lambda
    // returns the key of the board that kept them. It uses EXPECT checks because GoogleTest's
    // ASSERT macros need a function that returns void. Row c has no board and adds nothing to the
    // result.
    const auto ownerOfShared = [&](std::optional<QDateTime> a, std::optional<QDateTime> b) {
        const QHash<QString, ProjectBoard> boards{
            {u"b"_s, projectBoard(u"b"_s, {networkTheme(u"t"_s), networkTheme(u"t"_s)},
                                  {networkEntry(u"n"_s)}, b)},
            {u"a"_s, projectBoard(u"a"_s, {networkTheme(u"t"_s), networkTheme(u"own"_s)},
                                  {networkEntry(u"n"_s), networkEntry(u"n"_s)}, a)},
        };
        const auto kept = DodorMapNetwork::exclusiveBoards(home, boards);
        EXPECT_EQ(kept.size(), 2);
        // If board a lacks the theme, b is taken as the owner without looking; the count of
        // exactly 1 further down then confirms that b really holds it.
        const QString themeOwner = themeIds(kept[u"a"_s]).contains(u"t"_s) ? u"a"_s : u"b"_s;
        const QString noteOwner = entryIds(kept[u"a"_s]).contains(u"n"_s) ? u"a"_s : u"b"_s;
        EXPECT_EQ(themeOwner, noteOwner);
        // Later duplicates inside the owning board are gone as well.
        EXPECT_EQ(themeIds(kept[themeOwner]).count(u"t"_s), 1);
        EXPECT_EQ(entryIds(kept[noteOwner]).count(u"n"_s), 1);
        EXPECT_TRUE(themeIds(kept[u"a"_s]).contains(u"own"_s));
        return themeOwner;
    };
    EXPECT_EQ(ownerOfShared(at(10), at(11)), u"b"_s);
    EXPECT_EQ(ownerOfShared(at(11), at(10)), u"a"_s);
    EXPECT_EQ(ownerOfShared(at(10), at(10)), u"a"_s); // equal dates: the smaller key
    EXPECT_EQ(ownerOfShared({}, {}), u"a"_s);
    EXPECT_EQ(ownerOfShared({}, at(1)), u"b"_s); // an absent date loses to any date
}

TEST(DodorMapNetworkBoardsTest, TasksAndLinksAreLeftAsTheyAre)
{
    // Board b is an hour newer and wins note n. Board a loses the entry but keeps the task and the
    // link that refer to it, so code reading these boards must expect references to notes that are
    // absent from entries.
    ProjectBoard a = projectBoard(u"a"_s, {}, {networkEntry(u"n"_s)}, at(9));
    ProjectBoard b = projectBoard(u"b"_s, {}, {networkEntry(u"n"_s)}, at(10));
    BoardTask task;
    task.id = u"task"_s;
    task.entryId = u"n"_s;
    a.tasks = {task};
    a.links = {BoardLink{u"n"_s, u"m"_s, 0.5}};
    const auto kept = DodorMapNetwork::exclusiveBoards(homeWith({homeRow(u"a"_s), homeRow(u"b"_s)}),
                                                       {{u"a"_s, a}, {u"b"_s, b}});
    EXPECT_TRUE(kept[u"a"_s].entries.isEmpty());
    EXPECT_EQ(kept[u"a"_s].tasks, a.tasks);
    EXPECT_EQ(kept[u"a"_s].links, a.links);
    EXPECT_EQ(kept[u"a"_s].computedAt, a.computedAt);
}

TEST(DodorMapNetworkBoardsTest, UniqueFiltersKeepFirstOccurrencesAndHonourTheSeenSet)
{
    // The set is both input and output. A row without a project id is recorded as "unfiled", so
    // the second such row counts as a duplicate.
    QSet<QString> seenRows;
    const auto rows = uniqueProjects({homeRow({}), homeRow(u"p"_s), homeRow({}), homeRow(u"p"_s)}, seenRows);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_FALSE(rows[0].projectId.has_value());
    EXPECT_EQ(seenRows, (QSet<QString>{u"unfiled"_s, u"p"_s}));

    // An id already in the set is skipped even at its first appearance in the list, which is why
    // "old" is missing. The surviving t has a count of 1, so the first occurrence was kept.
    QSet<QString> seenThemes{u"old"_s};
    const auto themes = uniqueThemes({networkTheme(u"old"_s), networkTheme(u"t"_s, 1), networkTheme(u"t"_s, 2)},
                                     seenThemes);
    ASSERT_EQ(themes.size(), 1);
    EXPECT_EQ(themes[0].entryCount, 1);
    EXPECT_EQ(seenThemes, (QSet<QString>{u"old"_s, u"t"_s}));

    QSet<QString> seenEntries;
    const auto entries = uniqueEntries({networkEntry(u"x"_s), networkEntry(u"y"_s), networkEntry(u"x"_s)},
                                       seenEntries);
    EXPECT_EQ(entries.size(), 2);
    EXPECT_EQ(seenEntries.size(), 2);
}

} // namespace dodor_network_boards
