/*
 * Drives a focus countdown through start, pause, resume, stop and completion on a clock that the
 * tests move by hand, so a 25-minute session is checked without waiting. The timer gets its clock,
 * a logging callback, an audio service over scripted players and a chime callback from the
 * fixture, and its effects are read back from those lists and players. Time passes for it only
 * through clock.advance, so a test sets the selection, starts, advances and then compares.
 */
#include "FocusAudioService.h"
#include "FocusTimerService.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "audio/ScriptedAudioPlayer.h"

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {
namespace {

using State = FocusTimerService::State;

// The timer is declared last because it is built from the clock and the audio service, and its
// callbacks write into the lists above it. Members are destroyed in reverse order, so the timer
// goes before everything it points to.
class FocusTimerServiceTest : public ::testing::Test
{
protected:
    // Stands in for the session log. The append comes before the throw, so a failed attempt still
    // shows up in logged. The co_return makes this a coroutine, which means the exception is kept
    // in the task and reaches whoever awaits it, not the plain call.
    QCoro::Task<> record(qint64 minutes, QDateTime startedAt)
    {
        logged.append(minutes);
        loggedStarts.append(startedAt);
        if (failLogging)
            throw std::runtime_error("You must be signed in.");
        co_return;
    }

    test::ManualClock clock;
    QList<qint64> logged;
    QList<QDateTime> loggedStarts;
    bool failLogging = false;
    ScriptedAudioPlayerFactory players;
    // The lookup yields a path for whatever name it gets, so a missing loop file does not come up
    // in these tests.
    FocusAudioService audio{players, [](const QString &name) { return std::optional(u"/loops/"_s + name + u".wav"_s); }};
    QStringList chimes;
    FocusTimerService timer{clock, [this](qint64 minutes, QDateTime started) { return record(minutes, started); }, &audio,
                            [this](const QString &name) { chimes.append(name); }};
};

TEST_F(FocusTimerServiceTest, AFiveMinuteSessionCompletesOnItsThreeHundredthTickAndIsLoggedOnce)
{
    EXPECT_EQ(timer.state(), State::idle);
    EXPECT_EQ(timer.remainingText(), u"25:00"_s);

    timer.setSelectedDurationMinutes(5);
    EXPECT_EQ(timer.remainingText(), u"5:00"_s);
    const QDateTime startedAt = clock.now();
    timer.start();
    EXPECT_EQ(timer.state(), State::running);
    EXPECT_DOUBLE_EQ(timer.progress(), 0);
    EXPECT_EQ(chimes, QStringList{u"Tink"_s});
    // Nothing played: the balanced loop starts with the session.
    EXPECT_EQ(audio.currentMode(), FocusMusicMode::balanced);
    EXPECT_TRUE(audio.isPlaying());

    // 300 - 59 leaves 241 seconds, shown as 4:01. Another 240 leaves one second, which proves the
    // session does not complete a tick early.
    clock.advance(59s);
    EXPECT_EQ(timer.remainingText(), u"4:01"_s);
    clock.advance(240s);
    EXPECT_EQ(timer.remainingText(), u"0:01"_s);
    EXPECT_TRUE(logged.isEmpty());

    clock.advance(1s);
    EXPECT_EQ(timer.state(), State::completed);
    EXPECT_EQ(timer.remainingText(), u"0:00"_s);
    EXPECT_DOUBLE_EQ(timer.progress(), 1.0);
    EXPECT_EQ(logged, (QList<qint64>{5}));
    EXPECT_EQ(loggedStarts, QList<QDateTime>{startedAt}); // the session's own start, not the insert's moment
    EXPECT_EQ(chimes, (QStringList{u"Tink"_s, u"Glass"_s}));
    EXPECT_EQ(audio.currentMode(), FocusMusicMode::off);
    EXPECT_FALSE(audio.isPlaying());

    // No further ticks once completed.
    clock.advance(10s);
    EXPECT_EQ(timer.remainingSeconds(), 0);
    EXPECT_EQ(logged.size(), 1);
    EXPECT_EQ(chimes.size(), 2);

    // A start after completion is a fresh session from the selection.
    timer.start();
    EXPECT_EQ(timer.remainingText(), u"5:00"_s);
    EXPECT_EQ(timer.state(), State::running);
}

TEST_F(FocusTimerServiceTest, PauseAndResumeKeepTheRemainingTimeAndOnlyARunningSessionPauses)
{
    timer.pause();
    EXPECT_EQ(timer.state(), State::idle);

    timer.start();
    // Kept so that the checks after the resume can tell the same player from a new one.
    ScriptedAudioPlayer *loop = players.last();
    ASSERT_NE(loop, nullptr);
    clock.advance(100s);
    // The position is set by hand; a resume that rewound the loop would lose this value.
    loop->position = 100;
    timer.pause();
    EXPECT_EQ(timer.state(), State::paused);
    EXPECT_FALSE(loop->playing);
    EXPECT_EQ(audio.currentMode(), FocusMusicMode::balanced);
    clock.advance(1h); // paused time does not count, and a late tick is ignored
    // 1500 - 100 = 1400; the hour spent paused takes nothing off.
    EXPECT_EQ(timer.remainingSeconds(), 1400);
    timer.pause();
    EXPECT_EQ(timer.state(), State::paused);

    timer.start(); // resume: the same loop goes on from its place, and no chime
    EXPECT_EQ(timer.remainingSeconds(), 1400);
    EXPECT_TRUE(loop->playing);
    EXPECT_DOUBLE_EQ(loop->position, 100);
    EXPECT_EQ(players.createdCount(), 1);
    EXPECT_EQ(chimes, QStringList{u"Tink"_s});
    // One whole tick fits into 1500 ms, so 1400 becomes 1399 with half a second already spent on
    // the next tick. The 500 ms further down completes that tick and gives 1398; a start that
    // reset the phase would still show 1399 there.
    clock.advance(1500ms);
    EXPECT_EQ(timer.remainingSeconds(), 1399);

    // A start while running neither restarts the countdown nor its tick phase, and makes no sound.
    timer.start();
    clock.advance(500ms);
    EXPECT_EQ(timer.remainingSeconds(), 1398);
    EXPECT_EQ(chimes.size(), 1);
    EXPECT_EQ(players.createdCount(), 1);
}

TEST_F(FocusTimerServiceTest, AFreshStartKeepsTheLoopChosenBeforeAndStopEndsAnyLoop)
{
    // A loop that is already chosen wins over the balanced default, and the single created player
    // shows that start did not open a second one.
    audio.play(FocusMusicMode::deep);
    timer.start();
    EXPECT_EQ(audio.currentMode(), FocusMusicMode::deep);
    EXPECT_EQ(players.createdCount(), 1);

    timer.stop();
    EXPECT_EQ(audio.currentMode(), FocusMusicMode::off);
    EXPECT_EQ(chimes, QStringList{u"Tink"_s}); // stopping plays nothing

    audio.play(FocusMusicMode::cafeMask);
    timer.stop(); // even while idle
    EXPECT_FALSE(audio.isPlaying());
    EXPECT_TRUE(logged.isEmpty());
}

TEST_F(FocusTimerServiceTest, TheSelectionChangesTheLengthOnlyWhileIdleAndStopRestoresTheStoppedLength)
{
    timer.start();
    timer.pause();
    // While paused, the new choice is stored but the running length stays at 25 minutes, or 1500
    // seconds. It takes effect at the start after the stop.
    timer.setSelectedDurationMinutes(45);
    EXPECT_EQ(timer.remainingSeconds(), 1500);

    timer.stop();
    EXPECT_EQ(timer.state(), State::idle);
    EXPECT_EQ(timer.remainingSeconds(), 1500); // the stopped session's length
    EXPECT_EQ(timer.selectedDurationMinutes(), 45);
    timer.start();
    EXPECT_EQ(timer.remainingText(), u"45:00"_s);

    timer.stop();
    timer.setSelectedDurationMinutes(15);
    EXPECT_EQ(timer.remainingText(), u"15:00"_s);
    EXPECT_DOUBLE_EQ(timer.progress(), 0);
    timer.setSelectedDurationMinutes(0); // no zero-length session
    EXPECT_EQ(timer.selectedDurationMinutes(), 15);

    // Two hours is longer than each length used here, so a session left ticking would have
    // completed and been logged.
    clock.advance(2h);
    EXPECT_TRUE(logged.isEmpty()); // stopped sessions are never recorded
}

TEST_F(FocusTimerServiceTest, TheToggleRulePausesARunningSessionAndStartsOrResumesOtherwise)
{
    timer.toggle();
    EXPECT_EQ(timer.state(), State::running);
    clock.advance(3s);
    timer.toggle();
    EXPECT_EQ(timer.state(), State::paused);
    EXPECT_EQ(timer.stateName(), u"paused"_s);
    timer.toggle();
    EXPECT_EQ(timer.state(), State::running);
    EXPECT_EQ(timer.remainingSeconds(), 1497);
}

TEST_F(FocusTimerServiceTest, AFailedLogIsOneLineAndTheSessionStaysCompleted)
{
    // Set before the clock moves, because record reads the flag when the session completes.
    failLogging = true;
    test::LogCapture log;
    timer.setSelectedDurationMinutes(1);
    timer.start();
    clock.advance(60s);
    QCoreApplication::processEvents();

    EXPECT_EQ(timer.state(), State::completed);
    // The attempt is listed even though it failed, since record appends first. The size check
    // below must be an ASSERT, as the next line indexes the first log line.
    ASSERT_EQ(logged, (QList<qint64>{1}));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_EQ(log.lines()[0], u"[FocusTimer] failed to log session: You must be signed in."_s);
}

// Works without audio or chimes and with an empty logging callback. The one-minute session is
// advanced by a single second, so it never completes and has nothing to log.
TEST(FocusTimerTextTest, MinutesNeverFoldIntoHours)
{
    test::ManualClock clock;
    FocusTimerService timer(clock, {});
    for (const auto &[minutes, text] : {std::pair{5, u"5:00"_s}, std::pair{45, u"45:00"_s}, std::pair{120, u"120:00"_s}}) {
        timer.setSelectedDurationMinutes(minutes);
        EXPECT_EQ(timer.remainingText(), text);
    }
    timer.setSelectedDurationMinutes(1);
    timer.start();
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(timer.remainingText(), u"0:59"_s);
}

} // namespace
} // namespace quorvel
