/*
 * Runs a MacNotePlayer against a scripted resolver, scripted platform players and a hand-driven
 * clock, and checks its position, play state, loading, failure and speed. Most cases are rows of
 * one table: a row's function gets a fresh rig, so rows share only the constant sources. A row
 * sets the script's hold or fail flags, calls the player, then releases the held step with
 * `answer`, `fail` or `releaseSeeks` and looks at what reached the platform player. A flag has to
 * be set before the call it should affect, because an unheld load runs to its end inside
 * `setSource`. The plain tests at the end cover muting and change signals.
 */
#include "ScriptedNotePlayer.h"

#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace quorvel;
using Source = MacNotePlayer::Source;
using namespace std::chrono_literals;

namespace {

using PlayerRig = test::ScriptedNotePlayer;

// The 300 seconds are the upper bound that the clamping, end-of-item and near-the-end rows count
// from, so changing them means changing those numbers too.
const Source recording{QStringLiteral("user/note.m4a"), Source::Kind::recording, 300.0};
const Source otherRecording{QStringLiteral("user/other.m4a"), Source::Kind::recording, 120.0};
// With no known length, a seek has no upper bound to be clamped to.
const Source unknownLength{QStringLiteral("user/long.m4a"), Source::Kind::recording, std::nullopt};

// Opens `source` and lets its load run to the end (playing, since it is shown and wanted).
void openAndPlay(PlayerRig &rig, const Source &source = recording)
{
    rig.player->setSource(source);
    // A fatal assertion returns from this helper only, so a row that called it still runs on after
    // a failure here.
    ASSERT_FALSE(rig.player->isLoading());
    ASSERT_TRUE(rig.player->isPlaying());
}

struct Scenario
{
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char *name;
    std::function<void(PlayerRig &)> run;
};

// GoogleTest prints the parameter through this operator, so a failing row is reported by its name
// and not as raw bytes.
std::ostream &operator<<(std::ostream &out, const Scenario &scenario)
{
    return out << scenario.name;
}

class MacNotePlayerScenario : public ::testing::TestWithParam<Scenario>
{
};

// The functions capture nothing and work only on the rig they are given. The constant sources must
// stay above this table, since they are read by name.
const Scenario scenarios[] = {
    {"sameSourceWithStartSeeksAndPlaysWithoutResolvingAgain",
     [](PlayerRig &rig) {
         openAndPlay(rig);
         rig.player->pause();
         rig.player->setPresented(false);
         // An equal source is not loaded again: the hidden player is shown, the existing platform
         // player is sent to 42 and playback starts, while the resolver still counts one call.
         rig.player->setSource(recording, 42);
         EXPECT_TRUE(rig.player->isPresented());
         EXPECT_EQ(rig.resolver.calls.size(), 1);
         EXPECT_EQ(rig.platform()->seeks.last(), 42);
         EXPECT_TRUE(rig.player->isPlaying());
         EXPECT_TRUE(rig.platform()->playing);
     }},
    {"newSourceShowsItsKnownLengthBeforeAnyAddress",
     [](PlayerRig &rig) {
         // Holding the resolver stops the load before it has an address. The length of 120 can
         // then come only from the source itself, and no platform player exists yet.
         rig.resolver.holds = true;
         rig.player->setSource(otherRecording);
         EXPECT_EQ(rig.player->duration(), 120);
         EXPECT_EQ(rig.player->elapsed(), 0);
         EXPECT_TRUE(rig.player->isLoading());
         EXPECT_EQ(rig.players.createdCount(), 0);
     }},
    {"negativeOrNotANumberStartBeginsAtZero",
     [](PlayerRig &rig) {
         rig.player->setSource(recording, -5);
         EXPECT_EQ(rig.player->elapsed(), 0);
         EXPECT_EQ(rig.platform()->seeks.first(), 0);
         // NaN compares false with every number, so a bare "less than zero" test would let it
         // through as a start position.
         rig.player->setSource(otherRecording, std::numeric_limits<double>::quiet_NaN());
         EXPECT_EQ(rig.player->elapsed(), 0);
         EXPECT_EQ(rig.platform()->seeks.first(), 0);
     }},
    {"samePathAsAudioSummaryIsAnotherSource",
     [](PlayerRig &rig) {
         openAndPlay(rig);
         // Only the kind differs here, and that is enough for a second resolver call and a second
         // platform player.
         rig.player->setSource(Source{recording.path, Source::Kind::audioSummary, recording.knownDuration});
         EXPECT_EQ(rig.resolver.calls.size(), 2);
         EXPECT_EQ(rig.players.createdCount(), 2);
     }},
    {"seekIsClampedToTheLengthAndZero",
     [](PlayerRig &rig) {
         openAndPlay(rig);
         // The clamped value reaches both the shown position and the platform: 500 becomes 300,
         // and -1 becomes 0.
         rig.player->seek(500);
         EXPECT_EQ(rig.player->elapsed(), 300);
         EXPECT_EQ(rig.platform()->seeks.last(), 300);
         rig.player->seek(-1);
         EXPECT_EQ(rig.player->elapsed(), 0);
         rig.player->setSource(unknownLength);
         // Nothing limits this seek from above, so 500 stays 500.
         rig.player->seek(500);
         EXPECT_EQ(rig.player->elapsed(), 500);
     }},
    {"lastOfThreeSeeksWhileLoadingWins",
     [](PlayerRig &rig) {
         rig.resolver.holds = true;
         rig.player->setSource(recording);
         // Each seek moves the shown position at once but only replaces the start that the load
         // will use.
         for (double target : {10.0, 20.0, 30.0}) {
             rig.player->seek(target);
             EXPECT_EQ(rig.player->elapsed(), target);
         }
         rig.resolver.answer(0);
         // A single seek to 30 reaches the platform. Neither the 0 that the load began with nor 10
         // and 20 are ever sent.
         EXPECT_EQ(rig.platform()->seeks, QList<double>{30});
         EXPECT_EQ(rig.player->elapsed(), 30);
         EXPECT_TRUE(rig.player->isPlaying());
     }},
    {"seekWhileTheLoadSeeksIsAppliedAfterIt",
     [](PlayerRig &rig) {
         // Seeks now stay open until `releaseSeeks`, which leaves the load waiting in the middle
         // of its own seek to 5.
         rig.players.holdSeeks = true;
         rig.player->setSource(recording, 5);
         ASSERT_EQ(rig.platform()->seeks, QList<double>{5});
         rig.player->seek(12);
         rig.player->seek(18);
         // Finishing the seek to 5 doesn't end the load, because a newer target has come in. The
         // load then seeks to 18, the latest one, and that seek has to finish as well before
         // loading is over.
         rig.platform()->releaseSeeks();
         ASSERT_EQ(rig.platform()->seeks.last(), 18);
         rig.platform()->releaseSeeks();
         EXPECT_FALSE(rig.player->isLoading());
         EXPECT_EQ(rig.player->elapsed(), 18);
         EXPECT_TRUE(rig.player->isPlaying());
     }},
    {"playWithinAQuarterSecondOfTheEndRestarts",
     [](PlayerRig &rig) {
         openAndPlay(rig);
         rig.player->pause();
         // 300 - 299.8 leaves 0.2 s, which is under the quarter second, so play starts again from
         // 0. Further down, 299.7 leaves 0.3 s and play goes on from there.
         rig.player->seek(299.8);
         rig.player->play();
         EXPECT_EQ(rig.player->elapsed(), 0);
         EXPECT_EQ(rig.platform()->seeks.last(), 0);
         rig.player->pause();
         rig.player->seek(299.7);
         rig.player->play();
         EXPECT_EQ(rig.player->elapsed(), 299.7);
         EXPECT_TRUE(rig.platform()->playing);
     }},
    {"playWhileLoadingStartsWhenTheLoadEnds",
     [](PlayerRig &rig) {
         rig.resolver.holds = true;
         rig.player->setSource(recording);
         // While loading, pause and play only change what is wanted afterwards. The last call
         // wins, and `isPlaying` stays false until the load has ended.
         rig.player->pause();
         rig.player->play();
         EXPECT_FALSE(rig.player->isPlaying());
         rig.resolver.answer(0);
         EXPECT_TRUE(rig.player->isPlaying());
         EXPECT_TRUE(rig.platform()->playing);
     }},
    {"pauseWhileLoadingEndsPaused",
     [](PlayerRig &rig) {
         rig.resolver.holds = true;
         rig.player->setSource(recording);
         rig.player->pause();
         // The load still runs to its end and leaves a ready player, which simply isn't started.
         rig.resolver.answer(0);
         EXPECT_FALSE(rig.player->isLoading());
         EXPECT_FALSE(rig.player->isPlaying());
         EXPECT_FALSE(rig.platform()->playing);
     }},
    {"loadEndingWhileHiddenStaysPaused",
     [](PlayerRig &rig) {
         rig.resolver.holds = true;
         rig.player->setSource(recording);
         // Hiding doesn't cancel the load. Playback was wanted, but it also needs the player to be
         // shown when the load ends.
         rig.player->setPresented(false);
         rig.resolver.answer(0);
         EXPECT_FALSE(rig.player->isPlaying());
         EXPECT_FALSE(rig.platform()->playing);
     }},
    {"playAfter3000SecondsReloadsAtTheOldPosition",
     [](PlayerRig &rig) {
         openAndPlay(rig);
         // A tick is the platform reporting its position, so 42 is where the reload has to resume.
         rig.platform()->tick(42);
         rig.player->pause();
         rig.clock.advance(3000s);
         EXPECT_EQ(rig.resolver.calls.size(), 1) << "the refresh timer does nothing while paused";
         rig.resolver.holds = true;
         rig.player->play();
         EXPECT_TRUE(rig.player->isLoading());
         EXPECT_EQ(rig.resolver.calls.size(), 2);
         // Answers are picked by the order of the resolver calls, counted from 0, so 1 answers the
         // reload.
         rig.resolver.answer(1);
         EXPECT_EQ(rig.players.createdCount(), 2);
         EXPECT_EQ(rig.platform()->url.query(), QStringLiteral("signed=2"));
         // The list belongs to the new platform player, so its one entry shows that the reload
         // went straight to 42.
         EXPECT_EQ(rig.platform()->seeks, QList<double>{42});
         EXPECT_TRUE(rig.player->isPlaying());
     }},
    {"seekAfter3000SecondsReloadsThere",
     [](PlayerRig &rig) {
         openAndPlay(rig);
         rig.player->pause();
         rig.clock.advance(3001s);
         // The seek itself starts the reload once the address is too old. The target becomes the
         // start of the new player, and the paused state is kept.
         rig.player->seek(77);
         EXPECT_EQ(rig.resolver.calls.size(), 2);
         EXPECT_EQ(rig.platform()->seeks, QList<double>{77});
         EXPECT_FALSE(rig.player->isPlaying());
     }},
    {"refreshWhilePlayingKeepsPlayingAndResumesOnTheNewAddress",
     [](PlayerRig &rig) {
         openAndPlay(rig);
         rig.platform()->tick(100);
         // Set only now, so the first load could finish and just the refresh is held.
         rig.resolver.holds = true;
         rig.clock.advance(3000s);
         EXPECT_TRUE(rig.player->isLoading());
         // Kept before the answer, because `platform()` gives the new player afterwards.
         ScriptedAudioPlayer *old = rig.platform();
         EXPECT_TRUE(old->playing);
         old->tick(101);
         EXPECT_EQ(rig.player->elapsed(), 100) << "the position stays put while loading";
         // The new player starts at 101, where the old one had really got to, and not at the 100
         // that was shown during the load.
         rig.resolver.answer(1);
         EXPECT_EQ(rig.players.createdCount(), 2);
         EXPECT_EQ(rig.platform()->seeks, QList<double>{101});
         EXPECT_TRUE(rig.player->isPlaying());
     }},
    {"endOfItemStopsAtTheLengthAndTheNextPlayStartsOver",
     [](PlayerRig &rig) {
         openAndPlay(rig);
         rig.platform()->end();
         EXPECT_FALSE(rig.player->isPlaying());
         EXPECT_EQ(rig.player->elapsed(), 300);
         // The position is 300, the very end, so the near-the-end rule sends this play back to 0.
         rig.player->play();
         EXPECT_EQ(rig.platform()->seeks.last(), 0);
         EXPECT_TRUE(rig.player->isPlaying());
     }},
    {"failedResolverFailsAndTheNextPlayTriesAgain",
     [](PlayerRig &rig) {
         rig.resolver.holds = true;
         rig.player->setSource(recording);
         rig.resolver.fail(0);
         EXPECT_TRUE(rig.player->failed());
         EXPECT_FALSE(rig.player->isLoading());
         // Play on a failed player starts a new load and clears the failure right away, before any
         // answer has come.
         rig.player->play();
         EXPECT_TRUE(rig.player->isLoading());
         EXPECT_FALSE(rig.player->failed());
         rig.resolver.answer(1);
         EXPECT_TRUE(rig.player->isPlaying());
     }},
    {"seekWhileFailedIsAppliedByTheNextAttempt",
     [](PlayerRig &rig) {
         rig.resolver.failsAtOnce = true;
         rig.player->setSource(recording);
         ASSERT_TRUE(rig.player->failed());
         // No platform player exists to take this seek, so the target is kept and becomes the only
         // seek of the next attempt.
         rig.player->seek(33);
         rig.resolver.failsAtOnce = false;
         rig.player->play();
         EXPECT_EQ(rig.platform()->seeks, QList<double>{33});
     }},
    {"lateAddressOfAnAbandonedSourceIsDropped",
     [](PlayerRig &rig) {
         rig.resolver.holds = true;
         rig.player->setSource(recording);
         rig.player->setSource(otherRecording);
         // Call 0 belongs to the source that was replaced. Its address must neither build a player
         // nor end the load of the second source.
         rig.resolver.answer(0);
         EXPECT_EQ(rig.players.createdCount(), 0);
         EXPECT_EQ(rig.player->source(), otherRecording);
         EXPECT_TRUE(rig.player->isLoading());
         rig.resolver.answer(1);
         EXPECT_EQ(rig.platform()->url.path(), QStringLiteral("/user/other.m4a"));
         EXPECT_TRUE(rig.player->isPlaying());
     }},
    {"lateFailureAfterUnloadChangesNothing",
     [](PlayerRig &rig) {
         rig.resolver.holds = true;
         rig.player->setSource(recording);
         rig.player->unload();
         // The failure belongs to a load that `unload` has given up, so it must not mark the empty
         // player as failed.
         rig.resolver.fail(0);
         EXPECT_FALSE(rig.player->failed());
         EXPECT_FALSE(rig.player->hasSource());
     }},
    {"unusableLengthsKeepTheKnownLength",
     [](PlayerRig &rig) {
         // A reported length counts only if it is finite and above zero. For these three the
         // source's 120 stays, while the 118.5 below replaces it.
         for (double reported : {0.0, std::numeric_limits<double>::infinity(), -3.0}) {
             rig.players.duration = reported;
             rig.player->setSource(otherRecording);
             EXPECT_EQ(rig.player->duration(), 120) << reported;
             // Without this, the next round would set an equal source, which is not loaded again,
             // and the new length would never be read.
             rig.player->unload();
         }
         rig.players.duration = 118.5;
         rig.player->setSource(otherRecording);
         EXPECT_EQ(rig.player->duration(), 118.5);
     }},
    {"cycleRateStepsAndAppliesAtOnceOnlyWhilePlaying",
     [](PlayerRig &rig) {
         QList<float> seen;
         for (int i = 0; i < 4; ++i) {
             rig.player->cycleRate();
             seen.append(rig.player->rate());
         }
         // The speeds run 1, 1.25, 1.5, 2 and back to 1. All are exact as floats, so comparing
         // them with == is sound.
         EXPECT_EQ(seen, (QList<float>{1.25f, 1.5f, 2.0f, 1.0f}));
         openAndPlay(rig);
         rig.player->cycleRate();
         EXPECT_EQ(rig.platform()->rate, 1.25f);
         rig.player->pause();
         // A platform rate of 0 means paused, so the new speed goes only into `defaultRate` and
         // reaches `rate` with the next play.
         rig.player->cycleRate();
         EXPECT_EQ(rig.platform()->rate, 0.0f) << "paused: the speed waits for the next play";
         EXPECT_EQ(rig.platform()->defaultRate, 1.5f);
         rig.player->play();
         EXPECT_EQ(rig.platform()->rate, 1.5f);
     }},
    {"speedSurvivesUnloadAndAnotherSource",
     [](PlayerRig &rig) {
         rig.player->cycleRate();
         openAndPlay(rig);
         // The speed belongs to the player and not to the source, so the next platform player is
         // built with 1.25 as well.
         rig.player->unload();
         EXPECT_EQ(rig.player->rate(), 1.25f);
         rig.player->setSource(otherRecording);
         EXPECT_EQ(rig.platform()->defaultRate, 1.25f);
         EXPECT_EQ(rig.platform()->rate, 1.25f);
     }},
    {"accountChangeUnloadsAndHides",
     [](PlayerRig &rig) {
         openAndPlay(rig);
         Q_EMIT rig.accounts.changed();
         EXPECT_FALSE(rig.player->hasSource());
         EXPECT_FALSE(rig.player->isPresented());
         EXPECT_EQ(rig.player->platformPlayer(), nullptr);
         EXPECT_EQ(rig.player->elapsed(), 0);
     }},
    {"accountChangeDropsALoadInFlight",
     [](PlayerRig &rig) {
         rig.resolver.holds = true;
         rig.player->setSource(recording);
         Q_EMIT rig.accounts.changed();
         // The account change gave up this load, so its late address builds nothing.
         rig.resolver.answer(0);
         EXPECT_EQ(rig.players.createdCount(), 0);
         EXPECT_FALSE(rig.player->isLoading());
     }},
    {"itemFailingLaterFailsThePlayer",
     [](PlayerRig &rig) {
         openAndPlay(rig);
         // The load was already over, so this is a failure during playback: it marks the player
         // failed and also stops the platform player.
         rig.platform()->setStatus(AudioPlayer::Status::failed);
         EXPECT_TRUE(rig.player->failed());
         EXPECT_FALSE(rig.player->isPlaying());
         EXPECT_FALSE(rig.platform()->playing);
     }},
    {"ticksMoveThePositionOnlyOutsideALoad",
     [](PlayerRig &rig) {
         openAndPlay(rig);
         rig.platform()->tick(12.5);
         EXPECT_EQ(rig.player->elapsed(), 12.5);
         // A position that is not a number is ignored, and the last good one, 12.5, stays.
         rig.platform()->tick(std::numeric_limits<double>::quiet_NaN());
         EXPECT_EQ(rig.player->elapsed(), 12.5);
     }},
    {"lengthArrivingAfterUnloadIsIgnored",
     [](PlayerRig &rig) {
         rig.players.holdDuration = true;
         rig.player->setSource(otherRecording);
         ScriptedAudioPlayer *pending = rig.platform();
         ASSERT_TRUE(pending->isWaitingForDuration());
         rig.player->setSource(recording);
         EXPECT_EQ(rig.player->duration(), 300);
     }},
};

TEST_P(MacNotePlayerScenario, behavesAsSpecified)
{
    // Built anew for each row, so held answers, call counts and clock time never carry over.
    PlayerRig rig;
    GetParam().run(rig);
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, MacNotePlayerScenario, ::testing::ValuesIn(scenarios),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MacNotePlayer, launchedForTheClickProbeMutesEveryPlayerItBuilds)
{
    PlayerRig rig(/*mute=*/true);
    openAndPlay(rig);
    EXPECT_TRUE(rig.platform()->muted);
    // Another source means another platform player, so this checks that muting is applied to each
    // one built and not just to the first.
    rig.player->setSource(otherRecording);
    EXPECT_TRUE(rig.platform()->muted);
    EXPECT_TRUE(rig.player->isPlaying());
}

TEST(MacNotePlayer, notifiesOnlyRealChanges)
{
    PlayerRig rig;
    openAndPlay(rig);
    // The spies are attached after the opening, so its signals are not counted.
    QSignalSpy elapsed(rig.player.get(), &MacNotePlayer::elapsedChanged);
    QSignalSpy playing(rig.player.get(), &MacNotePlayer::isPlayingChanged);
    rig.platform()->tick(3);
    // The same position again sends no signal, which leaves one for two ticks. Play on a playing
    // player sends none either.
    rig.platform()->tick(3);
    rig.player->play();
    EXPECT_EQ(elapsed.count(), 1);
    EXPECT_EQ(playing.count(), 0);
}

} // namespace
