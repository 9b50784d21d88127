// Which notes offer a hand-off brief or a prompt copy, and the texts and link that name a hand-off.
#include "assistant/HandoffEligibility.h"
#include "assistant/HandoffPrompt.h"
#include "notes/JournalEntry.h"

#include <QtCore/QUrlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

// Given in upper case, while the texts and the link below expect the id in lower case.
const QUuid noteId = QUuid::fromString(u"7C1E0A2B-0000-4000-8000-0000000000AA"_s);

// A finished note with both raw text and an AI summary. Tests start from it and change only the
// fields they are about, so a new default here shifts the expected results of many cases.
JournalEntry completedNote(EntrySourceType source)
{
    JournalEntry entry;
    entry.id = noteId;
    entry.sourceType = source;
    entry.processingStatus = ProcessingStatus::completed;
    entry.rawContent = u"Fix the shed roof before the rain."_s;
    entry.aiSummary = u"Roof repair plan."_s;
    return entry;
}

// One row of the table: change is applied to a fresh voice note, and the last two fields are the
// expected answers. Ownership is a separate value because the functions take it as an argument
// beside the entry.
struct EligibilityCase
{
    const char *name;
    std::function<void(JournalEntry &)> change;
    bool isOwner;
    bool offersBrief;
    bool copiesAsPrompt;
};

class HandoffEligibilityTable : public ::testing::TestWithParam<EligibilityCase>
{
};

TEST_P(HandoffEligibilityTable, DecidesBriefAndPromptCopy)
{
    // The name goes into each message, since the generated test names hold only an index such as
    // case3.
    const EligibilityCase &c = GetParam();
    JournalEntry entry = completedNote(EntrySourceType::voice);
    c.change(entry);
    EXPECT_EQ(HandoffEligibility::canOfferBrief(entry, c.isOwner), c.offersBrief) << c.name;
    EXPECT_EQ(HandoffEligibility::canCopyAsPrompt(entry, c.isOwner), c.copiesAsPrompt) << c.name;
}

// No row expects both answers to be true. A brief needs an own, unshared, completed note with a
// summary, and a summary of one space is enough. Prompt copy is for meetings, shared links and
// typed notes with a source address: setting sourceURL moves a typed note from the first answer to
// the second. A shared link may be copied while it is still pending.
INSTANTIATE_TEST_SUITE_P(
    Notes, HandoffEligibilityTable,
    ::testing::Values(
        EligibilityCase{"completed voice note", [](JournalEntry &) {}, true, true, false},
        EligibilityCase{"someone else's note", [](JournalEntry &) {}, false, false, false},
        EligibilityCase{"shared with me", [](JournalEntry &e) { e.isSharedWithMe = true; }, true, false, false},
        EligibilityCase{"typed note with a one-space summary",
                        [](JournalEntry &e) { e.sourceType = EntrySourceType::text; e.aiSummary = u" "_s; }, true, true, false},
        EligibilityCase{"typed note without summary",
                        [](JournalEntry &e) { e.sourceType = EntrySourceType::text; e.aiSummary.reset(); }, true, false, false},
        EligibilityCase{"assistant note", [](JournalEntry &e) { e.sourceType = EntrySourceType::ixa; }, true, true, false},
        EligibilityCase{"meeting", [](JournalEntry &e) { e.sourceType = EntrySourceType::meeting; }, true, false, true},
        EligibilityCase{"meeting of someone else", [](JournalEntry &e) { e.sourceType = EntrySourceType::meeting; }, false,
                        false, false},
        EligibilityCase{"still processing", [](JournalEntry &e) { e.processingStatus = ProcessingStatus::processing; }, true,
                        false, false},
        EligibilityCase{"failed", [](JournalEntry &e) { e.processingStatus = ProcessingStatus::failed; }, true, false, false},
        EligibilityCase{"shared link still processing",
                        [](JournalEntry &e) { e.sourceType = EntrySourceType::share; e.processingStatus = ProcessingStatus::pending; },
                        true, false, true},
        EligibilityCase{"typed note made from a web address",
                        [](JournalEntry &e) { e.sourceType = EntrySourceType::text; e.sourceURL = u"https://example.org/a"_s; },
                        true, false, true},
        EligibilityCase{"meeting with nothing to copy",
                        [](JournalEntry &e) {
                            // Both texts have to go, because summaryText falls back to the raw
                            // content when there is no summary.
                            e.sourceType = EntrySourceType::meeting;
                            e.aiSummary.reset();
                            e.rawContent.clear();
                        },
                        true, false, false}),
    [](const ::testing::TestParamInfo<EligibilityCase> &info) { return "case" + std::to_string(info.index); });

