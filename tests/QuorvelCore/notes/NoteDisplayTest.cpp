/*
 * Checks the functions that turn a stored note into what the user reads: titles, previews, status
 * texts, counts, image paths, context lines and time labels. Notes and tasks are built in memory
 * by two small helpers, and the tests then change single fields to move from one rule to the next,
 * so the order of statements within a test matters. Title derivation has its own table because its
 * rules interact. Time labels get a manual clock, a locale and a zone as arguments, which makes
 * the results independent of the machine's own time and settings.
 */
#include "ManualClock.h"
#include "notes/NoteDisplay.h"
#include "notes/TaskOwnership.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::StringLiterals;

namespace {

// The entry passes through JournalEntry::make before a test sees it, and fields changed later
// bypass that step. The source type matters for titles, since a recording's placeholder text is
// treated differently from typed text.
JournalEntry note(QString raw, EntrySourceType source = EntrySourceType::text)
{
    JournalEntry e;
    e.rawContent = std::move(raw);
    e.sourceType = source;
    return JournalEntry::make(e);
}

// Owner and assignee stay unset, which the ownership test uses as its "nobody's task" starting
// point.
JournalTask task(bool completed, bool onTodoList = false)
{
    JournalTask t;
    t.id = QUuid::createUuid();
    t.isCompleted = completed;
    t.addedToTodoList = onTodoList;
    return t;
}

struct TitleCase
{
    const char *name;
    QString text;
    QString title;
};

class DerivedTitleTest : public ::testing::TestWithParam<TitleCase>
{
};

} // namespace

TEST_P(DerivedTitleTest, FromTheFirstLine)
{
    // The limit is given as 60, and the long rows are built around it with runs of 60, 61 or 70
    // letters. Changing it means rebuilding those rows.
    EXPECT_EQ(derivedTitle(GetParam().text, 60), GetParam().title);
}

