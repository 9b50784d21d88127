/*
 * Tests the filter that narrows journal notes and tasks, from its setters and signals to the lists
 * it lets through. Notes can be filtered directly or through a prebuilt index, and a plain
 * reference implementation kept here defines what the indexed path must return. Small builders
 * make notes and tasks whose ids encode a number, so results can be compared as short number
 * lists. Preferences are held in memory by the fixture and shared by the filters a test creates,
 * which is how persistence is checked.
 */
#include "notes/FilterState.h"
#include "preferences/InMemoryPreferences.h"
#include "support/CoreDefaults.h"
#include "support/TextRules.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <random>

using namespace quorvel;

namespace {

const QDateTime day1(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);
// The default time for notes and tasks made below, with day1 and day3 exactly 24 hours to either
// side.
const QDateTime day2(QDate(2025, 6, 2), QTime(12, 0), Qt::UTC);
const QDateTime day3(QDate(2025, 6, 3), QTime(12, 0), Qt::UTC);

// Writes the number in decimal, padded to twelve digits, into the last group of the id: id(50)
// ends in 000000000050. The helper that reads numbers back relies on those digits being decimal.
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

// Task ids start above 100, so task 1 gets id(101) and does not share an id with note 1.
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

// Recovers the numbers given to the builder from the last twelve digits, keeping the order of the
// list, so a comparison checks order as well as membership.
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
    // Takes off the 100 that the task builder added, turning id(101) back into 1.
    for (const JournalTask &t : tasks)
        result.append(int(t.id.toString(QUuid::WithoutBraces).right(12).toInt()) - 100);
    return result;
}

// The filter as it ran before notes were indexed, lower-casing every searched text on every run; the
// indexed filter must keep exactly the notes this keeps.
bool referenceIsFoundIn(QStringView text, const QString &query)
{
    // Folds A to Z by adding 32, so 'B' (66) becomes 'b' (98), and leaves everything else alone.
    // Just the text is folded; the query must arrive already lower-cased.
    const auto asciiLower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    // Outside ASCII, lower-casing can depend on context or change the length, so the whole text is
    // converted before searching.
    if (!QtPrivate::isAscii(text))
        return lowerCased(text).contains(query);
    // ASCII text cannot contain a query with a non-ASCII character, which saves the scan.
    if (!QtPrivate::isAscii(query))
        return false;
    // The last start position is text length minus query length: for "abcd" and "cd" that is 2. A
    // query longer than the text makes it negative, so the loop does not run.
    for (qsizetype at = 0, last = text.size() - query.size(); at <= last; ++at) {
        qsizetype matched = 0;
        while (matched < query.size() && asciiLower(text[at + matched].unicode()) == query[matched].unicode())
            ++matched;
        if (matched == query.size())
            return true;
    }
    return false;
}

// Returns positions in the list, in ascending order, which is the form the indexed filter is
// compared in.
QList<qsizetype> referencePassingIndexes(const FilterState &filter, const QList<JournalEntry> &entries)
{
    // Lower-cased once for the whole run. This can also turn a non-ASCII query into ASCII: the
    // Kelvin sign becomes "k" and can then match plain text.
    const QString query = lowerCased(filter.searchText());
    const QSet<QString> selectedTags = filter.selectedTags();
    const QSet<QUuid> selectedProjects = filter.selectedProjectIds();
    const QSet<QUuid> hiddenProjects = filter.hiddenProjectIds();
    const QSet<QUuid> selectedThemes = filter.selectedThemeIds();
    QList<qsizetype> passing;
    for (qsizetype index = 0; index < entries.size(); ++index) {
        const JournalEntry &entry = entries.at(index);
        if (!query.isEmpty()) {
            // Each field is searched separately, so a match cannot span the text and a tag. The
            // title is not consulted.
            const bool found = referenceIsFoundIn(entry.rawContent, query)
                || (entry.aiSummary && referenceIsFoundIn(*entry.aiSummary, query))
                || std::any_of(entry.tags.cbegin(), entry.tags.cend(),
                               [&query](const QString &tag) { return referenceIsFoundIn(tag, query); });
            if (!found)
                continue;
        }
        // One shared tag is enough, and tags are compared exactly, letter case included.
        if (!selectedTags.isEmpty()
            && std::none_of(entry.tags.cbegin(), entry.tags.cend(),
                            [&selectedTags](const QString &tag) { return selectedTags.contains(tag); }))
            continue;
        // Once projects are selected, a note without a project is dropped too.
        if (!selectedProjects.isEmpty() && !(entry.projectId && selectedProjects.contains(*entry.projectId)))
            continue;
        // Hiding applies just while no project is selected, so picking a hidden project shows its
        // notes. A note without a project is not affected by hiding.
        if (selectedProjects.isEmpty() && entry.projectId && hiddenProjects.contains(*entry.projectId))
            continue;
        if (!selectedThemes.isEmpty() && !(entry.themeId && selectedThemes.contains(*entry.themeId)))
            continue;
        // Strict comparisons keep notes that lie exactly on either bound, and a missing bound sets
        // no limit.
        if ((filter.startDate() && entry.timestamp < *filter.startDate())
            || (filter.endDate() && entry.timestamp > *filter.endDate()))
            continue;
        passing.append(index);
    }
    return passing;
}

