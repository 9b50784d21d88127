// The page's meeting model over scripted fetches and reviews: the published state of a load, its
// failure, a load overtaken by a newer one, the reviews with their in-flight set and errors, and the
// recording it offers the player.
#include "Gate.h"
#include "backend/BackendError.h"
#include "MacMeetingModel.h"
#include "ManualClock.h"
#include "TaskRunner.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The fetches and reviews share this script with the test through a shared_ptr. They read it as
// they run, so a change made between two steps decides what a waiting call finds when it goes on.
struct MeetingScript
{
    std::optional<MeetingMetadata> metadata;
    QList<ActionItemProposal> proposals;
    bool metadataFails = false;
    bool proposalsFail = false;
    // Holds back one metadata fetch only: the first fetch to run takes the gate out, and later
    // ones pass straight through.
    std::optional<Gate> hold;
    // Reviews: held per proposal, failing per proposal, and what reached the gateway.
    QHash<QUuid, Gate> reviewHolds;
    QSet<QUuid> reviewFails;
    struct Approval
    {
        QUuid id;
        QString level;
        QDateTime due;
    };
    // Filled when the call arrives, before any hold or failure, so it counts what reached the
    // gateway and not what succeeded.
    QList<Approval> approvals;
    QList<QUuid> dismissals;
    QList<QUuid> undos;
    int taskReloads = 0;
    // What the gateway turns each proposal into after a successful review.
    std::function<void(QUuid, ActionItemProposalStatus)> settle;
};

// The script is taken by value so that the coroutine's own shared_ptr keeps it alive while it
// waits. The order is hold, then failure, then the new status, so a failing review leaves the
// proposal as it was.
QCoro::Task<> scriptedReview(std::shared_ptr<MeetingScript> script, QUuid id, ActionItemProposalStatus result)
{
    // The gate stays in the hash and a copy is awaited. Copies share their state: the tests
    // release the copy they kept and this wait ends.
    if (script->reviewHolds.contains(id))
        co_await Gate(script->reviewHolds.value(id));
    if (script->reviewFails.contains(id))
        throw BackendError::fromHttpReply(500, R"({"code":"XX000","message":"server said no"})");
    // Only the script's list changes here. The model shows the new status once it has fetched the
    // proposals again.
    for (ActionItemProposal &proposal : script->proposals) {
        if (proposal.id == id)
            proposal.status = result;
    }
}

QCoro::Task<std::optional<MeetingMetadata>> scriptedMetadata(std::shared_ptr<MeetingScript> script, QUuid)
{
    // The exchange empties hold before waiting, so a second load started meanwhile is not held by
    // the same gate and can overtake the first.
    if (std::optional<Gate> gate = std::exchange(script->hold, std::nullopt))
        co_await *gate;
    // Read after the wait, so a test can still decide between success and failure while the fetch
    // hangs.
    if (script->metadataFails)
        throw std::runtime_error("metadata offline");
    // A copy: the task would move a named value out of the script.
    co_return std::optional<MeetingMetadata>(script->metadata);
}

QCoro::Task<QList<ActionItemProposal>> scriptedProposals(std::shared_ptr<MeetingScript> script, QUuid)
{
    if (script->proposalsFail)
        throw std::runtime_error("proposals offline");
    co_return QList<ActionItemProposal>(script->proposals);
}

// Each proposal gets a random id, so the holds and failures that are keyed by id touch just the
// one meant.
ActionItemProposal proposalIn(ActionItemProposalStatus status)
{
    ActionItemProposal proposal;
    proposal.id = QUuid::createUuid();
    proposal.status = status;
    return proposal;
}

