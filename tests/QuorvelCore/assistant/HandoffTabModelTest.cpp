// The hand-off brief tab in virtual time over a scripted store and actions source, and the stored brief
// on the backend double.
#include "assistant/EntryActionError.h"
#include "assistant/HandoffBriefStore.h"
#include "assistant/HandoffTabModel.h"
#include "assistant/TuvoAction.h"
#include "assistant/TuvoActionsError.h"
#include "assistant/TuvoActionsService.h"
#include "support/Json.h"

#include "Gate.h"
#include "ManualClock.h"
#include "SignedInGatewayFixture.h"
#include "TaskErrors.h"
#include "TaskRunner.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

const QUuid briefNote = QUuid::fromString(u"0D000000-0000-4000-8000-0000000000D1"_s);

// Notes a text as soon as a save starts, before waiting or failing, so writes lists attempts,
// including those that failed or are still held.
class ScriptedBriefStore final : public HandoffBriefStore
{
public:
    QStringList writes;
    // Empty lets a save run straight through; filled, a save stops after it is noted, which is how
    // a test keeps a write on the wire while it edits further.
    std::optional<Gate> gate;
    std::exception_ptr failure;
    std::optional<QString> stored;

    QCoro::Task<> saveHandoffBrief(QString text, QUuid) override
    {
        writes.append(text);
        if (gate) {
            Gate held = *gate;
            co_await held;
        }
        if (failure)
            std::rethrow_exception(failure);
    }
    QCoro::Task<std::optional<QString>> loadHandoffBrief(QUuid) override
    {
        std::optional<QString> brief = stored;
        co_return brief;
    }
};

class ScriptedHandoffActions final : public HandoffActionsSource
{
public:
    QList<TuvoAction> actions;
    std::exception_ptr reviewFailure;
    int reviews = 0;

    QCoro::Task<QList<TuvoAction>> fetchActions(QUuid) override
    {
        QList<TuvoAction> rows = actions;
        co_return rows;
    }
    QCoro::Task<> markHandoffReviewed(QUuid) override
    {
        // Counted before the throw, so a failed notice is in the total too; the tests read success
        // from reviewedSent instead.
        ++reviews;
        if (reviewFailure)
            std::rethrow_exception(reviewFailure);
        // Makes this function a coroutine. Without it the exception would leave at the call itself
        // instead of through the task.
        co_return;
    }
};

// The model works on the fixture's own clock, store and actions: tests alter them after the model
// is built and it sees the change. Models are locals of the test bodies, so they are gone before
// these members are.
class HandoffTabModelTest : public ::testing::Test
{
protected:
    std::unique_ptr<HandoffTabModel> makeModel(std::optional<QString> brief, bool isOwner = true)
    {
        auto model = std::make_unique<HandoffTabModel>(briefNote, brief, isOwner, store, actions, clock, 800ms);
        model->setOnSaved([this](const QString &text) { saved.append(text); });
        return model;
    }

    ManualClock clock;
    ScriptedBriefStore store;
    ScriptedHandoffActions actions;
    QStringList saved;
};

// Edits fall at 0, 300 and 600 ms and each restarts the 800 ms pause, so the write is due at 1400
// ms. The clock stands at 1399 ms for the first checks, and the last millisecond triggers the one
// write.
TEST_F(HandoffTabModelTest, EditsWithinThePauseAreWrittenOnce)
{
    auto model = makeModel(u"Old brief"_s);
    model->edit(u"A"_s);
    clock.advance(300ms);
    model->edit(u"AB"_s);
    clock.advance(300ms);
    model->edit(u"ABC"_s);
    clock.advance(799ms);
    EXPECT_TRUE(store.writes.isEmpty());
    EXPECT_TRUE(model->hasPendingChanges());
    clock.advance(1ms);
    EXPECT_EQ(store.writes, QStringList{u"ABC"_s});
    EXPECT_EQ(model->lastSaved(), (SavedBrief{u"ABC"_s, 1}));
    EXPECT_EQ(saved, QStringList{u"ABC"_s});
    EXPECT_FALSE(model->hasPendingChanges());
    EXPECT_EQ(actions.reviews, 1) << "the review notice goes once while it succeeds";
}