// GoogleTest creates a new fixture object for each test, so stored preferences do not carry over
// from one test to the next.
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

    // Hidden projects and the mine-only switch narrow what is shown, but they must not make the
    // filter report itself as active.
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
    // Two tags and one project are counted one by one, giving 3.
    EXPECT_EQ(filter.activeFilterCount(), 3);
    filter.setStartDate(day1);
    filter.setEndDate(day3);
    // Start and end date together add one, so the count goes from 3 to 4.
    EXPECT_EQ(filter.activeFilterCount(), 4);
    // A single space counts as search text. With priority, content type and one theme, it brings
    // the count from 4 to 8.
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
    // Stops the test if a signal is missing, because the next line reads the second one by
    // position.
    ASSERT_EQ(searches.size(), 2);
    EXPECT_EQ(searches.at(1).at(0).toString(), QStringLiteral("milk"));
    filter.toggleTag(QStringLiteral("home"));
    filter.toggleTag(QStringLiteral("home"));
    EXPECT_EQ(tags.size(), 2);
    EXPECT_TRUE(filter.selectedTags().isEmpty());
    // Two search assignments and two tag toggles give four general signals, including the repeated
    // text that changed nothing.
    EXPECT_EQ(changes.size(), 4);

    filter.clearSearch();
    EXPECT_EQ(searches.size(), 3);
    EXPECT_TRUE(filter.searchText().isEmpty());
}

