/*
 * Checks the project page's rules that need no window: which tab opens first, how a draft becomes
 * a title, when text can be sent, which entries are listed, and what an empty list or the header
 * says. The larger rules are tables of named cases run through one function, with SCOPED_TRACE
 * adding the case's name to a failure. The entry tests build their data with ruleNote and compare
 * through ruleTitles, so an expectation covers both which entries remain and their order.
 */
#include "ProjectComposerBarState.h"
#include "ProjectDetailTab.h"
#include "ProjectEntriesColumnState.h"
#include "ProjectHeaderBarState.h"

#include "tasks/TaskContext.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

TEST(ProjectPageRules, InitialTabTakesAValidLaunchPairElseTheStoredTab)
{
    // Each row holds the arguments after the program name, the stored tab text and the tab
    // expected. In the row with two switches the first value, "board", names no tab; the later
    // "tasks" is not tried and the stored matrix is taken. With no valid pair and no valid stored
    // text the result is entries.
    const struct
    {
        const char *name;
        QStringList arguments;
        std::optional<QString> stored;
        ProjectDetailTab expected;
    } cases[] = {
        {"nothing at all", {}, std::nullopt, ProjectDetailTab::entries},
        {"stored matrix", {}, u"matrix"_s, ProjectDetailTab::matrix},
        {"stored tasks", {}, u"tasks"_s, ProjectDetailTab::tasks},
        {"stored text that names no tab", {}, u"Tasks"_s, ProjectDetailTab::entries},
        {"a valid pair wins over the stored tab", {u"--project-tab"_s, u"tasks"_s}, u"matrix"_s, ProjectDetailTab::tasks},
        {"capitalised value falls back to the stored tab", {u"--project-tab"_s, u"Tasks"_s}, u"matrix"_s,
         ProjectDetailTab::matrix},
        {"trailing switch falls back to the stored tab", {u"--open-entry"_s, u"--project-tab"_s}, u"tasks"_s,
         ProjectDetailTab::tasks},
        {"only the first switch counts", {u"--project-tab"_s, u"board"_s, u"--project-tab"_s, u"tasks"_s}, u"matrix"_s,
         ProjectDetailTab::matrix},
        {"invalid value and nothing stored", {u"--project-tab"_s, u"board"_s}, std::nullopt, ProjectDetailTab::entries},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The program name goes in front, as in a real argument list. In the trailing case the
        // switch is the last element, so the lookup must not read a value past the end.
        EXPECT_EQ(initialProjectTab(QStringList{u"tuvo-cortivane"_s} + c.arguments, c.stored), c.expected);
    }
    // Parsing is exact and reports failure as nullopt, which leaves the choice of a fallback to
    // the caller.
    EXPECT_EQ(parseProjectDetailTab(u"matrix"), ProjectDetailTab::matrix);
    EXPECT_EQ(parseProjectDetailTab(u" matrix"), std::nullopt);
}

