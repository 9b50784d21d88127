/*
 * Runs the start probes in virtual time and compares their report lines and cancel times to the
 * millisecond. ScriptedStart plays the thing being started: its callbacks work out phase, liveness
 * and recorded seconds from the time since the last start, and its timing can make a poll late.
 * BlockingCallClock adds time that passes without waking sleepers. A test launches the probe as a
 * coroutine, then advances the ManualClock one millisecond at a time until it finishes.
 * DictationProbeRun does the same with a DictationCoordinator and a microphone that refuses.
 */
#include "CaptureStartProbe.h"
#include "DictationStartProbe.h"
#include "ProbeFrame.h"
#include "StartProbeRounds.h"

#include "ManualClock.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {
namespace {

using test::ManualClock;

TEST(StartProbeRoundsTest, AStallIsTheGapBeyondThePollPauseLoggedAboveTwentyMsAndTheLongestNeverDropsBelowZero)
{
    struct Row {
        const char *why;
        std::vector<qint64> gapsMs;
        std::vector<qint64> loggedMs;
        qint64 longestMs;
    };
    // The pause between polls is 5 ms, so a gap of 25 ms is a stall of 20 ms, which counts towards
    // the longest but is not logged, while 26 ms gives 21 and is. A gap of 3 ms would come to -2
    // and leaves the longest at 0.
    const std::vector<Row> rows = {
        {"exactly 20 ms beyond the pause", {25}, {}, 20},
        {"21 ms beyond the pause", {26}, {21}, 21},
        {"polls on time", {5, 5, 5}, {}, 0},
        {"a poll that came early", {3}, {}, 0},
        {"the longest of several, a short one after it", {40, 26, 6}, {35, 21}, 35},
    };
    for (const Row &row : rows) {
        ManualClock clock;
        StartStallMeter meter;
        meter.begin(clock.monotonic());
        std::vector<qint64> logged;
        for (const qint64 gap : row.gapsMs) {
            clock.advance(std::chrono::milliseconds(gap));
            if (const std::optional<Clock::Duration> stall = meter.poll(clock.monotonic()))
                logged.push_back(stall->count());
        }
        EXPECT_EQ(logged, row.loggedMs) << row.why;
        EXPECT_EQ(meter.longest().count(), row.longestMs) << row.why;
    }
}

// The manual clock, plus time that a start call "spends" without the clock's sleepers running: a call that
// blocks the UI thread.
class BlockingCallClock final : public Clock
{
public:
    explicit BlockingCallClock(ManualClock &clock) : m_clock(clock) { }
    // Both time readings shift by the same blocked span, so wall time and monotonic time stay in
    // step.
    QDateTime now() const override { return m_clock.now().addMSecs(m_blocked.count()); }
    Duration monotonic() const override { return m_clock.monotonic() + m_blocked; }
    // Sleeps and timers go straight to the manual clock. They take relative durations, so the
    // blocked span does not change when they end.
    QCoro::Task<> sleep(Duration duration) override { return m_clock.sleep(duration); }
    std::unique_ptr<ClockTimer> singleShot(Duration delay, std::function<void()> callback) override
    {
        return m_clock.singleShot(delay, std::move(callback));
    }
    std::unique_ptr<ClockTimer> repeating(Duration interval, std::function<void()> callback) override
    {
        return m_clock.repeating(interval, std::move(callback));
    }
    // Time jumps at once and no sleep ends, because the manual clock itself does not move.
    void block(Duration span) { m_blocked += span; }

private:
    ManualClock &m_clock;
    Duration m_blocked{0};
};

// A coordinator stand-in whose engine goes live and writes audio at given moments after each start.
struct ScriptedStart
{
    enum class Outcome { records, refused, fails };

    BlockingCallClock *clock = nullptr;
    Outcome outcome = Outcome::records;
    // Counted from the start call; an empty value means the engine does not go live at all.
    std::optional<Clock::Duration> liveAfter = 40ms;
    Clock::Duration blockFor{0};
    // Extra time beyond the asked pause, poll by poll (a busy UI thread); 0 after the list.
    std::vector<Clock::Duration> lateBy;
    // The index into lateBy. It goes up with each pause and is not reset by a new start.
    std::size_t polls = 0;