TEST_F(FilterStateTest, MineOnlyIsRememberedAndClearAllStoresFalseButKeepsHiddenProjects)
{
    {
        // The inner scope destroys this filter before the next one is created, so the reopened
        // filter can know the setting just from the preferences.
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
    // Clearing stores false under the key instead of removing it; a missing key would compare as
    // an empty value here.
    EXPECT_EQ(preferences.boolValue(FilterStateKeys::mineOnly), false);
    EXPECT_EQ(reopened.hiddenProjectIds(), QSet<QUuid>{id(9)});
}

TEST_F(FilterStateTest, EntrySearchLooksInTextSummaryAndTagsButNotTheTitle)
{
    FilterState filter(preferences);
    JournalEntry summarised = note(1, QStringLiteral("nothing here"));
    // Upper case and a longer word show that the summary is searched without regard to case and by
    // substring.
    summarised.aiSummary = QStringLiteral("BUDGETING for autumn");
    JournalEntry titled = note(2, QStringLiteral("plain"));
    titled.title = QStringLiteral("budget");
    const QList<JournalEntry> entries{summarised, titled, note(3, QStringLiteral("x"), {QStringLiteral("Budget-2025")}),
                                      note(4, QStringLiteral("Über budget"))};
    filter.setSearchText(QStringLiteral("budget"));
    // Note 2 has the word in its title alone and is left out. Note 4 mixes an ASCII query with
    // text outside ASCII, which still has to match.
    EXPECT_EQ(numbers(filter.filterEntries(entries)), (QList<int>{1, 3, 4}));
    filter.setSearchText(QStringLiteral("über"));
    EXPECT_EQ(numbers(filter.filterEntries(entries)), QList<int>{4});
}

TEST_F(FilterStateTest, EntryTagsProjectsFoldersAndInclusiveDates)
{
    FilterState filter(preferences);
    // Notes 1 and 3 share a theme but not a project, and note 3 has neither tags nor a project, so
    // each selection below leaves a different pair.
    const QList<JournalEntry> entries{
        note(1, QStringLiteral("a"), {QStringLiteral("work")}, id(50), id(70), day1),
        note(2, QStringLiteral("b"), {QStringLiteral("home")}, id(51), std::nullopt, day2),
        note(3, QStringLiteral("c"), {}, std::nullopt, id(70), day3),
    };
    EXPECT_EQ(filter.filterEntries(entries).size(), 3);
    filter.setSelectedTags({QStringLiteral("work"), QStringLiteral("home")});
    EXPECT_EQ(numbers(filter.filterEntries(entries)), (QList<int>{1, 2}));
    // These are positions in the list, not note numbers: notes 1 and 2 sit at 0 and 1.
    EXPECT_EQ(filter.passingEntryIndexes(entries), (QList<qsizetype>{0, 1}));
    filter.setSelectedTags({});

    filter.setHiddenProjectIds({id(50)});
    // Note 3 stays because having no project means it cannot belong to a hidden one.
    EXPECT_EQ(numbers(filter.filterEntries(entries)), (QList<int>{2, 3}));
    filter.setSelectedProjectIds({id(50)}); // selection wins over hiding
    EXPECT_EQ(numbers(filter.filterEntries(entries)), QList<int>{1});
    filter.setSelectedProjectIds({});
    filter.setHiddenProjectIds({});

    filter.setSelectedThemeIds({id(70)});
    EXPECT_EQ(numbers(filter.filterEntries(entries)), (QList<int>{1, 3}));
    filter.setSelectedThemeIds({});

    filter.setStartDate(day1);
    // Notes 1 and 2 carry exactly the bounds' times, so both would be lost if either comparison
    // excluded its limit.
    filter.setEndDate(day2);
    EXPECT_EQ(numbers(filter.filterEntries(entries)), (QList<int>{1, 2}));
    filter.setStartDate(day3);
    // Passing an empty value lifts the end bound; with day2 still set as the end, nothing could
    // match a start of day3.
    filter.setEndDate(std::nullopt);
    EXPECT_EQ(numbers(filter.filterEntries(entries)), QList<int>{3});
}

TEST_F(FilterStateTest, IndexedSearchMatchesWithinOneFieldAfterFullLowerCasing)
{
    struct Case
    {
        // Printed when a row fails, since several queries look alike on screen.
        const char *why;
        QString raw;
        QStringList tags;
        QString query;
        bool found;
    };
    const QList<Case> cases{
        {"one ASCII letter", QStringLiteral("Xylophone"), {}, QStringLiteral("X"), true},
        {"one ASCII letter absent", QStringLiteral("abc"), {}, QStringLiteral("z"), false},
        {"no match across text and tag", QStringLiteral("ab"), {QStringLiteral("cd")}, QStringLiteral("bc"), false},
        {"no match across two tags", QStringLiteral("x"), {QStringLiteral("ab"), QStringLiteral("cd")},
         QStringLiteral("bc"), false},
        {"match at the very end", QStringLiteral("0123456789abcdefghij"), {}, QStringLiteral("hij"), true},
        {"first and last letters but not the middle", QStringLiteral("gxxxxn gardxn"), {}, QStringLiteral("garden"),
         false},
        {"a space is searched", QStringLiteral("ab"), {QStringLiteral("c d")}, QStringLiteral(" "), true},
        {"accented capital", QStringLiteral("ÜBERALL"), {}, QStringLiteral("überall"), true},
        {"decomposed text is not the composed query", QStringLiteral("U\u0308ber"), {}, QStringLiteral("über"), false},
        {"decomposed query finds decomposed text", QStringLiteral("U\u0308ber"), {}, QStringLiteral("u\u0308b"), true},
        {"a closing capital sigma lower-cases to the final form", QStringLiteral("ΟΔΟΣ"), {}, QStringLiteral("οδο\u03C3"),
         false},
        {"final sigma found", QStringLiteral("ΟΔΟΣ"), {}, QStringLiteral("οδο\u03C2"), true},
        {"Kelvin sign lower-cases to ASCII", QStringLiteral("\u212A"), {}, QStringLiteral("k"), true},
        {"ASCII text, Kelvin query", QStringLiteral("kiwi"), {}, QStringLiteral("\u212A"), true},
        {"dotted capital I grows on lower-casing", QStringLiteral("İZMİR"), {}, QStringLiteral("i\u0307zmi\u0307r"), true},
        {"sharp s does not fold to ss", QStringLiteral("STRASSE"), {}, QStringLiteral("straße"), false},
        {"emoji in a tag", QStringLiteral("x"), {QStringLiteral("ok👍🏽")}, QStringLiteral("👍"), true},
        {"lone half of an emoji", QStringLiteral("😀"), {}, QString(QChar(0xD83D)), true},
    };
    FilterState filter(preferences);
    for (const Case &c : cases) {
        // A list of one note makes the number of passing positions a yes-or-no answer.
        const QList<JournalEntry> entries{note(1, c.raw, c.tags)};
        const NoteFilterIndex index(entries);
        filter.setSearchText(c.query);
        EXPECT_EQ(filter.passingEntryIndexes(entries, index).size(), c.found ? 1 : 0) << c.why;
        // The reference is held to the same expected results, which gives the large random
        // comparison below a checked baseline.
        EXPECT_EQ(referencePassingIndexes(filter, entries).size(), c.found ? 1 : 0) << c.why;
    }
}

TEST_F(FilterStateTest, IndexedTagsIgnoreSelectedTagsNoNoteCarries)
{
    FilterState filter(preferences);
    const QList<JournalEntry> entries{note(1, QStringLiteral("a"), {QStringLiteral("Work")}),
                                      note(2, QStringLiteral("b"), {QStringLiteral("home"), QStringLiteral("work")}),
                                      note(3, QStringLiteral("c"))};
    const NoteFilterIndex index(entries);
    filter.setSelectedTags({QStringLiteral("work"), QStringLiteral("elsewhere")});
    // Note 2 is at position 1. "Work" on note 1 does not match "work", and the selected tag that
    // no note carries does not stop the other one from matching.
    EXPECT_EQ(filter.passingEntryIndexes(entries, index), QList<qsizetype>{1});
    filter.setSelectedTags({QStringLiteral("elsewhere")});
    // When no selected tag is known to the index, nothing passes; the selection must not be
    // treated as if it were empty.
    EXPECT_TRUE(filter.filterEntries(entries, index).isEmpty());
    // A default-made index goes with an empty list of notes.
    EXPECT_TRUE(filter.filterEntries({}, NoteFilterIndex()).isEmpty());
}

// 10,000 generated notes in several scripts, cases and normal forms, typed queries one letter at a time
// and pieces cut from the notes themselves: the indexed filter keeps what the unindexed one kept.
TEST_F(FilterStateTest, IndexedFilterKeepsWhatTheUnindexedFilterKept)
{
    // Pairs the same words in different cases and in composed and decomposed form, and adds
    // characters that change when lower-cased, such as the Kelvin sign in front of "ilo". A
    // shortcut that treats all letters as plain ASCII would show up as a difference.
    const QStringList pieces{
        QStringLiteral("budget"),   QStringLiteral("Meeting"),     QStringLiteral("GARDEN"),   QStringLiteral("Über"),
        QStringLiteral("über"),     QStringLiteral("U\u0308ber"), QStringLiteral("café"),     QStringLiteral("CAFE\u0301"),
        QStringLiteral("straße"),   QStringLiteral("STRASSE"),     QStringLiteral("ΟΔΟΣ"),     QStringLiteral("σοφία"),
        QStringLiteral("Москва"),   QStringLiteral("МОСКВА"),      QStringLiteral("İstanbul"), QStringLiteral("istanbul"),
        QStringLiteral("東京"),     QStringLiteral("会議"),        QStringLiteral("😀"),       QStringLiteral("👍🏽"),
        QStringLiteral("\u212Ailo"), QStringLiteral("ﬁle"),       QStringLiteral("\u01C4"),  QStringLiteral("2025"),
        QStringLiteral("a"),        QStringLiteral("A"),           QStringLiteral("road map"), QStringLiteral("Roadmap"),
    };
    // The empty separator glues pieces together, so matches can also run across the join between
    // two words.
    const QStringList separators{QStringLiteral(" "), QString(), QStringLiteral("\n"), QStringLiteral(", ")};
    const QStringList tagPool{QStringLiteral("work"), QStringLiteral("Work"),  QStringLiteral("home"),
                              QStringLiteral("Über"), QStringLiteral("über"), QStringLiteral("U\u0308ber"),
                              QStringLiteral("项目"), QStringLiteral("Σ"),    QStringLiteral("travel 2025")};
    // The fixed seed makes repeated runs of one build use the same notes and queries, so a failure
    // can be reproduced.
    std::mt19937 random(20250601);
    // Gives 0 up to count minus 1. The count must be above zero, because the remainder of a
    // division by zero is undefined.
    const auto pick = [&random](qsizetype count) { return qsizetype(random() % std::uint32_t(count)); };
    // Joins between zero and the given number of pieces, so empty texts occur as well.
    const auto words = [&](int most) {
        QString text;
        for (int n = int(pick(most + 1)); n > 0; --n)
            text += pieces.at(pick(pieces.size())) + separators.at(pick(separators.size()));
        return text;
    };

    QList<JournalEntry> entries;
    for (int n = 0; n < 10'000; ++n) {
        QStringList tags;
        for (int t = int(pick(4)); t > 0; --t)
            tags.append(tagPool.at(pick(tagPool.size())));
        // Zero means no project and 1 to 3 become id(51) to id(53). About a quarter of the notes
        // therefore belong to id(51), the project hidden in some rounds below.
        const qsizetype project = pick(4);
        const qsizetype theme = pick(3);
        // Times are spread by the second over the three days after day1, so a start date of day2
        // cuts off roughly the first third.
        JournalEntry entry = note(n, words(20), tags, project == 0 ? std::nullopt : std::optional(id(50 + int(project))),
                                  theme == 0 ? std::nullopt : std::optional(id(70 + int(theme))),
                                  day1.addSecs(qint64(pick(3 * 86'400))));
        // About half the notes get a summary, so both the present and the missing case are
        // searched.
        if (pick(2) == 0)
            entry.aiSummary = words(6);
        entries.append(entry);
    }
    // Built after the list is complete. The positions it returns refer to this list, so the same
    // unchanged list has to be passed along with it.
    const NoteFilterIndex index(entries);

    QStringList queries;
    for (const QString &typed : {QStringLiteral("über"), QStringLiteral("u\u0308b"), QStringLiteral("CAFÉ"),
                                 QStringLiteral("οδο\u03C3"), QStringLiteral("москва"), QStringLiteral("i\u0307st"),
                                 QStringLiteral("kilo"), QStringLiteral("👍🏽"), QStringLiteral("road m"),
                                 QStringLiteral("work")}) {
        // Adds each prefix, as if typed one unit at a time. The thumbs-up with its skin tone takes
        // four UTF-16 units, so lengths 1 and 3 cut a surrogate pair in half.
        for (qsizetype length = 1; length <= typed.size(); ++length)
            queries.append(typed.left(length));
    }
    for (int n = 0; n < 20; ++n) {
        const QString &raw = entries.at(pick(entries.size())).rawContent;
        // An empty text has no position to cut from, and picking from zero choices is not
        // possible.
        if (raw.isEmpty())
            continue;
        const qsizetype from = pick(raw.size());
        // Takes one to six units; near the end of the text mid returns just what is left. Cuts may
        // also split a pair or separate a letter from its accent.
        const QString cut = raw.mid(from, 1 + pick(6));
        // Upper-casing about half the cuts makes them depend on lower-casing to be found again.
        // Some may then match nothing, as with the sharp s, which becomes SS.
        queries.append(pick(2) == 0 ? cut.toUpper() : cut);
    }

    FilterState filter(preferences);
    qsizetype keepingSomeButNotAll = 0;
    for (qsizetype q = 0; q < queries.size(); ++q) {
        // Alternate the other filters so that the search meets tags, projects and dates.
        filter.setSelectedTags(q % 3 == 1 ? QSet<QString>{QStringLiteral("work"), QStringLiteral("Über")}
                                          : QSet<QString>{});
        // Rounds go in threes: search alone, search with tags, then search with a hidden project
        // and a start date. Each setter also runs with an empty value, which clears what the
        // previous round left behind.
        filter.setHiddenProjectIds(q % 3 == 2 ? QSet<QUuid>{id(51)} : QSet<QUuid>{});
        filter.setStartDate(q % 3 == 2 ? std::optional(day2) : std::nullopt);
        filter.setSearchText(queries.at(q));
        const QList<qsizetype> expected = referencePassingIndexes(filter, entries);
        // Stops at the first difference and names its query, so one fault does not produce a
        // failure for each remaining query.
        ASSERT_EQ(filter.passingEntryIndexes(entries, index), expected) << "query " << queries.at(q).toStdString();
        if (!expected.isEmpty() && expected.size() < entries.size())
            ++keepingSomeButNotAll;
    }
    // Queries that keep everything or nothing would prove little.
    EXPECT_GT(keepingSomeButNotAll, queries.size() * 3 / 4);

    // The tags, project and date of the last round still apply. That does no harm, because the
    // result and the reference are taken from the same filter.
    filter.setSearchText(QStringLiteral("über"));
    const QList<JournalEntry> shown = filter.filterEntries(entries, index);
    const QList<qsizetype> expected = referencePassingIndexes(filter, entries);
    // Equal sizes are required first, since the loop below uses one position for both lists.
    ASSERT_EQ(shown.size(), expected.size());
    for (qsizetype at = 0; at < shown.size(); ++at)
        EXPECT_EQ(shown.at(at).id, entries.at(expected.at(at)).id);
    // The overload without an index must agree as well.
    EXPECT_EQ(filter.passingEntryIndexes(entries), expected);
}

TEST_F(FilterStateTest, TaskSearchPriorityAndOwnership)
{
    FilterState filter(preferences);
    JournalTask described = task(1, QStringLiteral("Call"));
    // The word is in the description alone and in capitals, so task 1 is found there and not by
    // its title.
    described.description = QStringLiteral("About the INVOICE");
    JournalTask urgent = task(2, QStringLiteral("invoices due"));
    urgent.priority = TaskPriority::high;
    JournalTask theirs = task(3, QStringLiteral("other"));
    // The other two tasks are given no assignee, which is what the ownership checks below turn on.
    theirs.assignedToUserId = id(99);
    const QList<JournalTask> tasks{described, urgent, theirs};

    filter.setSearchText(QStringLiteral("invoice"));
    EXPECT_EQ(numbers(filter.filterTasks(tasks, {}, id(1))), (QList<int>{1, 2}));
    filter.setPriority(TaskPriority::high);
    EXPECT_EQ(numbers(filter.filterTasks(tasks, {}, id(1))), QList<int>{2});
    // Search and priority have to go first, or they would also narrow the ownership results. This
    // resets mine-only too, so it must come before that is switched on.
    filter.clearAll();

    filter.setMineOnly(true);
    // Tasks without an assignee count as one's own, so user 1 sees 1 and 2 but not the one
    // assigned to user 99.
    EXPECT_EQ(numbers(filter.filterTasks(tasks, {}, id(1))), (QList<int>{1, 2}));
    EXPECT_EQ(numbers(filter.filterTasks(tasks, {}, id(99))), (QList<int>{1, 2, 3}));
    // With no known user nothing qualifies, not even the unassigned tasks.
    EXPECT_TRUE(filter.filterTasks(tasks, {}, std::nullopt).isEmpty());
}

TEST_F(FilterStateTest, TasksTakeTheirNotesProjectAndFolder)
{
    FilterState filter(preferences);
    // Two notes share an id on purpose of the lookup: the first one must win, giving project 50
    // and theme 70 rather than 51 and 71.
    const QList<JournalEntry> entries{note(1, QStringLiteral("n"), {}, id(50), id(70)),
                                      note(1, QStringLiteral("duplicate id"), {}, id(51), id(71))};
    // The four tasks cover a project taken from the note, a project of the task's own, a note that
    // is not in the list, and no note at all.
    const QList<JournalTask> tasks{task(1, QStringLiteral("via note"), id(1)),
                                   task(2, QStringLiteral("own project"), id(1), id(52)),
                                   task(3, QStringLiteral("note missing"), id(2)),
                                   task(4, QStringLiteral("no note"))};
    filter.setSelectedProjectIds({id(50)});
    // Task 2 belongs to the same note but has project 52 of its own, which takes precedence over
    // the note's 50.
    EXPECT_EQ(numbers(filter.filterTasks(tasks, entries, std::nullopt)), QList<int>{1});
    filter.setSelectedProjectIds({});

    filter.setHiddenProjectIds({id(52)});
    // Tasks 3 and 4 end up with no project, so hiding cannot remove them.
    EXPECT_EQ(numbers(filter.filterTasks(tasks, entries, std::nullopt)), (QList<int>{1, 3, 4}));
    filter.setSelectedProjectIds({id(52)});
    EXPECT_EQ(numbers(filter.filterTasks(tasks, entries, std::nullopt)), QList<int>{2});
    filter.setSelectedProjectIds({});
    filter.setHiddenProjectIds({});

    filter.setSelectedThemeIds({id(70)});
    // The theme comes from the note even for task 2, whose project does not.
    EXPECT_EQ(numbers(filter.filterTasks(tasks, entries, std::nullopt)), (QList<int>{1, 2}));
    // Without the notes no task has a theme to match, so the selection leaves nothing.
    EXPECT_TRUE(filter.filterTasks(tasks, {}, std::nullopt).isEmpty());
}

TEST_F(FilterStateTest, TaskDatesAreInclusive)
{
    FilterState filter(preferences);
    // Both bounds are the very instant the first task is scheduled for, the narrowest range that
    // can still contain it.
    filter.setStartDate(day2);
    filter.setEndDate(day2);
    JournalTask late = task(2, QStringLiteral("late"));
    late.scheduledDate = day3;
    EXPECT_EQ(numbers(filter.filterTasks({task(1, QStringLiteral("on the day")), late}, {}, std::nullopt)), QList<int>{1});
}

TEST(ContentTypeFilterTest, TextsSymbolsAndPriorityChoices)
{
    EXPECT_EQ(parseContentTypeFilter(u"Tasks"), ContentTypeFilter::tasks);
    // Parsing is case-sensitive and reports unknown text as no value instead of falling back to
    // showing everything.
    EXPECT_EQ(parseContentTypeFilter(u"tasks"), std::nullopt);
    // The order is part of the check, since list comparison is by position.
    EXPECT_EQ(allContentTypeFilters(),
              (QList<ContentTypeFilter>{ContentTypeFilter::all, ContentTypeFilter::entries, ContentTypeFilter::tasks}));
    EXPECT_EQ(symbolName(ContentTypeFilter::all), QStringLiteral("square.grid.2x2"));
    EXPECT_EQ(symbolName(ContentTypeFilter::entries), QStringLiteral("book"));
    EXPECT_EQ(symbolName(ContentTypeFilter::tasks), QStringLiteral("checkmark.circle"));
    EXPECT_EQ(filterChoices().first(), TaskPriority::high);
    EXPECT_EQ(filterLabel(TaskPriority::minimal), QStringLiteral("Minimal"));
    EXPECT_EQ(filterColor(TaskPriority::medium), QStringLiteral("orange"));
}