class MacMeetingModelTest : public ::testing::Test
{
protected:
    MacMeetingModel::Collaborators answers()
    {
        // The closures capture this shared_ptr and not the fixture, so the script lives as long as
        // any of them does.
        const std::shared_ptr<MeetingScript> s = script;
        MacMeetingModel::Collaborators c;
        c.fetchMetadata = [s](QUuid id) { return scriptedMetadata(s, id); };
        c.fetchProposals = [s](QUuid id) { return scriptedProposals(s, id); };
        // This closure is itself a coroutine. Its capture lives in the closure and not in the
        // coroutine's frame, so the closure has to outlive an approval that is still waiting.
        c.approve = [s](ActionItemProposal p, QString level, QDateTime due) -> QCoro::Task<QUuid> {
            // Recorded before the first wait, so an approval held at its gate already counts. The
            // test of the second click depends on that.
            s->approvals.append({p.id, level, due});
            co_await scriptedReview(s, p.id, ActionItemProposalStatus::approved);
            co_return QUuid::createUuid();
        };
        c.dismiss = [s](ActionItemProposal p) {
            s->dismissals.append(p.id);
            return scriptedReview(s, p.id, ActionItemProposalStatus::dismissed);
        };
        c.undo = [s](ActionItemProposal p) {
            s->undos.append(p.id);
            // An undone approval ends as dismissed; it does not return to pending.
            return scriptedReview(s, p.id, ActionItemProposalStatus::dismissed);
        };
        c.reloadTasks = [s]() -> QCoro::Task<> {
            ++s->taskReloads;
            co_return;
        };
        // The model gets a pointer to the fixture's clock, so no model may outlive the fixture.
        c.clock = &clock;
        // Tokyo is nine hours ahead of UTC, which puts the clock's 21:00 UTC on the next local
        // day.
        c.zone = QTimeZone("Asia/Tokyo");
        return c;
    }

    // A model showing one note with the scripted proposals.
    std::unique_ptr<MacMeetingModel> loaded()
    {
        // Set the script's proposals before calling this. The model keeps the list it read, and
        // later changes to the script show only after another fetch.
        auto model = std::make_unique<MacMeetingModel>(answers());
        runTask(model->load(note));
        return model;
    }

    // 2026-01-05 06:00 in Tokyo.
    ManualClock clock{QDateTime(QDate(2026, 1, 4), QTime(21, 0), Qt::UTC)};
    QUuid note = QUuid::createUuid();

    std::shared_ptr<MeetingScript> script = std::make_shared<MeetingScript>();
};

TEST_F(MacMeetingModelTest, loadPublishesMetadataAndProposals)
{
    MeetingMetadata metadata;
    metadata.keyDecisions = QStringList{u"Ship in March"_s};
    script->metadata = metadata;
    script->proposals = {proposalIn(ActionItemProposalStatus::pending), proposalIn(ActionItemProposalStatus::approved),
                         proposalIn(ActionItemProposalStatus::pending), proposalIn(ActionItemProposalStatus::dismissed)};
    MacMeetingModel model(answers());
    // The scripted fetches ignore the note id, so any random one will do.
    runTask(model.load(QUuid::createUuid()));
    ASSERT_TRUE(model.metadata().has_value());
    EXPECT_EQ(model.metadata()->keyDecisions, metadata.keyDecisions);
    EXPECT_EQ(model.proposals().size(), 4);
    // Two of the four proposals are pending; the approved and the dismissed one are listed but not
    // counted.
    EXPECT_EQ(model.pendingCount(), 2);
    EXPECT_FALSE(model.isLoading());
    EXPECT_EQ(model.loadError(), std::nullopt);
}

TEST_F(MacMeetingModelTest, aFailedLoadKeepsWhatWasThere)
{
    script->proposals = {proposalIn(ActionItemProposalStatus::pending)};
    MacMeetingModel model(answers());
    runTask(model.load(QUuid::createUuid()));
    script->proposals = {};
    // The metadata fetch succeeds with a value this time while the proposals fail. That the model
    // still has no metadata afterwards shows that a load applies both results or neither.
    script->metadata = MeetingMetadata{};
    script->proposalsFail = true;
    runTask(model.load(QUuid::createUuid()));
    EXPECT_EQ(model.proposals().size(), 1) << "neither result is applied";
    EXPECT_EQ(model.metadata(), std::nullopt);
    EXPECT_EQ(model.loadErrorText(), u"Couldn't load meeting details: proposals offline"_s);
    EXPECT_FALSE(model.isLoading());

    // Now both fetches fail, and the text has to name the metadata's error.
    script->metadataFails = true;
    runTask(model.load(QUuid::createUuid()));
    EXPECT_EQ(model.loadErrorText(), u"Couldn't load meeting details: metadata offline"_s) << "the metadata's error first";
}