    QString phase = u"idle"_s;
    std::optional<Clock::Duration> startedAt;
    std::vector<Clock::Duration> cancelledAfter;

    // The callbacks capture this object's address, so the script must stay in place for as long as
    // the subject is used.
    StartProbeSubject subject(Clock::Duration timeout, bool firstAudio)
    {
        StartProbeSubject subject;
        subject.startName = u"the call"_s;
        subject.start = [this] {
            // Taken before the blocking, so the live, error and cancel times include the span in
            // which the call itself held the thread.
            startedAt = clock->monotonic();
            clock->block(blockFor);
            phase = outcome == Outcome::refused ? u"idle"_s : u"recording"_s;
        };
        subject.cancel = [this] {
            cancelledAfter.push_back(clock->monotonic() - *startedAt);
            phase = u"idle"_s;
        };
        subject.phaseText = [this] { return phase; };
        subject.errorMessage = [this]() -> std::optional<QString> {
            // The failure happens as a side effect of asking: from 30 ms after the start this
            // turns the phase to the error, and the phase, live and starting answers given
            // afterwards follow it.
            if (outcome == Outcome::fails && phase == u"recording" && clock->monotonic() - *startedAt >= 30ms)
                phase = u"error(The microphone could not be opened.)"_s;
            if (phase.startsWith(u"error("))
                return u"The microphone could not be opened."_s;
            return std::nullopt;
        };
        subject.live = [this] {
            return phase == u"recording" && liveAfter && clock->monotonic() - *startedAt >= *liveAfter;
        };
        subject.recordingSeconds = [this] {
            if (phase != u"recording" || !liveAfter)
                return 0.0;
            // Zero at the live moment itself. With the engine live at 40 ms, the poll at 40 reads
            // 0 and the one at 45 reads 0.005, which is why first audio is logged one poll after
            // live.
            const Clock::Duration since = clock->monotonic() - *startedAt - *liveAfter;
            return since.count() > 0 ? double(since.count()) / 1000.0 : 0.0;
        };
        // False after a refusal or an error, the two cases whose expected reports hold no
        // never-live line.
        subject.starting = [this] { return phase == u"recording"; };
        subject.liveLine = u"engine live"_s;
        // Whole seconds by integer division: 12000 ms gives 12, and a fraction would be dropped.
        subject.neverLiveLine = u"engine NEVER went live within %1 s"_s.arg(timeout.count() / 1000);
        subject.reportsFirstAudio = firstAudio;
        subject.timeout = timeout;
        return subject;
    }

