/*
 * Runs the filing view model against a scripted backend, with no network and no window. The
 * fixture hands the model two lambdas, one that loads a batch of suggestions and one that files a
 * single note, and both end in the script, which answers, throws or waits at a gate. Tasks are
 * driven to their end with runTask, except where a test holds a filing halfway to see what the
 * model refuses meanwhile. The checks compare what the model shows with what the backend really
 * recorded.
 */
#include "Gate.h"
#include "TaskRunner.h"

#include "UnfiledFilingViewModel.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace unfiled_filing_vm {

UnfiledEntrySuggestion suggestion(const QString &entryId, const QString &projectName = u"Shed"_s)
{
    return {entryId, u"Standup "_s + entryId, u"3f9a2c4e-1b7d-4e8f-a0c6-5d2b9e1f7a30"_s, projectName, 0.8, u"Roof"_s};
}

// Keeps order and repeats, so a comparison also notices a duplicate or a reordered list.
QStringList ids(const QList<UnfiledEntrySuggestion> &suggestions)
{
    QStringList result;
    for (const UnfiledEntrySuggestion &s : suggestions)
        result.append(s.entry_id);
    return result;
}

// Scripted backend functions: batches and failures in order, each filing optionally held by a gate.
struct ScriptedFiling
{
    QList<std::optional<UnfiledSuggestionBatch>> batches; // none: the load fails
    QSet<QString> failingEntries;
    std::optional<Gate> holdFiling;
    QStringList filed;
    int loads = 0;

    QCoro::Task<UnfiledSuggestionBatch> load()
    {
        // Past the end of the script the last batch is repeated, and an empty script fails. With
        // one batch, loads 0 and 1 both return it, which is what lets a test reload the same
        // notes.
        const std::optional<UnfiledSuggestionBatch> next = batches.value(loads, batches.isEmpty() ? std::nullopt : batches.last());
        // Counted before the throw, so a failed load counts as well.
        ++loads;
        if (!next)
            throw std::runtime_error("suggest-entry-project failed");
        co_return *next;
    }

    // The suggestion is taken by value because the coroutine may be suspended at the gate, when a
    // caller's reference could already be gone.
    QCoro::Task<> file(UnfiledEntrySuggestion s)
    {
        if (holdFiling)
            co_await *holdFiling;
        if (failingEntries.contains(s.entry_id))
            throw std::runtime_error("PATCH failed");
        // Reached only when the filing succeeds, so the list holds the successful filings in the
        // order they finished.
        filed.append(s.entry_id);
    }
};

class UnfiledFilingViewModelTest : public ::testing::Test
{
protected:
    // Declared before the model, whose lambdas reach into it: members are destroyed in reverse
    // order, so the backend outlives the model.
    ScriptedFiling backend;
    UnfiledFilingViewModel model{[this] { return backend.load(); },
                                 [this](UnfiledEntrySuggestion s) { return backend.file(std::move(s)); }};
};

TEST_F(UnfiledFilingViewModelTest, LoadKeepsOneSuggestionPerNoteAndAFailedLoadKeepsTheList)
{
    // The model counts as loading before the first load has even started, so a view never sees an
    // empty list as a result.
    EXPECT_TRUE(model.isLoading());
    EXPECT_TRUE(model.visibleSuggestions().isEmpty());

    backend.batches = {UnfiledSuggestionBatch{{suggestion(u"e1"_s), suggestion(u"e2"_s), suggestion(u"e1"_s, u"Other"_s)}, 9, 4},
                       std::nullopt};
    runTask(model.load());
    EXPECT_FALSE(model.isLoading());
    EXPECT_EQ(ids(model.visibleSuggestions()), (QStringList{u"e1"_s, u"e2"_s}));
    // Of the two suggestions for e1 the first wins, so the project is Shed and not Other.
    EXPECT_EQ(model.visibleSuggestions()[0].project_name, u"Shed"_s);
    EXPECT_EQ(model.unmatchedCount(), 4);

    // The second entry of the script is none, so this load throws; the list and the unmatched
    // count of the first load must survive it.
    runTask(model.load());
    EXPECT_EQ(model.loadError(), u"Couldn\u2019t find project suggestions right now."_s);
    EXPECT_EQ(ids(model.visibleSuggestions()), (QStringList{u"e1"_s, u"e2"_s}));
    EXPECT_EQ(model.unmatchedCount(), 4);
    EXPECT_FALSE(model.isLoading());
}