TEST_F(HandoffTabModelTest, BlankAndOverLongDraftsAreNeverWritten)
{
    auto model = makeModel(u"Old brief"_s);
    model->edit(u"  \n\t "_s);
    clock.advance(1s);
    EXPECT_TRUE(store.writes.isEmpty());
    EXPECT_FALSE(model->saveError());

    // 20,000 scalars pass, one more does not; an emoji of several scalars counts each.
    const QString family = u"👨‍👩‍👧"_s; // five scalars
    // 19,995 letters and five scalars make 20,000. The same text is 20,003 UTF-16 units, because
    // the three emoji take two units apiece, so a check on QString::size() would refuse it;
    // counting the family as one visible character would let the extra letter below pass.
    const QString atLimit = QString(19'995, u'x') + family;
    model->edit(atLimit + u'y');
    clock.advance(1s);
    EXPECT_TRUE(store.writes.isEmpty());
    EXPECT_EQ(model->saveError(), u"A brief can be up to 20,000 characters."_s);
    EXPECT_EQ(model->draft(), atLimit + u'y') << "kept for the owner to shorten";

    model->edit(atLimit);
    EXPECT_FALSE(model->saveError()) << "the next edit clears the line";
    clock.advance(1s);
    EXPECT_EQ(store.writes, QStringList{atLimit});
}

TEST_F(HandoffTabModelTest, AFailedWriteKeepsTheOldSavedTextAndRetriesNothing)
{
    auto model = makeModel(u"Old"_s);
    store.failure = std::make_exception_ptr(BackendError(BackendErrorKind::unreachable, u"offline"_s));
    model->edit(u"New"_s);
    clock.advance(1s);
    EXPECT_EQ(model->saveError(), HandoffTabModel::saveFailedText);
    EXPECT_EQ(model->autosave().saved(), u"Old"_s);
    EXPECT_FALSE(model->lastSaved());
    clock.advance(10s);
    EXPECT_EQ(store.writes.size(), 1);

    store.failure = nullptr;
    // The draft still differs from the saved text, so it can be written again without an edit. The
    // clock stands still here: the save must not wait for the pause, and the event loop turns once
    // for queued work.
    model->saveNow();
    QCoreApplication::processEvents();
    EXPECT_EQ(store.writes, (QStringList{u"New"_s, u"New"_s}));
    EXPECT_EQ(model->lastSaved(), (SavedBrief{u"New"_s, 1}));
}

TEST_F(HandoffTabModelTest, SavesRunOneAfterAnotherAndAReplacedBriefIgnoresTheOldWrite)
{
    auto model = makeModel(u"Old"_s);
    store.gate = Gate();
    model->edit(u"First"_s);
    clock.advance(1s);
    ASSERT_EQ(store.writes, QStringList{u"First"_s});
    model->edit(u"Second"_s);
    clock.advance(1s);
    EXPECT_EQ(store.writes.size(), 1) << "waits for the write on the wire";

    // Both the draft and the saved text become the server's. The held write then ends without
    // touching either or reporting a save, and the queued one compares equal texts and drops out.
    model->replaceBrief(u"From the server"_s);
    store.gate->release();
    EXPECT_FALSE(model->lastSaved());
    EXPECT_FALSE(model->saveError());
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_EQ(model->draft(), u"From the server"_s);
    EXPECT_EQ(model->autosave().saved(), u"From the server"_s);
    EXPECT_EQ(store.writes.size(), 1) << "the queued save finds nothing new to write";
}

TEST_F(HandoffTabModelTest, ServerBriefsAreAdoptedOnlyWhenTheyAreNews)
{
    auto model = makeModel(u"Old"_s);
    model->edit(u"Mine"_s);
    clock.advance(1s);
    ASSERT_EQ(model->autosave().saved(), u"Mine"_s);

    // The model was built with this text, so it comes back as old news although it differs from
    // the saved one.
    model->receiveServerBrief(u"Old"_s);
    EXPECT_EQ(model->draft(), u"Mine"_s) << "an echo of a text this model knew";
    model->edit(u"Mine, edited"_s);
    model->receiveServerBrief(u"Theirs"_s);
    EXPECT_EQ(model->draft(), u"Mine, edited"_s) << "unsaved edits stay";
    clock.advance(1s);
    // The same text that was turned down a moment ago is taken now that the edit has been written:
    // refusing a brief because of unsaved edits must not mark it as known.
    model->receiveServerBrief(u"Theirs"_s);
    EXPECT_EQ(model->draft(), u"Theirs"_s);
}

TEST_F(HandoffTabModelTest, TheReviewNoticeGoesOnceAndNotFoundCountsAsSent)
{
    actions.reviewFailure = std::make_exception_ptr(TuvoActionsError::server(500));
    auto model = makeModel(u"Brief"_s);
    runTask(model->refresh(true));
    EXPECT_EQ(actions.reviews, 1);
    EXPECT_FALSE(model->reviewedSent()) << "a failed notice is sent again later";
    // The edit sends the notice by itself, without any clock time passing; a write would still be
    // waiting for its pause.
    model->edit(u"Brief."_s);
    EXPECT_EQ(actions.reviews, 2);

    actions.reviewFailure = std::make_exception_ptr(TuvoActionsError::notFound());
    model->edit(u"Brief.."_s);
    EXPECT_EQ(actions.reviews, 3);
    model->edit(u"Brief..."_s);
    runTask(model->refresh(true));
    EXPECT_EQ(actions.reviews, 3) << "no hand-off action to record it on: done";
    EXPECT_TRUE(model->reviewedOnServer());

    // A new brief from outside is reported as reviewed again.
    actions.reviewFailure = nullptr;
    model->replaceBrief(u"Rewritten"_s);
    runTask(model->refresh(true));
    EXPECT_EQ(actions.reviews, 4);
}

TEST_F(HandoffTabModelTest, TheReportFollowsTheNewestFinishedHandoff)
{
    TuvoAction handoff;
    handoff.id = QUuid::createUuid();
    handoff.kind = TuvoActionKind::handoffAI;
    handoff.status = TuvoActionStatus::done;
    // The flag in the result stands in for a notice sent from here, so the refresh below sends
    // none.
    handoff.result = Json{{"report", "Shipped."}, {"reviewed_by_user", true}};
    actions.actions = {handoff};
    store.stored = u"Stored brief"_s;

    auto model = makeModel(u"Brief"_s);
    EXPECT_EQ(runTask(model->read()), (HandoffRead{u"Stored brief"_s}));
    ASSERT_TRUE(model->report());
    EXPECT_EQ(model->report()->text, u"Shipped."_s);
    runTask(model->refresh(true));
    EXPECT_EQ(actions.reviews, 0) << "the server already records the review";

    // Someone who is not the owner may read the stored brief but gets no report, although the
    // source offers one. The edit is dropped before it reaches the draft, so running the clock
    // past the pause writes nothing.
    auto stranger = makeModel(u"Brief"_s, false);
    EXPECT_EQ(runTask(stranger->read()), (HandoffRead{u"Stored brief"_s}));
    EXPECT_FALSE(stranger->report());
    stranger->edit(u"Not mine"_s);
    runTask(stranger->refresh(true));
    clock.advance(1s);
    EXPECT_EQ(stranger->draft(), u"Brief"_s);
    EXPECT_TRUE(store.writes.isEmpty());
    EXPECT_EQ(actions.reviews, 0);
}

class SupabaseHandoffBriefStoreTest : public SignedInGatewayTest
{
protected:
    SupabaseHandoffBriefStore briefs{service, clock};
};

TEST_F(SupabaseHandoffBriefStoreTest, WritesAndReadsTheColumnOfTheNotesRow)
{
    signIn();
    backend.on("PATCH", "/rest/v1/journal_entries", ScriptedReply::oneRowChanged());
    runTask(briefs.saveHandoffBrief(u" Brief\n"_s, briefNote));
    const RecordedRequest update = backend.requestsTo("PATCH", "/rest/v1/journal_entries").first();
    // With select=id the reply can name the changed rows, so an update that matched nothing can be
    // told from one that worked.
    EXPECT_EQ(update.rawQuery, "id=eq.0d000000-0000-4000-8000-0000000000d1&select=id");
    EXPECT_EQ(update.json(),
              (nlohmann::ordered_json{{"handoff_brief", " Brief\n"}, {"updated_at", "2026-01-05T09:00:00.000Z"}}));
    // A note gone, or no longer the user's: the brief is not saved.
    backend.on("PATCH", "/rest/v1/journal_entries", ScriptedReply::noRowChanged());
    EXPECT_EQ(errorOf<BackendError>(briefs.saveHandoffBrief(u"Brief"_s, briefNote))->kind(), BackendErrorKind::noRowChanged);
    // A good reply is back in place, so the next error comes from the length check and not from
    // the backend.
    backend.on("PATCH", "/rest/v1/journal_entries", ScriptedReply::oneRowChanged());

    // Over the limit: refused before anything is sent.
    EXPECT_EQ(errorOf<EntryActionError>(briefs.saveHandoffBrief(QString(20'001, u'x'), briefNote))->kind(),
              EntryActionErrorKind::invalidInput);
    // One for the first save and one for the save that changed no row; the over-long text added
    // none.
    EXPECT_EQ(backend.requestsTo("PATCH", "/rest/v1/journal_entries").size(), 2);

    backend.on("GET", "/rest/v1/journal_entries",
               ScriptedReply::json(200, nlohmann::ordered_json::array({{{"handoff_brief", "Stored"}}})));
    EXPECT_EQ(runTask(briefs.loadHandoffBrief(briefNote)), u"Stored"_s);
    const RecordedRequest read = backend.requestsTo("GET", "/rest/v1/journal_entries").first();
    EXPECT_EQ(read.rawQuery, "select=handoff_brief&id=eq.0d000000-0000-4000-8000-0000000000d1&limit=1");

    backend.on("GET", "/rest/v1/journal_entries",
               ScriptedReply::json(200, nlohmann::ordered_json::array({{{"handoff_brief", nullptr}}})));
    EXPECT_FALSE(runTask(briefs.loadHandoffBrief(briefNote)));
    backend.on("GET", "/rest/v1/journal_entries", ScriptedReply::json(200, nlohmann::ordered_json::array()));
    EXPECT_FALSE(runTask(briefs.loadHandoffBrief(briefNote))) << "a deleted note";
}

} // namespace
} // namespace quorvel::test