    StartProbeTiming timing(ManualClock &manual)
    {
        StartProbeTiming timing;
        timing.clock = clock;
        timing.rounds = 1;
        timing.pause = [this, &manual](Clock::Duration span) {
            // With lateBy at 20, 0 and 21 ms and a pause of 5 ms, the polls land at 25, 30 and 56
            // ms.
            const Clock::Duration late = polls < lateBy.size() ? lateBy[polls] : 0ms;
            ++polls;
            return manual.sleep(span + late);
        };
        return timing;
    }
};

// Runs the rounds in virtual time until they end; answers the report's lines.
QStringList runRounds(ManualClock &manual, ScriptedStart &script, Clock::Duration timeout, bool firstAudio = true)
{
    ProbeReport report(u"[test] "_s);
    bool done = false;
    auto run = [&]() -> QCoro::Task<> {
        co_await runStartProbeRounds(report, script.subject(timeout, firstAudio), script.timing(manual));
        done = true;
    };
    // The task is kept in a variable until the loop has ended, since the coroutine works on the
    // locals above by reference.
    QCoro::Task<> task = run();
    // The cap is 100 virtual seconds, so a probe that does not end fails the check below instead
    // of hanging the test. Steps of 1 ms let a sleep end at its exact time, where a larger step
    // could blur the expected moments.
    for (int step = 0; step < 100000 && !done; ++step)
        manual.advance(1ms);
    EXPECT_TRUE(done);
    return report.lines();
}

TEST(StartProbeRoundsTest, ARoundLogsTheStartLiveAndFirstAudioThenEndsOnceTheAudioRunsNineTenthsOfASecond)
{
    ManualClock manual;
    BlockingCallClock clock(manual);
    ScriptedStart script{.clock = &clock};
    const QStringList lines = runRounds(manual, script, 5000ms);
    EXPECT_EQ(lines, (QStringList{u"round 1: phase right after the call = recording at 0ms"_s,
                                  u"round 1: engine live at 40ms"_s, u"round 1: first audio written at 45ms"_s,
                                  u"round 1: longest main-thread stall during the start \u2248 0ms"_s,
                                  u"round 1: cancelled, phase = idle"_s}));
    ASSERT_EQ(script.cancelledAfter.size(), 1u);
    // 0.9 s of audio after going live at 40 ms, far from the 5 s time-out.
    EXPECT_EQ(script.cancelledAfter.front(), 940ms);
}

TEST(StartProbeRoundsTest, StallsOfTheUiThreadShowAsLinesAboveTwentyMsAndAllCountTowardsTheLongest)
{
    ManualClock manual;
    BlockingCallClock clock(manual);
    ScriptedStart script{.clock = &clock, .lateBy = {20ms, 0ms, 21ms}};
    const QStringList lines = runRounds(manual, script, 5000ms);
    // Polls at 25 (20 late), 30, and 56 ms (21 late): only the second stall gets a line.
    ASSERT_GE(lines.size(), 3);
    // The stall line comes straight after the phase line, ahead of the live line: the poll at 56
    // ms is the first one past the live moment at 40 ms, and it reports its gap before the state
    // it finds.
    EXPECT_EQ(lines.at(1), u"round 1:   main-thread stall of 21ms ended at 56ms"_s);
    EXPECT_TRUE(lines.contains(u"round 1: longest main-thread stall during the start \u2248 21ms"_s)) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.filter(u"main-thread stall of"_s).size(), 1);
}

TEST(StartProbeRoundsTest, HowARoundEndsWithoutAudio)
{
    struct Row {
        const char *why;
        ScriptedStart::Outcome outcome;
        std::optional<Clock::Duration> liveAfter;
        Clock::Duration blockFor;
        Clock::Duration timeout;
        QStringList lines;
        Clock::Duration cancelledAfter;
    };
    // In the last row the call returns at 5000 ms, when the time-out counted from before the call
    // has already run out. The engine would have been live at 40 ms, but no poll looks, so the
    // never-live line appears. The blocked call is not counted as a stall either: the longest
    // stays at 0 ms.
    const std::vector<Row> rows = {
        {"a meeting whose engine never comes up runs its whole 12 s and says so", ScriptedStart::Outcome::records,
         std::nullopt, 0ms, 12000ms,
         {u"round 1: phase right after the call = recording at 0ms"_s,
          u"round 1: longest main-thread stall during the start \u2248 0ms"_s,
          u"round 1: engine NEVER went live within 12 s"_s, u"round 1: cancelled, phase = idle"_s},
         12000ms},
        {"a refused start stays idle: the time-out, and no never-live line", ScriptedStart::Outcome::refused,
         std::nullopt, 0ms, 5000ms,
         {u"round 1: phase right after the call = idle at 0ms"_s,
          u"round 1: longest main-thread stall during the start \u2248 0ms"_s, u"round 1: cancelled, phase = idle"_s},
         5000ms},
        {"the error phase ends the round at once, with no never-live line", ScriptedStart::Outcome::fails,
         std::nullopt, 0ms, 5000ms,
         {u"round 1: phase right after the call = recording at 0ms"_s,
          u"round 1: FAILED \u2014 The microphone could not be opened."_s,
          u"round 1: longest main-thread stall during the start \u2248 0ms"_s, u"round 1: cancelled, phase = idle"_s},
         30ms},
        {"a start call that blocks for the whole time-out leaves nothing to poll", ScriptedStart::Outcome::records,
         40ms, 5000ms, 5000ms,
         {u"round 1: phase right after the call = recording at 5000ms"_s,
          u"round 1: longest main-thread stall during the start \u2248 0ms"_s,
          u"round 1: engine NEVER went live within 5 s"_s, u"round 1: cancelled, phase = idle"_s},
         5000ms},
    };
    for (const Row &row : rows) {
        ManualClock manual;
        BlockingCallClock clock(manual);
        // Designated initialisers must follow the order in which ScriptedStart declares its
        // fields, so reordering those fields breaks this line.
        ScriptedStart script{.clock = &clock, .outcome = row.outcome, .liveAfter = row.liveAfter, .blockFor = row.blockFor};
        EXPECT_EQ(runRounds(manual, script, row.timeout), row.lines) << row.why;
        ASSERT_EQ(script.cancelledAfter.size(), 1u) << row.why;
        EXPECT_EQ(script.cancelledAfter.front(), row.cancelledAfter) << row.why;
    }
}