TEST_F(MacMeetingModelTest, anOvertakenLoadIsDropped)
{
    Gate gate;
    // The first load takes this gate and waits on it; the second finds hold empty and finishes
    // first.
    script->hold = gate;
    script->proposals = {proposalIn(ActionItemProposalStatus::pending)};
    MacMeetingModel model(answers());
    auto first = std::make_shared<TaskOutcome>();
    QCoro::Task<> firstLoad = trackOutcome(model.load(QUuid::createUuid()), first);
    // The second load reads an empty list and publishes it.
    script->proposals = {};
    runTask(model.load(QUuid::createUuid()));
    // The stale load is given something visible to publish: whether it read its proposals at the
    // start (one) or reads them now (two), applying them would make the list non-empty.
    script->proposals = {proposalIn(ActionItemProposalStatus::pending), proposalIn(ActionItemProposalStatus::pending)};
    gate.release();
    // A dropped load still completes normally; only its result is ignored.
    ASSERT_TRUE(first->done);
    EXPECT_TRUE(model.proposals().isEmpty()) << "the first note's answer is not applied to the second";
    EXPECT_FALSE(model.isLoading());
}

TEST_F(MacMeetingModelTest, theNewestLoadOfTheSameNoteWinsWhenAnswersArriveInReverseOrder)
{
    // Both loads use this one id, so comparing note ids could not tell the old answer from the
    // new. The model has to know which load is the latest.
    const QUuid note = QUuid::createUuid();
    Gate gate;
    script->hold = gate;
    MacMeetingModel model(answers());
    auto first = std::make_shared<TaskOutcome>();
    QCoro::Task<> firstLoad = trackOutcome(model.load(note), first);
    // The page asks again; this read already sees the proposal the first one did not.
    script->proposals = {proposalIn(ActionItemProposalStatus::pending)};
    runTask(model.load(note));
    EXPECT_EQ(model.proposals().size(), 1);
    gate.release();
    ASSERT_TRUE(first->done);
    EXPECT_EQ(model.proposals().size(), 1) << "the older answer is dropped";
    EXPECT_FALSE(model.isLoading());
}

TEST_F(MacMeetingModelTest, anOvertakenLoadDropsItsErrorToo)
{
    Gate gate;
    script->hold = gate;
    script->metadataFails = true;
    MacMeetingModel model(answers());
    auto first = std::make_shared<TaskOutcome>();
    QCoro::Task<> firstLoad = trackOutcome(model.load(QUuid::createUuid()), first);
    // The failure flag is read when a fetch resumes, not when it starts. It is therefore switched
    // before each release: on again for the first load's gate, off again for the second's.
    script->metadataFails = false;
    script->proposals = {proposalIn(ActionItemProposalStatus::pending)};
    auto second = std::make_shared<TaskOutcome>();
    Gate secondGate;
    // The first fetch has already taken its own gate out of hold, so the second load gets a
    // separate one and both are in flight together.
    script->hold = secondGate;
    QCoro::Task<> secondLoad = trackOutcome(model.load(QUuid::createUuid()), second);
    script->metadataFails = true;
    gate.release();
    ASSERT_TRUE(first->done);
    EXPECT_EQ(model.loadError(), std::nullopt) << "the first note's failure is not shown on the second";
    // The end of the overtaken load must not clear the loading state, which now belongs to the
    // second.
    EXPECT_TRUE(model.isLoading()) << "the second load still runs";
    script->metadataFails = false;
    secondGate.release();
    ASSERT_TRUE(second->done);
    EXPECT_EQ(model.proposals().size(), 1);
    EXPECT_FALSE(model.isLoading());
}

