#include "notes/FilterState.h"
#include "preferences/InMemoryPreferences.h"
#include "support/CoreDefaults.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

const QDateTime day1(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);
const QDateTime day2(QDate(2025, 6, 2), QTime(12, 0), Qt::UTC);
const QDateTime day3(QDate(2025, 6, 3), QTime(12, 0), Qt::UTC);

QUuid id(int n)
{
    return QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

JournalEntry note(int n, const QString &raw, QStringList tags = {}, std::optional<QUuid> project = std::nullopt,
                  std::optional<QUuid> theme = std::nullopt, QDateTime when = day2)
{
    JournalEntry entry;
    entry.id = id(n);
    entry.rawContent = raw;
    entry.tags = std::move(tags);
    entry.projectId = project;
    entry.themeId = theme;
    entry.timestamp = when;
    return entry;
}

JournalTask task(int n, const QString &title, std::optional<QUuid> entryId = std::nullopt,
                 std::optional<QUuid> project = std::nullopt)
{
    JournalTask made;
    made.id = id(100 + n);
    made.title = title;
    made.entryId = entryId;
    made.projectId = project;
    made.scheduledDate = day2;
    return made;
}

QList<int> numbers(const QList<JournalEntry> &entries)
{
    QList<int> result;
    for (const JournalEntry &e : entries)
        result.append(int(e.id.toString(QUuid::WithoutBraces).right(12).toInt()));
    return result;
}

QList<int> numbers(const QList<JournalTask> &tasks)
{
    QList<int> result;
    for (const JournalTask &t : tasks)
        result.append(int(t.id.toString(QUuid::WithoutBraces).right(12).toInt()) - 100);
    return result;
}

class FilterStateTest : public ::testing::Test
{
protected:
    InMemoryPreferences preferences;
};

} // namespace

TEST_F(FilterStateTest, ANewFilterIsInactiveAndHiddenProjectsOrMineOnlyDoNotCount)
{
    FilterState filter(preferences);
    EXPECT_FALSE(filter.hasActiveFilters());
    EXPECT_EQ(filter.activeFilterCount(), 0);
    EXPECT_FALSE(filter.mineOnly());
    EXPECT_EQ(filter.contentType(), ContentTypeFilter::all);
    EXPECT_FALSE(preferences.contains(FilterStateKeys::mineOnly)); // reading writes nothing

    filter.setHiddenProjectIds({id(1)});
    filter.setMineOnly(true);
    EXPECT_FALSE(filter.hasActiveFilters());
    EXPECT_EQ(filter.activeFilterCount(), 0);
}

TEST_F(FilterStateTest, CountsEachSelectionAndADateRangeOnce)
{
    FilterState filter(preferences);
    filter.setSelectedTags({QStringLiteral("a"), QStringLiteral("b")});
    filter.setSelectedProjectIds({id(1)});
    EXPECT_EQ(filter.activeFilterCount(), 3);
    filter.setStartDate(day1);
    filter.setEndDate(day3);
    EXPECT_EQ(filter.activeFilterCount(), 4);
    filter.setSearchText(QStringLiteral(" "));
    filter.setPriority(TaskPriority::low);
    filter.setContentType(ContentTypeFilter::tasks);
    filter.setSelectedThemeIds({id(2)});
    EXPECT_EQ(filter.activeFilterCount(), 8);
    EXPECT_TRUE(filter.hasActiveFilters());
}

TEST_F(FilterStateTest, EveryAssignmentAnnouncesItselfEvenWithoutAChange)
{
    FilterState filter(preferences);
    QSignalSpy changes(&filter, &FilterState::filterChanged);
    QSignalSpy searches(&filter, &FilterState::searchTextChanged);
    QSignalSpy tags(&filter, &FilterState::selectedTagsChanged);

    filter.setSearchText(QStringLiteral("milk"));
    filter.setSearchText(QStringLiteral("milk"));
    ASSERT_EQ(searches.size(), 2);
    EXPECT_EQ(searches.at(1).at(0).toString(), QStringLiteral("milk"));
    filter.toggleTag(QStringLiteral("home"));
    filter.toggleTag(QStringLiteral("home"));
    EXPECT_EQ(tags.size(), 2);
    EXPECT_TRUE(filter.selectedTags().isEmpty());
    EXPECT_EQ(changes.size(), 4);

    filter.clearSearch();
    EXPECT_EQ(searches.size(), 3);
    EXPECT_TRUE(filter.searchText().isEmpty());
}