TEST(StartProbeRoundsTest, WithoutAFirstAudioLineTheRoundEndsOnceTheLiveRecorderHoldsNineTenthsOfASecond)
{
    ManualClock manual;
    BlockingCallClock clock(manual);
    ScriptedStart script{.clock = &clock, .liveAfter = 100ms};
    const QStringList lines = runRounds(manual, script, 5000ms, false);
    EXPECT_EQ(lines.filter(u"first audio"_s).size(), 0);
    EXPECT_EQ(lines.at(1), u"round 1: engine live at 100ms"_s);
    ASSERT_EQ(script.cancelledAfter.size(), 1u);
    // Live at 100 ms plus 900 ms of recording; the time before going live does not count.
    EXPECT_EQ(script.cancelledAfter.front(), 1000ms);
}

TEST(StartProbeRoundsTest, ThreeRoundsEachCancelledAndFollowedByTheirPause)
{
    ManualClock manual;
    BlockingCallClock clock(manual);
    ScriptedStart script{.clock = &clock};
    StartProbeTiming timing = script.timing(manual);
    // Set on the copy before the run starts; the script itself asks for a single round.
    timing.rounds = 3;
    ProbeReport report(u"[test] "_s);
    bool done = false;
    const Clock::Duration begun = manual.monotonic();
    auto run = [&]() -> QCoro::Task<> {
        co_await runStartProbeRounds(report, script.subject(5000ms, true), timing);
        done = true;
    };
    QCoro::Task<> task = run();
    for (int step = 0; step < 100000 && !done; ++step)
        manual.advance(1ms);
    ASSERT_TRUE(done);
    for (int round = 1; round <= 3; ++round)
        EXPECT_TRUE(report.lines().contains(u"round %1: cancelled, phase = idle"_s.arg(round))) << round;
    EXPECT_EQ(script.cancelledAfter.size(), 3u);
    // Three rounds of 0.94 s, each followed by 4 s.
    EXPECT_EQ(manual.monotonic() - begun, 3 * (940ms + 4000ms));
}

TEST(StartProbeRoundsTest, ACaptureKindIsExactlyMemoOrMeetingRightAfterTheSwitch)
{
    const QString sw = u"--probe-capture-start"_s;
    // The match is case-sensitive and on the whole word, and only the argument directly behind the
    // switch counts: a memo that follows another option is not found.
    const std::vector<std::pair<QStringList, std::optional<QString>>> rows = {
        {{u"app"_s, sw, u"memo"_s}, u"memo"_s},
        {{u"app"_s, sw, u"meeting"_s}, u"meeting"_s},
        {{u"app"_s, sw}, std::nullopt},
        {{u"app"_s, sw, u"Memo"_s}, std::nullopt},
        {{u"app"_s, sw, u"memos"_s}, std::nullopt},
        {{u"app"_s, sw, u"--open-actions"_s, u"memo"_s}, std::nullopt},
    };
    for (const auto &[arguments, kind] : rows)
        EXPECT_EQ(CaptureStartProbe::requestedKind(arguments), kind) << arguments.join(u' ').toStdString();
}

