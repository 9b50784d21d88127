/*
 * Drives the state behind the filing sheet through its life: loading, then a list, an error or a
 * finished page, and at last the closing. A scripted source supplies the batches and failures, the
 * tests file through the sheet's model, and the sheet's texts, cards and state name are read back
 * after each step. The filed signal is tied to closing the sheet and to whether anything was
 * filed. The source's batch has to be set before open(), since loading without one fails.
 */
#include "TaskRunner.h"
#include "TriageSource.h"

#include "MacUnfiledTriageSheetState.h"

#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace unfiled_triage_sheet {

class UnfiledTriageSheetTest : public ::testing::Test
{
protected:
    // Loads the batch the source holds.
    void open()
    {
        runTask(sheet->model().load());
    }

    // The model made from this source calls back into it, so it is declared before the sheet and
    // destroyed after it.
    TriageSource source;
    std::unique_ptr<MacUnfiledTriageSheetState> sheet = std::make_unique<MacUnfiledTriageSheetState>(source.makeModel());
};

TEST_F(UnfiledTriageSheetTest, FilingAllWithTwoFailuresLeavesTheirCardsAndReportsOnceOnClose)
{
    EXPECT_EQ(sheet->contentState(), u"loading"_s);
    EXPECT_TRUE(sheet->subtitle().isEmpty());
    EXPECT_FALSE(sheet->showsFooter());

    source.batch = TriageSource::batchOf(6);
    // Failures go by note id, and batchOf numbers its notes from entry-1 to entry-6.
    source.failing = {u"entry-2"_s, u"entry-5"_s};
    open();
    EXPECT_EQ(sheet->contentState(), u"list"_s);
    EXPECT_EQ(sheet->subtitle(), u"6 suggested from your unfiled pile"_s);
    EXPECT_EQ(sheet->fileAllLabel(), u"File all 6 suggestions"_s);

    // Files entry-1, which is not among the failing ones, so 1 is filed and 5 are left.
    runTask(sheet->model().file(sheet->model().visibleSuggestions().first()));
    EXPECT_EQ(sheet->subtitle(), u"1 note filed · 5 left"_s);

    QSignalSpy filed(sheet.get(), &MacUnfiledTriageSheetState::filed);
    // Of the five left, entry-3, entry-4 and entry-6 go through: 1 + 3 makes the 4 filed, and the
    // two failures keep their cards.
    runTask(sheet->model().fileAll());
    QStringList left;
    for (const QVariant &card : sheet->cards())
        left.append(card.toMap().value(u"entryId"_s).toString());
    EXPECT_EQ(left, (QStringList{u"entry-2"_s, u"entry-5"_s}));
    EXPECT_EQ(sheet->filingError(), u"2 records couldn\u2019t be filed. Their suggestions are still here to retry."_s);
    EXPECT_EQ(sheet->subtitle(), u"4 notes filed · 2 left"_s);
    EXPECT_EQ(filed.count(), 0) << "only when the sheet goes";

    // Closing can be reported twice; the second call must not announce the filed notes again.
    sheet->finish();
    sheet->finish();
    EXPECT_EQ(filed.count(), 1);
}

// The finished page depends on how the list became empty: nothing was suggested, everything was
// skipped, or notes were filed. The number of unmatched notes then picks the wording, including
// singular and plural.
TEST_F(UnfiledTriageSheetTest, FinishedStatesNameWhatHappened)
{
    const struct
    {
        int suggestions;
        qint64 unmatched;
        bool fileAll;
        const char *symbol;
        QString title;
        QString message;
    } cases[] = {
        {0, 0, false, "tray", u"Nothing confident enough to suggest"_s, u"Your unfiled pile is empty."_s},
        {0, 1, false, "tray", u"Nothing confident enough to suggest"_s,
         u"1 unfiled note doesn't clearly belong to any project you've created. Creating a project for them is usually the fix."_s},
        {0, 2, false, "tray", u"Nothing confident enough to suggest"_s,
         u"2 unfiled notes don't clearly belong to any project you've created. Creating a project for them is usually the fix."_s},
        {2, 0, false, "tray", u"All suggestions reviewed"_s,
         u"Skipped records remain unfiled. Reopen when you\u2019re ready to review them again."_s},
        {1, 0, true, "checkmark.circle", u"That's the batch"_s, u"Reopen to score the next batch."_s},
        {1, 3, true, "checkmark.circle", u"That's the batch"_s, u"3 more had no clear home. Reopen to score the next batch."_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        source.batch = TriageSource::batchOf(c.suggestions, c.unmatched);
        // A new sheet for each case, because filed and skipped notes of the previous one would
        // change the finished page. The spy has to be attached after this, to the new object.
        sheet = std::make_unique<MacUnfiledTriageSheetState>(source.makeModel());
        QSignalSpy filed(sheet.get(), &MacUnfiledTriageSheetState::filed);
        open();
        if (c.suggestions == 1)
            EXPECT_EQ(sheet->fileAllLabel(), u"File all 1 suggestions"_s);
        // Two ways to empty the list. With no suggestions the skipping loop does nothing and the
        // sheet is finished straight after loading.
        if (c.fileAll) {
            runTask(sheet->model().fileAll());
        } else {
            for (const UnfiledEntrySuggestion &suggestion : sheet->model().visibleSuggestions())
                sheet->skip(suggestion.entry_id);
        }
        EXPECT_EQ(sheet->contentState(), u"finished"_s);
        EXPECT_FALSE(sheet->showsFooter());
        EXPECT_EQ(sheet->finishedSymbol(), QString::fromLatin1(c.symbol));
        EXPECT_EQ(sheet->finishedInBrand(), c.fileAll);
        EXPECT_EQ(sheet->finishedTitle(), c.title);
        EXPECT_EQ(sheet->finishedMessage(), c.message);
        sheet->finish();
        // Skipping changes no note, so closing after it stays silent; the signal comes only in the
        // cases that filed something.
        EXPECT_EQ(filed.count(), c.fileAll ? 1 : 0);
    }
}

TEST_F(UnfiledTriageSheetTest, AFailedLoadShowsItsSentenceAndCanBeRetried)
{
    // The source has no batch yet, so the load throws and the sheet must turn that into a state
    // and a sentence.
    open();
    EXPECT_EQ(sheet->contentState(), u"error"_s);
    EXPECT_EQ(sheet->loadError(), u"Couldn\u2019t find project suggestions right now."_s);
    // The same sheet loads again, now with a batch, and must leave the error state without being
    // rebuilt.
    source.batch = TriageSource::batchOf(2, 1);
    open();
    EXPECT_EQ(sheet->contentState(), u"list"_s);
    EXPECT_EQ(sheet->unmatchedNote(), u"1 more had no clear home and weren't guessed at."_s);
}

} // namespace unfiled_triage_sheet
} // namespace quorvel::test