TEST(ProjectPageRules, DraftTitleIsTheFirstLineCutAtSixtyUserPerceivedCharacters)
{
    // This sits exactly on the limit. One more character makes 61, and the result is then 57
    // characters plus one ellipsis, so a cut title has 58 characters rather than 60.
    const QString sixty = QString(60, u'a');
    const QString family = u"👨‍👩‍👧"_s; // one grapheme of five code points
    const struct
    {
        const char *name;
        QString text;
        QString expected;
    } cases[] = {
        {"60 characters stay whole", sixty, sixty},
        {"61 characters are cut to 57 and an ellipsis", sixty + u'b', QString(57, u'a') + u'\u2026'},
        {"only the first line", u"Buy cedar\nand nails\nand paint"_s, u"Buy cedar"_s},
        {"leading blank lines are skipped", u"\n\nBuy cedar\nlater"_s, u"Buy cedar"_s},
        {"spaces around the line go", u"  Buy cedar \t\nx"_s, u"Buy cedar"_s},
        {"emoji count as one character each", family.repeated(61), family.repeated(57) + u'\u2026'},
        {"60 emoji stay whole", family.repeated(60), family.repeated(60)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The emoji rows fail if the title is measured in UTF-16 units: one family takes 8 units,
        // so 60 of them are 480 units and must still stay whole, and a cut must not fall inside a
        // family.
        EXPECT_EQ(ProjectComposerBarState::draftTitle(c.text), c.expected);
    }
}

TEST(ProjectPageRules, CanSendIgnoresSpacesAndTabsButNotLineBreaks)
{
    EXPECT_FALSE(ProjectComposerBarState::canSend(u""));
    EXPECT_FALSE(ProjectComposerBarState::canSend(u"   \t "));
    // Line breaks alone count as something to send, so the check cannot be replaced by a general
    // whitespace trim.
    EXPECT_TRUE(ProjectComposerBarState::canSend(u"\n\n"));
    EXPECT_TRUE(ProjectComposerBarState::canSend(u" a "));
    EXPECT_EQ(ProjectComposerBarState::elapsedLabel(0), u"0:00"_s);
    // Fractions of a second are dropped, not rounded: 65.9 becomes 65 seconds, shown as 1:05.
    // Minutes do not roll over into hours, so 3600 seconds read 60:00.
    EXPECT_EQ(ProjectComposerBarState::elapsedLabel(65.9), u"1:05"_s);
    EXPECT_EQ(ProjectComposerBarState::elapsedLabel(3600), u"60:00"_s);
}

// Builds an entry with just the fields that search and the source filter look at. Each gets a
// fresh random id, so tests tell entries apart by title.
JournalEntry ruleNote(const char *title, EntrySourceType source, std::optional<QString> summary = std::nullopt,
                  QString raw = {})
{
    JournalEntry entry;
    entry.id = QUuid::createUuid();
    entry.title = QString::fromUtf8(title);
    entry.sourceType = source;
    entry.aiSummary = std::move(summary);
    entry.rawContent = std::move(raw);
    return entry;
}

QStringList ruleTitles(const QList<JournalEntry> &entries)
{
    QStringList titles;
    // An entry without a title adds an empty string instead of being skipped, so the list keeps
    // one element per entry.
    for (const JournalEntry &entry : entries)
        titles.append(entry.title.value_or(QString()));
    return titles;
}

TEST(ProjectPageRules, FilteredEntriesAndTheirEmptyMessage)
{
    const QList<JournalEntry> entries = {
        ruleNote("Cedar order", EntrySourceType::voice),
        ruleNote("Roof", EntrySourceType::text, u"Felt and NAILS for the roof"_s),
        ruleNote("Door", EntrySourceType::meeting, std::nullopt, u"hinges from the yard"_s),
        ruleNote("Paint", EntrySourceType::text, u"two coats"_s, u"Élan white"_s),
    };
    // An empty message marks a row whose message is not checked. The rows that list all four
    // entries still give one, because emptyMessage is passed the search and the source but not the
    // entries.
    const struct
    {
        const char *name;
        std::optional<EntrySourceType> source;
        QString search;
        QStringList shown;
        QString message;
    } cases[] = {
        {"nothing set lists all in order", std::nullopt, {}, {u"Cedar order"_s, u"Roof"_s, u"Door"_s, u"Paint"_s},
         u"No entries yet. Record or type one below."_s},
        {"capitals find a lower-case title", std::nullopt, u"CEDAR"_s, {u"Cedar order"_s}, {}},
        {"a summary alone matches", std::nullopt, u"nails"_s, {u"Roof"_s}, {}},
        {"the text matches", std::nullopt, u"Yard"_s, {u"Door"_s}, {}},
        {"accents must match", std::nullopt, u"elan"_s, {}, u"No entries match \u201Celan\u201D."_s},
        {"spaces only filter nothing", std::nullopt, u"  \t"_s, {u"Cedar order"_s, u"Roof"_s, u"Door"_s, u"Paint"_s},
         u"No entries yet. Record or type one below."_s},
        {"source narrows", EntrySourceType::text, {}, {u"Roof"_s, u"Paint"_s}, u"No text entries."_s},
        {"source and search", EntrySourceType::text, u" coats "_s, {u"Paint"_s}, {}},
        {"a search beats the source in the message", EntrySourceType::voice, u" Zinc Sheet "_s, {},
         u"No entries match \u201C Zinc Sheet \u201D."_s},
        {"the lower-cased label", EntrySourceType::ixa, {}, {}, u"No tuvo entries."_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Filtering ignores spaces around the search: " coats " finds "two coats", which has no
        // space after the word. The message quotes the search as typed, so " Zinc Sheet " keeps
        // its outer spaces there.
        EXPECT_EQ(ruleTitles(ProjectEntriesColumnState::filteredEntries(entries, c.source, c.search)), c.shown);
        if (!c.message.isEmpty())
            EXPECT_EQ(ProjectEntriesColumnState::emptyMessage(c.search, c.source), c.message);
    }
    EXPECT_EQ(ProjectEntriesColumnState::emptyMessage(u"", EntrySourceType::share), u"No shared entries."_s);
}

TEST(ProjectPageRules, TaskHoldersAreNoEntriesAndHeaderTextsFollowTheCounts)
{
    JournalEntry holder = ruleNote("Tasks", EntrySourceType::meeting);
    // The tag is what marks the holder. Its source type is the same as that of entry A, which
    // stays in the list, so the type cannot be the reason it is dropped.
    holder.tags = {TaskContext::projectTasksTag};
    const QList<JournalEntry> all = {ruleNote("A", EntrySourceType::meeting), holder, ruleNote("B", EntrySourceType::text),
                                     ruleNote("C", EntrySourceType::text)};
    EXPECT_EQ(ruleTitles(ProjectEntriesColumnState::projectEntries(all)), (QStringList{u"A"_s, u"B"_s, u"C"_s}));

    // Seven keywords go in and the first five come out in their order, each with a # in front.
    EXPECT_EQ(ProjectHeaderBarState::keywordChips({u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s}),
              (QStringList{u"#a"_s, u"#b"_s, u"#c"_s, u"#d"_s, u"#e"_s}));
    EXPECT_TRUE(ProjectHeaderBarState::keywordChips({}).isEmpty());
    // The tab picks the count: entries takes 1200, tasks takes 3 and matrix shows none. Numbers
    // are written without a group separator.
    EXPECT_EQ(ProjectHeaderBarState::segmentTitle(ProjectDetailTab::entries, 1200, 3), u"Entries  1200"_s);
    EXPECT_EQ(ProjectHeaderBarState::segmentTitle(ProjectDetailTab::tasks, 1200, 3), u"Tasks  3"_s);
    EXPECT_EQ(ProjectHeaderBarState::segmentTitle(ProjectDetailTab::matrix, 1200, 3), u"Matrix"_s);

    Project project;
    // The percent sign and the quotes in the name must reach the tooltip unchanged, inside the
    // curly quotes added around it.
    project.name = u"50% \"Shed\""_s;
    ProjectHeaderBarState header(project, std::nullopt);
    EXPECT_EQ(header.askToolTip(), u"Ask AI about \u201C50% \"Shed\"\u201D only"_s);
    header.setCounts(1200, 3, 2);
    EXPECT_EQ(header.entryCountText(), u"1200"_s);
}

} // namespace
} // namespace quorvel::test
