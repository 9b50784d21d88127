/*
 * Checks the queries on boards already in memory: row order and attention scores on the home
 * board, sections and open tasks on a project board, and the projects behind a theme area. Each
 * test fills records by hand and compares short results, often lists of names or ids, so a failure
 * shows the whole order at once. Home rows are ordered by attention score first, and the quiet and
 * active lists split those same rows between them.
 */
#include "boards/HomeBoard.h"
#include "boards/ProjectBoard.h"
#include "boards/ThemeAreaBoard.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

const QDateTime boardNow(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);

// Open comes before overdue here, although overdue weighs more in the score. The default of five
// notes keeps a row out of the quiet list.
HomeBoardProject row(const char *name, qint64 open, qint64 overdue, std::optional<QDateTime> lastActivity = {},
                     qint64 entries = 5)
{
    HomeBoardProject project;
    // The id is the name in lower case, so rows with the same name also share an id.
    project.projectId = QString::fromUtf8(name).toLower();
    project.name = QString::fromUtf8(name);
    project.entryCount = entries;
    project.openTaskCount = open;
    project.overdueTaskCount = overdue;
    project.lastActivity = lastActivity;
    return project;
}

QStringList names(const QList<HomeBoardProject> &rows)
{
    QStringList result;
    for (const HomeBoardProject &r : rows)
        result.append(r.name);
    return result;
}

QStringList sectionNames(const QList<BoardSection> &sections)
{
    QStringList result;
    for (const BoardSection &s : sections) {
        QStringList ids;
        for (const BoardEntry &e : s.entries)
            ids.append(e.id);
        // Gives A:e4 for a theme with one note and B: for a theme with none; a section without a
        // theme starts with a dash.
        result.append((s.theme ? s.theme->name : QStringLiteral("-")) + QLatin1Char(':') + ids.join(QLatin1Char(',')));
    }
    return result;
}

} // namespace

TEST(HomeBoardQueriesTest, RowsComeByAttentionThenLatestActivityThenCodePointName)
{
    const QDateTime today = boardNow.addSecs(-3600);
    const QDateTime yesterday = boardNow.addDays(-1);
    // An overdue task counts as ten open ones: Twelve scores 1 × 10 + 2 = 12 and passes Nine with
    // 9. Later cases have equal scores, so the next key decides. By code point Beta comes before
    // alpha, where a dictionary order would reverse them.
    const struct
    {
        const char *what;
        QList<HomeBoardProject> projects;
        QStringList expected;
    } cases[] = {
        {"overdue weighs ten open", {row("Nine", 9, 0), row("Twelve", 2, 1)}, {u"Twelve"_s, u"Nine"_s}},
        {"latest activity first, none last",
         {row("None", 1, 0), row("Yesterday", 1, 0, yesterday), row("Today", 1, 0, today)},
         {u"Today"_s, u"Yesterday"_s, u"None"_s}},
        {"capitals before lower case", {row("beta", 0, 0), row("Alpha", 0, 0)}, {u"Alpha"_s, u"beta"_s}},
        {"capitals before lower case, other way", {row("alpha", 0, 0), row("Beta", 0, 0)}, {u"Beta"_s, u"alpha"_s}},
        {"equal rows keep their order", {row("Same", 0, 0), row("Same", 0, 0)}, {u"Same"_s, u"Same"_s}},
    };
    for (const auto &c : cases) {
        HomeBoard board;
        board.projects = c.projects;
        EXPECT_EQ(names(board.projectsWithUnfiled()), c.expected) << c.what;
    }
}