TEST_F(UnfiledFilingViewModelTest, SkippedAndFiledNotesStayHiddenAfterAReload)
{
    backend.batches = {UnfiledSuggestionBatch{{suggestion(u"e1"_s), suggestion(u"e2"_s), suggestion(u"e3"_s)}, 3, 0}};
    runTask(model.load());
    model.skip(suggestion(u"e1"_s));
    runTask(model.file(suggestion(u"e2"_s)));
    EXPECT_EQ(model.filedCount(), 1);
    // The single batch comes back with all three notes, so e1 and e2 are missing from the view
    // only because the model remembers them as handled.
    runTask(model.load());
    EXPECT_EQ(ids(model.visibleSuggestions()), QStringList{u"e3"_s});

    // A failed filing keeps its suggestion; filing a handled note again does nothing, the message stays.
    backend.failingEntries = {u"e3"_s};
    runTask(model.file(suggestion(u"e3"_s)));
    EXPECT_EQ(model.filingError(), u"Couldn\u2019t file this record. Its suggestion is still here to retry."_s);
    EXPECT_EQ(ids(model.visibleSuggestions()), QStringList{u"e3"_s});
    // e2 was filed before, so the backend must not be called again, and the message about e3 must
    // not be cleared by a call that did nothing.
    runTask(model.file(suggestion(u"e2"_s)));
    EXPECT_EQ(backend.filed, QStringList{u"e2"_s});
    EXPECT_TRUE(model.filingError());
    EXPECT_EQ(model.filedCount(), 1);
}

TEST_F(UnfiledFilingViewModelTest, FileAllFilesTheRestAfterAFailureAndCountsThem)
{
    const struct
    {
        QSet<QString> failing;
        int filed;
        QString error;
    } cases[] = {
        {{u"e2"_s}, 2, u"1 record couldn\u2019t be filed. Their suggestions are still here to retry."_s},
        {{u"e1"_s, u"e3"_s}, 1, u"2 records couldn\u2019t be filed. Their suggestions are still here to retry."_s},
    };
    // Each case gets its own script and model, since handled notes and the filed count would carry
    // over. The script is declared first because the model's lambdas refer to it.
    for (const auto &c : cases) {
        ScriptedFiling scripted;
        scripted.batches = {UnfiledSuggestionBatch{{suggestion(u"e1"_s), suggestion(u"e2"_s), suggestion(u"e3"_s)}, 3, 0}};
        scripted.failingEntries = c.failing;
        UnfiledFilingViewModel filing{[&scripted] { return scripted.load(); },
                                      [&scripted](UnfiledEntrySuggestion s) { return scripted.file(std::move(s)); }};
        runTask(filing.load());
        runTask(filing.fileAll());
        EXPECT_EQ(filing.filedCount(), c.filed);
        EXPECT_EQ(filing.filingError(), c.error);
        EXPECT_EQ(QSet<QString>(filing.handled().begin(), filing.handled().end()).intersect(c.failing).size(), 0);
        // Filed and remaining notes add up to the three loaded: with e2 failing 2 + 1, with e1 and
        // e3 failing 1 + 2.
        EXPECT_EQ(filing.visibleSuggestions().size(), c.failing.size());
        EXPECT_FALSE(filing.isFilingAll());
        EXPECT_FALSE(filing.isBusy());
    }
}

TEST_F(UnfiledFilingViewModelTest, NothingElseRunsWhileFilingAll)
{
    backend.batches = {UnfiledSuggestionBatch{{suggestion(u"e1"_s), suggestion(u"e2"_s)}, 2, 0}};
    runTask(model.load());
    backend.holdFiling = Gate();
    // A QCoro task starts running when it is called, so on return the first filing is already
    // waiting at the gate. The gate has to be set before this line.
    QCoro::Task<> filingAll = model.fileAll();
    ASSERT_TRUE(backend.holdFiling->isWaiting());
    EXPECT_TRUE(model.isBusy());
    EXPECT_EQ(model.filingID(), u"e1"_s);

    // All three calls must be turned away while the batch runs: e2 stays unhandled and the load
    // count stays at 1. They also have to return by themselves, because the gate is still closed.
    model.skip(suggestion(u"e2"_s));
    runTask(model.file(suggestion(u"e2"_s)));
    runTask(model.load());
    EXPECT_TRUE(model.handled().isEmpty());
    EXPECT_EQ(backend.loads, 1);

    backend.holdFiling->release();
    runTask(std::move(filingAll));
    EXPECT_EQ(backend.filed, (QStringList{u"e1"_s, u"e2"_s}));
    EXPECT_EQ(model.filingError(), std::nullopt);
    EXPECT_TRUE(model.visibleSuggestions().isEmpty());
}

} // namespace unfiled_filing_vm
} // namespace quorvel::test