TEST_F(MacMeetingModelTest, approveWithoutLevelOrDateUsesMediumAndTheLocalDay)
{
    ActionItemProposal bare = proposalIn(ActionItemProposalStatus::pending);
    // One proposal without suggestions and one with both: the first needs the model's defaults,
    // the second has to pass through unchanged.
    ActionItemProposal planned = proposalIn(ActionItemProposalStatus::pending);
    planned.suggestedQuadrantRaw = u"high"_s;
    planned.suggestedDueDate = QDateTime(QDate(2026, 2, 1), QTime(0, 0), Qt::UTC);
    script->proposals = {bare, planned};
    auto model = loaded();
    ASSERT_EQ(model->proposals().size(), 2);
    runTask(model->approve(bare));
    runTask(model->approve(planned));
    ASSERT_EQ(script->approvals.size(), 2);
    EXPECT_EQ(script->approvals[0].level, u"medium"_s);
    // Early morning in Tokyo is still the day before in UTC: the task is for the local day.
    EXPECT_EQ(script->approvals[0].due, QDateTime(QDate(2026, 1, 5), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(script->approvals[1].level, u"high"_s);
    EXPECT_EQ(script->approvals[1].due, *planned.suggestedDueDate);
    EXPECT_EQ(model->proposals()[0].status, ActionItemProposalStatus::approved) << "the list is read again";
    // One reload of the tasks for each successful approval.
    EXPECT_EQ(script->taskReloads, 2);
    EXPECT_EQ(model->inflightProposalID(), std::nullopt);
    EXPECT_TRUE(model->reviewing().isEmpty());
}

TEST_F(MacMeetingModelTest, approveThenAFailedRefreshKeepsTheListQuietly)
{
    ActionItemProposal a = proposalIn(ActionItemProposalStatus::pending);
    script->proposals = {a};
    auto model = loaded();
    // Set after loaded(), because the first load has to succeed for there to be a list to keep.
    script->proposalsFail = true;
    runTask(model->approve(a));
    // The script already holds the approved status, but the fetch that would bring it failed, so
    // the old row stays. The approval itself worked, which is why no review error is published and
    // the tasks are still reloaded.
    EXPECT_EQ(model->proposals()[0].status, ActionItemProposalStatus::pending);
    EXPECT_EQ(model->reviewError(), std::nullopt);
    EXPECT_EQ(model->inflightProposalID(), std::nullopt);
    EXPECT_EQ(script->taskReloads, 1);
}

TEST_F(MacMeetingModelTest, failedReviewsPublishTheirTextOnTheSameNoteOnly)
{
    ActionItemProposal a = proposalIn(ActionItemProposalStatus::pending);
    // Already approved, since undoing needs an approved proposal to work on.
    ActionItemProposal b = proposalIn(ActionItemProposalStatus::approved);
    script->proposals = {a, b};
    script->reviewFails = {a.id, b.id};
    auto model = loaded();
    runTask(model->approve(a));
    // Said by its cause, never in the server's words.
    EXPECT_EQ(model->reviewErrorText(), u"Couldn't approve: The server had a problem. Try again in a moment."_s);
    // A failed approval adds no task, so the task list is not read again.
    EXPECT_EQ(script->taskReloads, 0);
    runTask(model->dismiss(a));
    EXPECT_EQ(model->reviewErrorText(), u"Couldn't dismiss: The server had a problem. Try again in a moment."_s);
    runTask(model->undoApproval(b));
    EXPECT_EQ(model->reviewErrorText(), u"Couldn't remove: The server had a problem. Try again in a moment."_s);
    EXPECT_EQ(model->proposals()[1].status, ActionItemProposalStatus::approved);

    // Failing after the page moved on to another note.
    script->reviewHolds[a.id] = Gate();
    // This copy shares its state with the gate in the hash, so releasing it frees the approval
    // waiting below.
    Gate held = script->reviewHolds[a.id];
    auto outcome = std::make_shared<TaskOutcome>();
    QCoro::Task<> running = trackOutcome(model->approve(a), outcome);
    // Moves the model to another note while the approval hangs. The proposal's id is still in
    // reviewFails, so the review throws once it is released.
    runTask(model->load(QUuid::createUuid()));
    held.release();
    ASSERT_TRUE(outcome->done);
    // Neither this late failure nor the earlier text about removing is left on the new note.
    EXPECT_EQ(model->reviewError(), std::nullopt);
}

TEST_F(MacMeetingModelTest, dismissingBWhileAIsApprovedMovesTheInFlightIdToB)
{
    ActionItemProposal a = proposalIn(ActionItemProposalStatus::pending);
    ActionItemProposal b = proposalIn(ActionItemProposalStatus::pending);
    script->proposals = {a, b};
    script->reviewHolds[a.id] = Gate();
    script->reviewHolds[b.id] = Gate();
    Gate holdA = script->reviewHolds[a.id];
    Gate holdB = script->reviewHolds[b.id];
    auto model = loaded();
    auto approving = std::make_shared<TaskOutcome>();
    auto dismissing = std::make_shared<TaskOutcome>();
    QCoro::Task<> approveA = trackOutcome(model->approve(a), approving);
    QCoro::Task<> dismissB = trackOutcome(model->dismiss(b), dismissing);
    // The single id follows the review started last, while reviewing() holds both.
    EXPECT_EQ(model->inflightProposalID(), b.id);
    EXPECT_EQ(model->reviewing(), (QSet<QUuid>{a.id, b.id})) << "A keeps its spinner while B is reviewed";
    holdA.release();
    ASSERT_TRUE(approving->done);
    // A's end clears the single id only if it is still A's. Here it belongs to B, so it stays
    // until B is done.
    EXPECT_EQ(model->inflightProposalID(), b.id);
    EXPECT_EQ(model->reviewing(), QSet<QUuid>{b.id});
    holdB.release();
    ASSERT_TRUE(dismissing->done);
    EXPECT_EQ(model->inflightProposalID(), std::nullopt);
    EXPECT_EQ(model->proposals()[0].status, ActionItemProposalStatus::approved);
    EXPECT_EQ(model->proposals()[1].status, ActionItemProposalStatus::dismissed);
    EXPECT_EQ(script->taskReloads, 1) << "a dismissal leaves the task list alone";
}

TEST_F(MacMeetingModelTest, aSecondClickWhileApprovingInsertsNothing)
{
    ActionItemProposal a = proposalIn(ActionItemProposalStatus::pending);
    ActionItemProposal b = proposalIn(ActionItemProposalStatus::pending);
    script->proposals = {a, b};
    script->reviewHolds[a.id] = Gate();
    Gate holdA = script->reviewHolds[a.id];
    auto model = loaded();
    // The approval reaches the gateway once and waits there, which leaves A in reviewing() for the
    // rest of the test.
    model->approveProposal(a.id.toString());
    runTask(model->dismiss(b)); // B's review ends first and takes the in-flight id away from A
    // With B finished, the single in-flight id no longer names A. Only the set of reviews can
    // still turn this click away.
    model->approveProposal(a.id.toString());
    // Has to return while the gate is closed: a refused approval ends at once, whereas one that
    // got through would wait on A's gate.
    runTask(model->approve(a));
    holdA.release();
    EXPECT_EQ(script->approvals.size(), 1) << "one task for one proposal";
    EXPECT_TRUE(model->reviewing().isEmpty());
}

TEST_F(MacMeetingModelTest, undoEndsAmongTheDismissed)
{
    ActionItemProposal a = proposalIn(ActionItemProposalStatus::approved);
    script->proposals = {a};
    auto model = loaded();
    runTask(model->undoApproval(a));
    // Undo has its own call to the gateway; the task it takes back is why the task list is
    // reloaded as well.
    EXPECT_EQ(script->undos, QList<QUuid>{a.id});
    EXPECT_EQ(model->proposals()[0].status, ActionItemProposalStatus::dismissed);
    EXPECT_EQ(model->pendingCount(), 0);
    EXPECT_EQ(script->taskReloads, 1);
}

TEST(MacMeetingModelRecording, audioFirstAndAnEmptyAudioGivesNone)
{
    // Builds metadata that differs only in its two paths; the duration is fixed at 90 so the
    // checks can see it carried into the source.
    const auto metadataWith = [](std::optional<QString> audio, std::optional<QString> recording) {
        MeetingMetadata metadata;
        metadata.audioURL = std::move(audio);
        metadata.recordingURL = std::move(recording);
        metadata.durationSeconds = 90;
        return std::optional(metadata);
    };
    EXPECT_EQ(MacMeetingModel::recordingSource(std::nullopt), std::nullopt);
    EXPECT_EQ(MacMeetingModel::recordingSource(metadataWith(std::nullopt, std::nullopt)), std::nullopt);
    // The audio path is chosen because it is present, even though it is empty. An empty path then
    // gives no source at all, and the recording is not used as a fallback.
    EXPECT_EQ(MacMeetingModel::recordingSource(metadataWith(u""_s, u"user/rec.m4a"_s)), std::nullopt);
    const auto fromRecording = MacMeetingModel::recordingSource(metadataWith(std::nullopt, u"user/rec.m4a"_s));
    ASSERT_TRUE(fromRecording.has_value());
    EXPECT_EQ(fromRecording->path, u"user/rec.m4a"_s);
    EXPECT_EQ(fromRecording->knownDuration, 90);
    // With both paths set, the audio wins.
    EXPECT_EQ(MacMeetingModel::recordingSource(metadataWith(u"user/a.m4a"_s, u"user/rec.m4a"_s))->path, u"user/a.m4a"_s);
}

} // namespace
} // namespace quorvel::test