TEST(HomeBoardQueriesTest, TheUnfiledRowComesOnlyWithUnfiledNotesAndStaysBehindItsTies)
{
    HomeBoard board;
    board.projects = {row("Roof", 0, 0, {}, 1)};
    // Open tasks alone do not bring in the row; the count of unfiled notes does, and it is still
    // zero.
    board.unfiled.openTaskCount = 5;
    EXPECT_EQ(names(board.projectsWithUnfiled()), QStringList{u"Roof"_s});

    board.unfiled = {3, 0, 0, std::nullopt, {}};
    board.projects = {row("Zed", 0, 0, {}, 1)};
    const QList<HomeBoardProject> rows = board.projectsWithUnfiled();
    ASSERT_EQ(rows.size(), 2);
    // "Unfiled" sorts before "Zed" by name; only a full tie keeps it behind.
    EXPECT_EQ(rows[0].id(), u"unfiled"_s);
    EXPECT_TRUE(rows[0].isUnfiled());
    EXPECT_EQ(rows[0].description, u"Notes that never got a project"_s);
    EXPECT_EQ(rows[0].entryCount, 3);

    board.projects = {row("Unfiled", 0, 0, {}, 1)};
    EXPECT_EQ(board.projectsWithUnfiled().last().id(), u"unfiled"_s);
}

TEST(HomeBoardQueriesTest, QuietRowsHaveAtMostTwoNotesAndNoOpenTask)
{
    HomeBoard board;
    // Two is just within the limit. Three has one note too many, and Task has an open task that
    // outweighs its single note.
    board.projects = {row("Two", 0, 0, {}, 2), row("Three", 0, 0, {}, 3), row("Task", 1, 0, {}, 1)};
    board.unfiled = {1, 0, 0, std::nullopt, {}};
    EXPECT_EQ(names(board.quietProjects()), (QStringList{u"Two"_s, u"Unfiled"_s}));
    EXPECT_EQ(names(board.activeProjects()), (QStringList{u"Task"_s, u"Three"_s}));
}

TEST(HomeBoardQueriesTest, AttentionScoreHoldsAtTheLimitsInsteadOfWrapping)
{
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    constexpr qint64 least = std::numeric_limits<qint64>::min();
    // The score is overdue × 10 + open, held within the range of qint64. most / 10 + 1 overflows
    // in the multiplication, most / 10 with most open tasks only in the addition. A wrapped score
    // would turn negative and sort the most urgent project last.
    const struct
    {
        qint64 overdue;
        qint64 open;
        qint64 score;
    } cases[] = {
        {1, 2, 12}, {0, 9, 9}, {most / 10 + 1, 0, most}, {most / 10, most, most}, {least / 10 - 1, 0, least},
        {0, least, least}, {-1, least, least},
    };
    for (const auto &c : cases)
        EXPECT_EQ(row("R", c.open, c.overdue).attentionScore(), c.score) << c.overdue << " " << c.open;
}

TEST(HomeBoardQueriesTest, DaysSinceActivityCountsWholeCalendarDaysInTheUsersZone)
{
    // Run once as is and once under TZ=Australia/Sydney, where the device's zone is used.
    const QString zone = qEnvironmentVariable("TZ") == u"Australia/Sydney" ? QString() : u"Australia/Sydney"_s;
    const auto at = [](const char *iso) { return QDateTime::fromString(QString::fromUtf8(iso), Qt::ISODate); };
    // A day counts once the local clock reaches the same time of day again, so one hour across
    // midnight is 0. Where the clocks go back, noon to 11:30 the next morning is 0 after 24.5
    // hours, and noon to noon is 1 after 25. Activity later than now gives a negative count.
    const struct
    {
        const char *last;
        const char *now;
        qint64 days;
    } cases[] = {
        {"2026-01-04T12:30:00Z", "2026-01-04T13:30:00Z", 0}, // 23:30 → 00:30 next day in Sydney
        {"2026-01-03T12:30:00Z", "2026-01-04T13:30:00Z", 1},
        {"2026-04-04T01:00:00Z", "2026-04-05T01:30:00Z", 0}, // 24.5 hours, but the clocks went back
        {"2026-04-04T01:00:00Z", "2026-04-05T02:00:00Z", 1},
        {"2026-01-07T09:00:00Z", "2026-01-05T09:00:00Z", -2},
    };
    for (const auto &c : cases) {
        HomeBoardProject project = row("R", 0, 0, at(c.last));
        EXPECT_EQ(project.daysSinceActivity(at(c.now), zone), c.days) << c.last << " → " << c.now;
    }
    // No activity gives no value, which keeps it apart from activity today, which gives 0.
    EXPECT_EQ(row("R", 0, 0).daysSinceActivity(boardNow), std::nullopt);
}