TEST_F(FilterStateTest, MineOnlyIsRememberedAndClearAllStoresFalseButKeepsHiddenProjects)
{
    {
        FilterState filter(preferences);
        QSignalSpy mine(&filter, &FilterState::mineOnlyChanged);
        filter.setMineOnly(true);
        EXPECT_EQ(preferences.boolValue(FilterStateKeys::mineOnly), true);
        ASSERT_EQ(mine.size(), 1);
        EXPECT_TRUE(mine.at(0).at(0).toBool());
    }
    FilterState reopened(preferences);
    EXPECT_TRUE(reopened.mineOnly());

    reopened.setHiddenProjectIds({id(9)});
    reopened.setSearchText(QStringLiteral("x"));
    reopened.toggleTag(QStringLiteral("t"));
    reopened.setPriority(TaskPriority::high);
    reopened.setStartDate(day1);
    reopened.setContentType(ContentTypeFilter::entries);
    reopened.clearAll();
    EXPECT_FALSE(reopened.hasActiveFilters());
    EXPECT_FALSE(reopened.mineOnly());
    EXPECT_EQ(preferences.boolValue(FilterStateKeys::mineOnly), false);
    EXPECT_EQ(reopened.hiddenProjectIds(), QSet<QUuid>{id(9)});
}

TEST_F(FilterStateTest, EntrySearchLooksInTextSummaryAndTagsButNotTheTitle)
{
    FilterState filter(preferences);
    JournalEntry summarised = note(1, QStringLiteral("nothing here"));
    summarised.aiSummary = QStringLiteral("BUDGETING for autumn");
    JournalEntry titled = note(2, QStringLiteral("plain"));
    titled.title = QStringLiteral("budget");
    const QList<JournalEntry> entries{summarised, titled, note(3, QStringLiteral("x"), {QStringLiteral("Budget-2025")}),
                                      note(4, QStringLiteral("Über budget"))};
    filter.setSearchText(QStringLiteral("budget"));
    EXPECT_EQ(numbers(filter.filterEntries(entries)), (QList<int>{1, 3, 4}));
    filter.setSearchText(QStringLiteral("über"));
    EXPECT_EQ(numbers(filter.filterEntries(entries)), QList<int>{4});
}

TEST_F(FilterStateTest, EntryTagsProjectsFoldersAndInclusiveDates)
{
    FilterState filter(preferences);
    const QList<JournalEntry> entries{
        note(1, QStringLiteral("a"), {QStringLiteral("work")}, id(50), id(70), day1),
        note(2, QStringLiteral("b"), {QStringLiteral("home")}, id(51), std::nullopt, day2),
        note(3, QStringLiteral("c"), {}, std::nullopt, id(70), day3),
    };
    EXPECT_EQ(filter.filterEntries(entries).size(), 3);
    filter.setSelectedTags({QStringLiteral("work"), QStringLiteral("home")});
    EXPECT_EQ(numbers(filter.filterEntries(entries)), (QList<int>{1, 2}));
    EXPECT_EQ(filter.passingEntryIndexes(entries), (QList<qsizetype>{0, 1}));
    filter.setSelectedTags({});

    filter.setHiddenProjectIds({id(50)});
    EXPECT_EQ(numbers(filter.filterEntries(entries)), (QList<int>{2, 3}));
    filter.setSelectedProjectIds({id(50)}); // selection wins over hiding
    EXPECT_EQ(numbers(filter.filterEntries(entries)), QList<int>{1});
    filter.setSelectedProjectIds({});
    filter.setHiddenProjectIds({});

    filter.setSelectedThemeIds({id(70)});
    EXPECT_EQ(numbers(filter.filterEntries(entries)), (QList<int>{1, 3}));
    filter.setSelectedThemeIds({});

    filter.setStartDate(day1);
    filter.setEndDate(day2);
    EXPECT_EQ(numbers(filter.filterEntries(entries)), (QList<int>{1, 2}));
    filter.setStartDate(day3);
    filter.setEndDate(std::nullopt);
    EXPECT_EQ(numbers(filter.filterEntries(entries)), QList<int>{3});
}