// A microphone the sound server refuses: every start fails as the coordinator's denied microphone.
class RefusedMicrophone final : public DictationRecorder
{
public:
    QCoro::Task<> startRecording() override
    {
        ++starts;
        throw std::runtime_error("refused");
        // Not reached, but a co_return makes this function a coroutine, so the exception is held
        // in the task and surfaces where it is awaited instead of leaving the call itself.
        co_return;
    }
    QCoro::Task<QString> stopRecording() override { co_return QString(); }
    void cancelRecording() override { ++cancels; }
    double recordingDuration() const override { return 0; }
    QString currentFile() const override { return {}; }
    // Says yes to whatever exception it is given, which is what leads the coordinator to its
    // micDenied message.
    bool isPermissionDenied(std::exception_ptr) const override { return true; }
    int starts = 0;
    int cancels = 0;
};

struct DictationProbeRun
{
    ManualClock clock;
    RefusedMicrophone microphone;
    // Declared after the clock and the microphone it receives pointers to, so it is destroyed
    // before them.
    DictationCoordinator coordinator;
    bool signedIn = true;

    QStringList run()
    {
        DictationCoordinator::Services services;
        services.recorder = &microphone;
        services.isAuthenticated = [this] { return signedIn; };
        services.clock = &clock;
        coordinator.configure(std::move(services));
        DictationStartProbeSetup setup;
        setup.coordinator = &coordinator;
        // The coordinator's service reads the same flag, so the probe and the coordinator agree on
        // whether someone is signed in.
        setup.isAuthenticated = [this] { return signedIn; };
        setup.recorderIsRecording = [] { return false; };
        setup.recordingSeconds = [] { return 0.0; };
        setup.microphonePermission = []() -> QCoro::Task<int> { co_return 2; };
        // The number of rounds is left at its default, and the denied-microphone test relies on
        // that being three.
        StartProbeTiming timing;
        timing.clock = &clock;
        timing.pause = [this](Clock::Duration span) { return clock.sleep(span); };
        ProbeReport report(u"[test] "_s);
        bool done = false;
        auto probe = [&]() -> QCoro::Task<> {
            co_await runDictationStartProbe(report, setup, timing);
            done = true;
        };
        QCoro::Task<> task = probe();
        for (int step = 0; step < 100000 && !done; ++step) {
            clock.advance(1ms);
            // Advancing the clock ends sleeps; this delivers what is queued in Qt's event loop,
            // which the clock alone would not do.
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(done);
        return report.lines();
    }
};

TEST(StartProbeRoundsTest, SignedOutTheDictationProbeReportsOneLineAndPressesNothing)
{
    DictationProbeRun run;
    run.signedIn = false;
    // The sign-in check comes before the permission question, so not even the permission line is
    // reported.
    EXPECT_EQ(run.run(), QStringList{u"NOT SIGNED IN \u2014 begin() would refuse; nothing measured"_s});
    EXPECT_EQ(run.microphone.starts, 0);
}

TEST(StartProbeRoundsTest, ADeniedMicrophoneIsItsNumberAndTheCoordinatorsErrorInEveryRound)
{
    DictationProbeRun run;
    const QStringList lines = run.run();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), u"mic permission: 2 (3 = authorized)"_s);
    const QString denied = DictationCoordinator::messageFor(DictationCoordinator::Failure::micDenied);
    for (int round = 1; round <= 3; ++round) {
        // Keeps the rounds apart, so that an error line in round 1 cannot stand in for a missing
        // one in round 2.
        const QStringList mine = lines.filter(u"round %1: "_s.arg(round));
        EXPECT_TRUE(mine.contains(u"round %1: FAILED \u2014 "_s.arg(round) + denied)) << mine.join(u'\n').toStdString();
        EXPECT_TRUE(mine.filter(u"NEVER"_s).isEmpty()) << "an error phase is no missing microphone";
        // The round is closed by a cancel even after an error. The phase text behind it is left
        // open here.
        EXPECT_TRUE(mine.last().startsWith(u"round %1: cancelled, phase = "_s.arg(round))) << mine.last().toStdString();
    }
    EXPECT_EQ(run.microphone.starts, 3) << "the rounds still run";
}

} // namespace
} // namespace quorvel