// A first sentence needs at least eight characters to become the title: "Hi there" has eight and
// is taken, "Hello" has five and gives way to the whole line. A stop that ends the line is dropped
// whatever the length, as in "Done.". Blank lines are skipped, but a line of nothing but hashes is
// not, so it gives "Journal Entry" and the second line isn't tried. A sentence that is too short
// also falls back to its line when that is over the limit, and the line is then cut.
INSTANTIATE_TEST_SUITE_P(
    Rules, DerivedTitleTest,
    ::testing::Values(
        TitleCase{"firstSentenceOfEight", u"Call mom. Then buy milk."_s, u"Call mom"_s},
        TitleCase{"eightBeforeTheStop", u"Hi there. More"_s, u"Hi there"_s},
        TitleCase{"shortSentenceFallsBackToLine", u"Hello. Then more words follow here"_s,
                  u"Hello. Then more words follow here"_s},
        TitleCase{"lineEndingInStop", u"Done."_s, u"Done"_s},
        TitleCase{"headingSigns", u"## Budget review"_s, u"Budget review"_s},
        TitleCase{"blankLinesOnly", u"  \n\t\n\r\n"_s, u"Journal Entry"_s},
        TitleCase{"onlyHashes", u"\n ### \nsecond line"_s, u"Journal Entry"_s},
        TitleCase{"firstNonBlankLineAfterCrLf", u"\r\n   \r\n  Groceries list  \r\nmore"_s,
                  u"Groceries list"_s},
        TitleCase{"questionMark", u"Where should we go next year? Let's decide"_s,
                  u"Where should we go next year"_s},
        // 61 characters, the only space after character 60: cut after 60 and ended with "…".
        TitleCase{"longWithoutSpace", QString(60, u'a') + u" b"_s, QString(60, u'a') + u"\u2026"_s},
        // Cut back to the last space, then trailing commas, dashes and em dashes go.
        TitleCase{"longCutAtSpace",
                  u"Planning the quarterly offsite with the whole team, — andthendinner"_s,
                  u"Planning the quarterly offsite with the whole team\u2026"_s},
        TitleCase{"sentenceOfSixtyInALongerLine", QString(60, u'z') + u"! and a tail"_s, QString(60, u'z')},
        TitleCase{"shortSentenceInALongLineCutAtItsSpace", u"Short!! "_s + QString(70, u'w'),
                  u"Short!!\u2026"_s},
        TitleCase{"sentenceLongerThanLimit", QString(61, u'x') + u". rest"_s, QString(60, u'x') + u"\u2026"_s},
        TitleCase{"sixtyCharactersKept", QString(60, u'y'), QString(60, u'y')},
        // Limits count user-perceived characters: 60 flags are 60 characters.
        TitleCase{"graphemes", QString(u"\U0001F1E9\U0001F1EA"_s).repeated(60),
                  QString(u"\U0001F1E9\U0001F1EA"_s).repeated(60)},
        // A first line that is one link is titled by its host, without "www.".
        TitleCase{"linkAlone", u"https://www.instagram.com/p/Cx1.abc/?igsh=x.y\nSaved for later"_s, u"instagram.com"_s},
        TitleCase{"bareWwwLink", u"  www.example.org/a.b  "_s, u"example.org"_s},
        // The dots of a link end no sentence; the sentence after it still counts.
        TitleCase{"linkAfterWords", u"Read this https://news.example.com/a.html later. Then more"_s,
                  u"Read this https://news.example.com/a.html later"_s},
        TitleCase{"linkAfterWordsNoStop", u"Recipe from https://www.food.example/pasta.html"_s,
                  u"Recipe from https://www.food.example/pasta.html"_s},
        TitleCase{"abbreviationsUnchanged", u"Dr. Who. Next"_s, u"Dr. Who. Next"_s},
        TitleCase{"emptyFirstLine", u"\n\nhttps://example.com/x"_s, u"example.com"_s}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(NoteDisplayTest, DisplayTitleUsesTitleThenRecordingStandInThenText)
{
    // This text is a recording's placeholder, so the title comes from the source type: the same
    // text gives "Voice note" and then "Meeting recording".
    JournalEntry e = note(u"\U0001F3A4 Processing voice note..."_s, EntrySourceType::voice);
    EXPECT_EQ(displayTitle(e), u"Voice note"_s);
    e.sourceType = EntrySourceType::meeting;
    EXPECT_EQ(displayTitle(e), u"Meeting recording"_s);
    // Real text replaces the placeholder, and the title is derived from its first sentence with
    // the first letter raised.
    e.rawContent = u"standup went long. Lots of blockers"_s;
    EXPECT_EQ(displayTitle(e), u"Standup went long"_s);
    e.title = u"ärger"_s;
    EXPECT_EQ(displayTitle(e), u"Ärger"_s);
    // The upper case of this letter is two letters, so a title can grow by one character. Code
    // that swaps one character for another in place would get this wrong.
    e.title = u"ßuper"_s;
    EXPECT_EQ(displayTitle(e), u"SSuper"_s);
    e.title = u"3 things"_s;
    EXPECT_EQ(displayTitle(e), u"3 things"_s);
    // A title of spaces counts as set and is shown as it is; the null title below is what brings
    // back the derived one.
    e.title = u"   "_s;
    EXPECT_EQ(displayTitle(e), u"   "_s);
    e.title = QString();
    EXPECT_EQ(displayTitle(e), u"Standup went long"_s);
    // A host keeps its own case; a link among words is upper-cased like any text.
    EXPECT_EQ(displayTitle(note(u"https://www.instagram.com/reel/xyz"_s)), u"instagram.com"_s);
    EXPECT_EQ(displayTitle(note(u"see www.example.com/a.b now"_s)), u"See www.example.com/a.b now"_s);
    // A typed note keeps the derived title even while its text looks like a placeholder.
    EXPECT_EQ(displayTitle(note(u"Recording voice note now"_s)), u"Recording voice note now"_s);
}

TEST(NoteDisplayTest, PreviewCleansAndCutsAtOneHundredCharacters)
{
    const QString hundred = QString(99, u'a') + u"é"_s;
    // The task tag goes before the length is measured: 99 letters and the accented one make
    // exactly 100, so no dots are added. One more letter in the next check makes 101 and the
    // preview is cut.
    EXPECT_EQ(contentPreview(note(hundred + u" <!--task:ab-12-->"_s)), hundred);
    EXPECT_EQ(contentPreview(note(hundred + u"b"_s)), hundred + u"..."_s);
}

TEST(NoteDisplayTest, CleanAITextRemovesTaskTagsAndMentionLinks)
{
    EXPECT_EQ(cleanAIText(u"Buy milk <!--task:1a2b-->"_s), u"Buy milk"_s);
    EXPECT_EQ(cleanAIText(u"Ask [@Roadmap](quorvel://project/0A1B-22) today"_s), u"Ask @Roadmap today"_s);
    EXPECT_EQ(cleanAIText(u"See [@Kickoff](quorvel://entry/abc) and [@Q3 plan](quorvel://project/ff)."_s),
              u"See @Kickoff and @Q3 plan."_s);
    // Mentions are recognised by their scheme, so a web link in the same shape keeps its brackets
    // and address.
    EXPECT_EQ(cleanAIText(u"Ask [@Roadmap](https://project/0A1B) today"_s),
              u"Ask [@Roadmap](https://project/0A1B) today"_s);
    // White space around the text is trimmed, but an id with an underscore isn't a task tag and
    // stays visible.
    EXPECT_EQ(cleanAIText(u"\n  one<!--task:x_y-->\n"_s), u"one<!--task:x_y-->"_s);
}

TEST(NoteDisplayTest, ProcessingStatusTexts)
{
    EXPECT_TRUE(isInProgress(ProcessingStatus::pending));
    EXPECT_TRUE(isInProgress(ProcessingStatus::processing));
    // A failed note is finished as far as progress goes, just like a completed one.
    EXPECT_FALSE(isInProgress(ProcessingStatus::completed));
    EXPECT_FALSE(isInProgress(ProcessingStatus::failed));
    EXPECT_EQ(displayText(ProcessingStatus::pending), u"Preparing..."_s);
    EXPECT_EQ(displayText(ProcessingStatus::processing), u"Processing..."_s);
    // A completed note shows no status, so callers get an empty text here and must cope with it.
    EXPECT_EQ(displayText(ProcessingStatus::completed), QString());
    EXPECT_EQ(displayText(ProcessingStatus::failed), u"Processing failed"_s);
}

TEST(NoteDisplayTest, CountsOfTasksConversationAndText)
{
    JournalEntry e = note(u"x"_s);
    // With no tasks the ratio is 0 instead of a division by zero, and an empty list doesn't count
    // as all completed.
    EXPECT_EQ(taskCompletionRatio(e), 0.0);
    EXPECT_FALSE(allTasksCompleted(e));
    // Two of the four are completed, which gives 2 / 4 = 0.5. One is pending on the to-do list,
    // the second: the third is open but not on the list, and the fourth is on the list but done.
    e.generatedTasks = {task(true), task(false, true), task(false, false), task(true, true)};
    EXPECT_EQ(completedTaskCount(e), 2);
    EXPECT_DOUBLE_EQ(taskCompletionRatio(e), 0.5);
    EXPECT_EQ(pendingTodoCount(e), 1);
    EXPECT_FALSE(allTasksCompleted(e));
    e.generatedTasks = {task(true), task(true)};
    EXPECT_TRUE(allTasksCompleted(e));
    EXPECT_FALSE(hasConversation(e));
    e.conversationMessages.append(ConversationMessage{});
    EXPECT_TRUE(hasConversation(e));
    EXPECT_EQ(conversationCount(e), 1);
    e.allRawContent = {u"a"_s, u"b"_s};
    // Parts are joined with a blank line between them.
    EXPECT_EQ(combinedRawContent(e), u"a\n\nb"_s);
    e.allRawContent.clear();
    // An empty list gives an empty text even though rawContent still holds "x", so there is no
    // fallback to that field.
    EXPECT_EQ(combinedRawContent(e), QString());
}

TEST(NoteDisplayTest, ImagePathsPreferAttachmentsOverSourceImage)
{
    JournalEntry e = note(u"x"_s);
    // White space alone counts as no image.
    e.sourceImageURL = u" \t "_s;
    EXPECT_TRUE(imagePaths(e).isEmpty());
    EXPECT_FALSE(hasImages(e));
    e.sourceImageURL = u" https://img/1.png"_s;
    // The blank test doesn't alter the value: the leading space is still there in the returned
    // path.
    EXPECT_EQ(imagePaths(e), QStringList{u" https://img/1.png"_s});
    EntryImageAttachment image;
    image.path = u"u/1/a.jpg"_s;
    e.imageAttachments = {image};
    // The source image is still set, yet the attachment replaces it; the two are not combined.
    EXPECT_EQ(imagePaths(e), QStringList{u"u/1/a.jpg"_s});
    EXPECT_TRUE(hasImages(e));
}

TEST(NoteDisplayTest, FailureSortingNeedsTheFailedStatus)
{
    JournalEntry e = note(u"x"_s, EntrySourceType::voice);
    // The error stays on the entry while the status changes below, which shows that a leftover
    // error on a completed note doesn't make it a failure.
    e.lastError = EntryProcessingError{u"audio_unusable"_s, u"empty"_s, std::nullopt};
    e.processingStatus = ProcessingStatus::completed;
    EXPECT_FALSE(isAudioUnusableFailure(e));
    EXPECT_FALSE(isRetryableFailure(e));
    e.processingStatus = ProcessingStatus::failed;
    EXPECT_TRUE(isAudioUnusableFailure(e));
    EXPECT_FALSE(isRetryableFailure(e));
    // The stage is compared with case, so this spelling no longer means unusable audio and the
    // failure becomes one that can be retried.
    e.lastError->stage = u"Audio_Unusable"_s;
    EXPECT_FALSE(isAudioUnusableFailure(e));
    EXPECT_TRUE(isRetryableFailure(e));
}

TEST(NoteDisplayTest, TaskIsMineWhenAssignedToMeOrOwnedByMeOrNobodys)
{
    const QUuid me = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    JournalTask t = task(false);
    EXPECT_TRUE(isMine(t, me));
    // Without a known user, even a task that belongs to nobody isn't mine.
    EXPECT_FALSE(isMine(t, std::nullopt));
    t.ownerUserId = me;
    EXPECT_TRUE(isMine(t, me));
    t.assignedToUserId = other;
    EXPECT_FALSE(isMine(t, me)); // the assignment decides alone
    // Owner and assignee now trade places, so the assignment has to win in the other direction
    // too.
    t.ownerUserId = other;
    t.assignedToUserId = me;
    EXPECT_TRUE(isMine(t, me));
    EXPECT_FALSE(isMine(t, std::nullopt));
    // With the assignment gone, the owner decides again, and that is still the other user.
    t.assignedToUserId.reset();
    EXPECT_FALSE(isMine(t, me));
}

TEST(NoteDisplayTest, MergedContextLinesGroupAndOrderByKey)
{
    // Equal lines from both lists collapse into one. Project and Tool come ahead of the unlisted
    // keys, which follow in sorted order. Keys are matched with case, so "project" is a key of its
    // own and sorts behind "Zeta". A line without a colon is dropped.
    EXPECT_EQ(mergedContextLines({u"Project: Garden"_s, u"project: x"_s, u"Tool: Hammer"_s},
                                 {u"Project: Garden"_s, u"Zeta: 1"_s, u"Alpha: 2"_s, u"no colon"_s}),
              (QStringList{u"Project: Garden"_s, u"Tool: Hammer"_s, u"Alpha: 2"_s, u"Zeta: 1"_s,
                           u"project: x"_s}));
    // Leading colons are skipped and the next one ends the key, so "Ana: lead" stays whole as a
    // value. Values under one key are trimmed and sorted, which puts "B" before "b" despite the
    // input order. "Client:" has nothing after its colon and goes, but "Event: \t" has white space
    // there and survives with an empty value.
    EXPECT_EQ(mergedContextLines({u"::People: Ana: lead"_s, u"People:  Bo "_s, u"Client:"_s, u"Event: \t"_s,
                                  u"Work type: b"_s, u"Work type: B"_s},
                                 {}),
              (QStringList{u"Work type: B, b"_s, u"Event: "_s, u"People: Ana: lead, Bo"_s}));
}

TEST(NoteDisplayTest, TimestampLabelFollowsTheClocksDayInTheGivenZone)
{
    // 23:30 UTC on 4 Jan is already 5 Jan in Tokyo.
    ManualClock clock(QDateTime(QDate(2026, 1, 5), QTime(3, 0), Qt::UTC));
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    JournalEntry e = note(u"x"_s);
    e.timestamp = QDateTime(QDate(2026, 1, 4), QTime(23, 30), Qt::UTC);
    // The clock's 03:00 UTC is noon on 5 Jan in Tokyo, and the note's time is 8:30 that same
    // morning.
    EXPECT_EQ(timestampLabel(e, clock, english, u"Asia/Tokyo"_s), u"Today, 8:30 AM"_s);
    EXPECT_EQ(timestampLabel(e, clock, english, u"UTC"_s), u"Yesterday, 11:30 PM"_s);
    // Los Angeles is eight hours behind UTC, so the clock stands at 19:00 on 4 Jan and the note at
    // 15:30 the same day. Comparing UTC dates would wrongly say yesterday.
    EXPECT_EQ(timestampLabel(e, clock, english, u"America/Los_Angeles"_s), u"Today, 3:30 PM"_s);
    e.timestamp = QDateTime(QDate(2026, 1, 2), QTime(9, 5), Qt::UTC);
    EXPECT_EQ(timestampLabel(e, clock, english, u"UTC"_s), u"Jan 2, 9:05 AM"_s);
    // This time lies after the clock's, and it gets the plain date form as well.
    e.timestamp = QDateTime(QDate(2026, 3, 1), QTime(14, 0), Qt::UTC);
    EXPECT_EQ(timestampLabel(e, clock, english, u"UTC"_s), u"Mar 1, 2:00 PM"_s);
    // The month name follows the locale while the order and the 12-hour time stay as in English.
    // The check stops before the day-period text, whose wording depends on the locale data.
    const QString german = timestampLabel(e, clock, QLocale(QLocale::German, QLocale::Germany), u"UTC"_s);
    EXPECT_TRUE(german.startsWith(u"März 1, 2:00"_s)) << german.toStdString();
}

TEST(NoteDisplayTest, TimestampLabelWritesMonthsInTheLocalesOwnScript)
{
    // The clock is eight days past the note, so the label has to spell out the month instead of
    // saying today or yesterday.
    ManualClock clock(QDateTime(QDate(2026, 3, 10), QTime(9, 0), Qt::UTC));
    JournalEntry e = note(u"x"_s);
    e.timestamp = QDateTime(QDate(2026, 3, 2), QTime(14, 0), Qt::UTC);
    struct Case
    {
        QLocale locale;
        QString start;
    };
    // Language and country stay the same within each pair and the script alone differs, so a month
    // lookup that ignores the script fails one row of the pair. The names are expected in lower
    // case and without a full stop.
    for (const Case &c : {Case{QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia), u"mar 2, 2:00"_s},
                          Case{QLocale(QLocale::Serbian, QLocale::CyrillicScript, QLocale::Serbia), u"мар 2, 2:00"_s},
                          Case{QLocale(QLocale::Uzbek, QLocale::CyrillicScript, QLocale::Uzbekistan), u"мар 2, 2:00"_s},
                          Case{QLocale(QLocale::Uzbek, QLocale::LatinScript, QLocale::Uzbekistan), u"mar 2, 2:00"_s}}) {
        const QString label = timestampLabel(e, clock, c.locale, u"UTC"_s);
        // The locale's tag goes into the failure message because the four rows share one
        // assertion.
        EXPECT_TRUE(label.startsWith(c.start)) << c.locale.bcp47Name().toStdString() << ": " << label.toStdString();
    }
}