TEST(ProjectBoardQueriesTest, SectionsFollowSortOrderThenNameAndUnthemedNotesComeLast)
{
    const auto theme = [](const char *id, qint64 order) {
        return BoardTheme{.id = QString::fromUtf8(id), .name = QString::fromUtf8(id), .sortOrder = order};
    };
    const auto entry = [](const char *id, std::optional<QString> themeId) {
        return BoardEntry{.id = QString::fromUtf8(id), .title = {}, .snippet = {}, .themeId = themeId};
    };
    ProjectBoard board;
    board.themes = {theme("C", 2), theme("B", 0), theme("A", 0)};
    board.entries = {entry("e1", u"C"_s), entry("e2", std::nullopt), entry("e3", u"orphan"_s), entry("e4", u"A"_s)};
    // A and B share sortOrder 0 and go by name. B keeps its section without notes. e3 names a
    // theme that the board lacks, so it appears nowhere, not even beside e2 in the section for
    // notes without a theme.
    EXPECT_EQ(sectionNames(board.entriesByTheme()), (QStringList{u"A:e4"_s, u"B:"_s, u"C:e1"_s, u"-:e2"_s}));

    board.themes.clear();
    board.entries = {entry("e1", std::nullopt), entry("e2", std::nullopt)};
    EXPECT_EQ(sectionNames(board.entriesByTheme()), QStringList{u"-:e1,e2"_s});
}

TEST(ProjectBoardQueriesTest, OpenTasksSkipCompletedOnesAndStandaloneOnesHaveNoNote)
{
    const auto task = [](const char *id, bool done, std::optional<QString> entryId) {
        return BoardTask{.id = QString::fromUtf8(id), .title = {}, .isCompleted = done, .entryId = entryId};
    };
    ProjectBoard board;
    // k2 and k4 are done and drop out of both queries; k3 is the open task that belongs to no
    // note.
    board.tasks = {task("k1", false, u"e1"_s), task("k2", true, u"e1"_s), task("k3", false, std::nullopt),
                   task("k4", true, std::nullopt), task("k5", false, u"e1"_s)};
    const auto ids = [](const QList<BoardTask> &tasks) {
        QStringList result;
        for (const BoardTask &t : tasks)
            result.append(t.id);
        return result;
    };
    EXPECT_EQ(ids(board.openTasksForEntry(u"e1"_s)), (QStringList{u"k1"_s, u"k5"_s}));
    EXPECT_TRUE(board.openTasksForEntry(u"nobody"_s).isEmpty());
    EXPECT_EQ(ids(board.openStandaloneTasks()), QStringList{u"k3"_s});
    EXPECT_FALSE(board.isEmpty());

    ProjectBoard themesOnly;
    themesOnly.themes = {BoardTheme{.id = u"t"_s, .name = u"t"_s}};
    // Themes and links do not count as content, whereas the board above had only tasks and was not
    // empty.
    themesOnly.links = {BoardLink{u"a"_s, u"b"_s, 0.5}};
    EXPECT_TRUE(themesOnly.isEmpty());
}

TEST(ThemeAreaQueriesTest, ProjectNamesListEachProjectOnceAndProjectlessMembersAsOne)
{
    const auto member = [](std::optional<QString> projectId, const char *projectName) {
        ThemeAreaMember m;
        m.projectId = projectId;
        m.projectName = QString::fromUtf8(projectName);
        return m;
    };
    ThemeArea area;
    // Members are grouped by project id, and each group takes its first member's name, so P again
    // is ignored. Members without an id form one group, named Loose.
    area.members = {member(u"p"_s, "P"), member(u"q"_s, "Q"), member(u"p"_s, "P again"),
                    member(std::nullopt, "Loose"), member(std::nullopt, "Loose too")};
    EXPECT_EQ(area.projectNames(), (QStringList{u"P"_s, u"Q"_s, u"Loose"_s}));
    // The stored projectCount decides, even though the members still name two projects.
    area.projectCount = 1;
    EXPECT_FALSE(area.spansProjects());
}
