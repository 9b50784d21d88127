// The page's meeting model over scripted fetches: the published state of a load, its failure, a load
// overtaken by a newer one, and the recording it offers the player.
#include "Gate.h"
#include "MacMeetingModel.h"
#include "TaskRunner.h"

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

struct MeetingScript
{
    std::optional<MeetingMetadata> metadata;
    QList<ActionItemProposal> proposals;
    bool metadataFails = false;
    bool proposalsFail = false;
    std::optional<Gate> hold;
};

QCoro::Task<std::optional<MeetingMetadata>> scriptedMetadata(std::shared_ptr<MeetingScript> script, QUuid)
{
    if (std::optional<Gate> gate = std::exchange(script->hold, std::nullopt))
        co_await *gate;
    if (script->metadataFails)
        throw std::runtime_error("metadata offline");
    co_return script->metadata;
}

QCoro::Task<QList<ActionItemProposal>> scriptedProposals(std::shared_ptr<MeetingScript> script, QUuid)
{
    if (script->proposalsFail)
        throw std::runtime_error("proposals offline");
    co_return script->proposals;
}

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
        const std::shared_ptr<MeetingScript> s = script;
        return {[s](QUuid id) { return scriptedMetadata(s, id); }, [s](QUuid id) { return scriptedProposals(s, id); }};
    }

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
    runTask(model.load(QUuid::createUuid()));
    ASSERT_TRUE(model.metadata().has_value());
    EXPECT_EQ(model.metadata()->keyDecisions, metadata.keyDecisions);
    EXPECT_EQ(model.proposals().size(), 4);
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
    script->metadata = MeetingMetadata{};
    script->proposalsFail = true;
    runTask(model.load(QUuid::createUuid()));
    EXPECT_EQ(model.proposals().size(), 1) << "neither result is applied";
    EXPECT_EQ(model.metadata(), std::nullopt);
    EXPECT_EQ(model.loadErrorText(), u"Couldn't load meeting details: proposals offline"_s);
    EXPECT_FALSE(model.isLoading());

    script->metadataFails = true;
    runTask(model.load(QUuid::createUuid()));
    EXPECT_EQ(model.loadErrorText(), u"Couldn't load meeting details: metadata offline"_s) << "the metadata's error first";
}

TEST_F(MacMeetingModelTest, anOvertakenLoadIsDropped)
{
    Gate gate;
    script->hold = gate;
    script->proposals = {proposalIn(ActionItemProposalStatus::pending)};
    MacMeetingModel model(answers());
    auto first = std::make_shared<TaskOutcome>();
    QCoro::Task<> firstLoad = trackOutcome(model.load(QUuid::createUuid()), first);
    script->proposals = {};
    runTask(model.load(QUuid::createUuid()));
    script->proposals = {proposalIn(ActionItemProposalStatus::pending), proposalIn(ActionItemProposalStatus::pending)};
    gate.release();
    ASSERT_TRUE(first->done);
    EXPECT_TRUE(model.proposals().isEmpty()) << "the first note's answer is not applied to the second";
    EXPECT_FALSE(model.isLoading());
}

TEST(MacMeetingModelRecording, audioFirstAndAnEmptyAudioGivesNone)
{
    const auto metadataWith = [](std::optional<QString> audio, std::optional<QString> recording) {
        MeetingMetadata metadata;
        metadata.audioURL = std::move(audio);
        metadata.recordingURL = std::move(recording);
        metadata.durationSeconds = 90;
        return std::optional(metadata);
    };
    EXPECT_EQ(MacMeetingModel::recordingSource(std::nullopt), std::nullopt);
    EXPECT_EQ(MacMeetingModel::recordingSource(metadataWith(std::nullopt, std::nullopt)), std::nullopt);
    EXPECT_EQ(MacMeetingModel::recordingSource(metadataWith(u""_s, u"user/rec.m4a"_s)), std::nullopt);
    const auto fromRecording = MacMeetingModel::recordingSource(metadataWith(std::nullopt, u"user/rec.m4a"_s));
    ASSERT_TRUE(fromRecording.has_value());
    EXPECT_EQ(fromRecording->path, u"user/rec.m4a"_s);
    EXPECT_EQ(fromRecording->knownDuration, 90);
    EXPECT_EQ(MacMeetingModel::recordingSource(metadataWith(u"user/a.m4a"_s, u"user/rec.m4a"_s))->path, u"user/a.m4a"_s);
}

} // namespace
} // namespace quorvel::test