TEST_F(FilterStateTest, TaskSearchPriorityAndOwnership)
{
    FilterState filter(preferences);
    JournalTask described = task(1, QStringLiteral("Call"));
    described.description = QStringLiteral("About the INVOICE");
    JournalTask urgent = task(2, QStringLiteral("invoices due"));
    urgent.priority = TaskPriority::high;
    JournalTask theirs = task(3, QStringLiteral("other"));
    theirs.assignedToUserId = id(99);
    const QList<JournalTask> tasks{described, urgent, theirs};

    filter.setSearchText(QStringLiteral("invoice"));
    EXPECT_EQ(numbers(filter.filterTasks(tasks, {}, id(1))), (QList<int>{1, 2}));
    filter.setPriority(TaskPriority::high);
    EXPECT_EQ(numbers(filter.filterTasks(tasks, {}, id(1))), QList<int>{2});
    filter.clearAll();

    filter.setMineOnly(true);
    EXPECT_EQ(numbers(filter.filterTasks(tasks, {}, id(1))), (QList<int>{1, 2}));
    EXPECT_EQ(numbers(filter.filterTasks(tasks, {}, id(99))), (QList<int>{1, 2, 3}));
    EXPECT_TRUE(filter.filterTasks(tasks, {}, std::nullopt).isEmpty());
}

TEST_F(FilterStateTest, TasksTakeTheirNotesProjectAndFolder)
{
    FilterState filter(preferences);
    const QList<JournalEntry> entries{note(1, QStringLiteral("n"), {}, id(50), id(70)),
                                      note(1, QStringLiteral("duplicate id"), {}, id(51), id(71))};
    const QList<JournalTask> tasks{task(1, QStringLiteral("via note"), id(1)),
                                   task(2, QStringLiteral("own project"), id(1), id(52)),
                                   task(3, QStringLiteral("note missing"), id(2)),
                                   task(4, QStringLiteral("no note"))};
    filter.setSelectedProjectIds({id(50)});
    EXPECT_EQ(numbers(filter.filterTasks(tasks, entries, std::nullopt)), QList<int>{1});
    filter.setSelectedProjectIds({});

    filter.setHiddenProjectIds({id(52)});
    EXPECT_EQ(numbers(filter.filterTasks(tasks, entries, std::nullopt)), (QList<int>{1, 3, 4}));
    filter.setSelectedProjectIds({id(52)});
    EXPECT_EQ(numbers(filter.filterTasks(tasks, entries, std::nullopt)), QList<int>{2});
    filter.setSelectedProjectIds({});
    filter.setHiddenProjectIds({});

    filter.setSelectedThemeIds({id(70)});
    EXPECT_EQ(numbers(filter.filterTasks(tasks, entries, std::nullopt)), (QList<int>{1, 2}));
    EXPECT_TRUE(filter.filterTasks(tasks, {}, std::nullopt).isEmpty());
}

TEST_F(FilterStateTest, TaskDatesAreInclusive)
{
    FilterState filter(preferences);
    filter.setStartDate(day2);
    filter.setEndDate(day2);
    JournalTask late = task(2, QStringLiteral("late"));
    late.scheduledDate = day3;
    EXPECT_EQ(numbers(filter.filterTasks({task(1, QStringLiteral("on the day")), late}, {}, std::nullopt)), QList<int>{1});
}

TEST(ContentTypeFilterTest, TextsSymbolsAndPriorityChoices)
{
    EXPECT_EQ(parseContentTypeFilter(u"Tasks"), ContentTypeFilter::tasks);
    EXPECT_EQ(parseContentTypeFilter(u"tasks"), std::nullopt);
    EXPECT_EQ(allContentTypeFilters(),
              (QList<ContentTypeFilter>{ContentTypeFilter::all, ContentTypeFilter::entries, ContentTypeFilter::tasks}));
    EXPECT_EQ(symbolName(ContentTypeFilter::all), QStringLiteral("square.grid.2x2"));
    EXPECT_EQ(symbolName(ContentTypeFilter::entries), QStringLiteral("book"));
    EXPECT_EQ(symbolName(ContentTypeFilter::tasks), QStringLiteral("checkmark.circle"));
    EXPECT_EQ(filterChoices().first(), TaskPriority::high);
    EXPECT_EQ(filterLabel(TaskPriority::minimal), QStringLiteral("Minimal"));
    EXPECT_EQ(filterColor(TaskPriority::medium), QStringLiteral("orange"));
}