TEST(HandoffPrompt, ComposeTrimsTheBriefAndNamesTheNoteInLowerCase)
{
    const QString line = u"Use the Tuvo hand-off 7c1e0a2b-0000-4000-8000-0000000000aa"_s;
    EXPECT_EQ(HandoffPrompt::handoffLine(noteId), line);
    // The brief loses its outer blanks, then an empty line separates it from the hand-off line.
    EXPECT_EQ(HandoffPrompt::compose(u"  Fix the roof.\n"_s, noteId), u"Fix the roof.\n\n"_s + line);
    // A brief of only blanks trims to nothing, and the separator goes with it, so the result does
    // not start with empty lines.
    EXPECT_EQ(HandoffPrompt::compose(u" \n\t"_s, noteId), line);
    EXPECT_EQ(HandoffPrompt::footer(noteId), u"The full note is in Tuvo, id 7c1e0a2b-0000-4000-8000-0000000000aa."_s);
}

TEST(HandoffPrompt, NotePromptLeavesOutWhatIsMissing)
{
    // The note also has an AI summary and raw text, so the expected prompt shows that a live
    // summary wins over both. Title, summary and footer are trimmed and joined by empty lines.
    JournalEntry entry = completedNote(EntrySourceType::meeting);
    entry.title = u"  Weekly sync \n"_s;
    entry.liveSummary = u"  Live points.  "_s;
    EXPECT_EQ(HandoffPrompt::notePrompt(entry),
              u"# Weekly sync\n\nLive points.\n\nThe full note is in Tuvo, id 7c1e0a2b-0000-4000-8000-0000000000aa."_s);

    // A blank live summary still wins over the AI summary, so the raw text is used.
    entry.liveSummary = u"  "_s;
    EXPECT_EQ(HandoffPrompt::summaryText(entry), u"Fix the shed roof before the rain."_s);

    // Placeholder content and no summary: the title and the footer only.
    entry.liveSummary.reset();
    entry.aiSummary.reset();
    entry.rawContent.clear();
    // With no text left the result is an empty optional, not an empty string, and notePrompt then
    // skips that part together with its separator.
    EXPECT_FALSE(HandoffPrompt::summaryText(entry));
    EXPECT_EQ(HandoffPrompt::notePrompt(entry),
              u"# Weekly sync\n\nThe full note is in Tuvo, id 7c1e0a2b-0000-4000-8000-0000000000aa."_s);
}

TEST(HandoffPrompt, NotePromptWithoutTitleStartsWithTheSummary)
{
    // A title of only blanks is shown as blank, so the heading line is left out.
    JournalEntry entry = completedNote(EntrySourceType::share);
    entry.title = u" \n"_s;
    // No live summary is set here, so the AI summary is used and the raw text stays out.
    EXPECT_EQ(HandoffPrompt::notePrompt(entry),
              u"Roof repair plan.\n\nThe full note is in Tuvo, id 7c1e0a2b-0000-4000-8000-0000000000aa."_s);
}

TEST(HandoffPrompt, OpenLinkCarriesOnlyTheHandoffLine)
{
    const QUrl url = HandoffPrompt::openURL(noteId);
    EXPECT_EQ(url.scheme(), u"claude-cli"_s);
    EXPECT_EQ(url.host(), u"open"_s);
    // Blanks must be written as %20. A plus sign would not do, because QUrlQuery does not turn it
    // back into a blank.
    EXPECT_EQ(url.toString(QUrl::FullyEncoded),
              u"claude-cli://open?q=Use%20the%20Tuvo%20hand-off%207c1e0a2b-0000-4000-8000-0000000000aa"_s);
    // Reads the parameter back, so the encoding is checked in both directions and the decoded text
    // must equal handoffLine for the same id.
    EXPECT_EQ(QUrlQuery(url).queryItemValue(u"q"_s, QUrl::FullyDecoded),
              u"Use the Tuvo hand-off 7c1e0a2b-0000-4000-8000-0000000000aa"_s);
}

} // namespace
} // namespace quorvel
