/*
 * Pins the limits by which the meeting probes judge a recording, and the exact text of the lines
 * that report them. The judgements are plain functions of figures, so no recorder, clock or file
 * is needed. For the reconnect and keep-alive runs, a passing set of figures is copied and changed
 * in one field per row, so a failing row points at a single rule. The report lines are checked
 * against the same figures, which keeps the printed verdict in step with the judgement.
 */
#include "MeetingProbeVerdicts.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::MeetingProbeVerdicts;

// Both judgements are asked about every pair, so a row also shows that a recording good for one
// rule does not slip through the other: 17.9 s of file for 18 s of wall time keeps pace, but fails
// as a pause run.
TEST(MeetingProbeVerdictsTest, RateAndPauseBoundsAreInclusive)
{
    struct Case
    {
        double file, wall;
        bool rate, pause;
    };
    // At 20 s of wall time the file may be 0.4 s off either way, which is 2 %. An empty recording
    // over no time fails too, so a run that measured nothing cannot pass.
    const Case cases[] = {
        {20.0, 20.0, true, false},   {20.4, 20.0, true, false},  {19.6, 20.0, true, false},
        {20.41, 20.0, false, false}, {19.59, 20.0, false, false}, {0.0, 0.0, false, false},
        // The pause run: the file is the wall time less 6 s, within 0.5 s either way.
        {12.0, 18.0, false, true},   {12.5, 18.0, false, true},  {11.5, 18.0, false, true},
        {12.51, 18.0, false, false}, {17.9, 18.0, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "file " << c.file << " wall " << c.wall);
        EXPECT_EQ(rateHolds(c.file, c.wall), c.rate);
        EXPECT_EQ(pauseHolds(c.file, c.wall), c.pause);
    }
}

TEST(MeetingProbeVerdictsTest, AReconnectPassesOnlyWithOneSeenRebuildEnoughGrowthAndASpliceInBounds)
{
    // Passes with room on every limit: the file is 16.0 - 15.5 = 0.5 s short, it grew 7.5 s, and
    // the single rebuild was seen to end.
    const ReconnectRun good{.wallSeconds = 16.0, .fileSeconds = 15.5, .grewSeconds = 7.5, .graphUpAfter = 0.2, .rebuilds = 1};
    struct Case
    {
        const char *what;
        ReconnectRun run;
        bool pass;
    };
    // Works on a copy, so the rows cannot affect each other. The optional graphUpAfter is cleared
    // the same way as a number is changed.
    const auto with = [&good](auto change) {
        ReconnectRun run = good;
        change(run);
        return run;
    };
    // With 16 s of wall time the file length may lie from 14.0 to 16.3 s, both included: up to 2 s
    // may be lost at the splice, but only 0.3 s may be gained.
    const Case cases[] = {
        {"a good run", good, true},
        {"growth of exactly 6 s", with([](ReconnectRun &r) { r.grewSeconds = 6.0; }), true},
        {"growth short of 6 s", with([](ReconnectRun &r) { r.grewSeconds = 5.99; }), false},
        {"file exactly 0.3 s long", with([](ReconnectRun &r) { r.fileSeconds = 16.3; }), true},
        {"file more than 0.3 s long", with([](ReconnectRun &r) { r.fileSeconds = 16.31; }), false},
        {"splice of exactly 2 s", with([](ReconnectRun &r) { r.fileSeconds = 14.0; }), true},
        {"splice over 2 s", with([](ReconnectRun &r) { r.fileSeconds = 13.99; }), false},
        {"a rebuild never seen to end", with([](ReconnectRun &r) { r.graphUpAfter.reset(); }), false},
        {"two rebuilds", with([](ReconnectRun &r) { r.rebuilds = 2; }), false},
        {"no rebuild", with([](ReconnectRun &r) { r.rebuilds = 0; }), false},
        {"a failed rebuild first does not count", with([](ReconnectRun &r) { r.reconnectSeen = true; }), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(reconnectHolds(c.run), c.pass);
        // The printed verdict must agree with reconnectHolds in every row, since a reader of the
        // report sees only the line.
        EXPECT_TRUE(reconnectLine(c.run).endsWith(c.pass ? QStringLiteral(" \u2192 PASS") : QStringLiteral(" \u2192 FAIL")));
    }
}

TEST(MeetingProbeVerdictsTest, AKeepAliveRestartPassesForOneRestartNoRebuildAndAtMostTwoSecondsLost)
{
    // Loses 5.2 - 5.0 = 0.2 s of audio. Exactly one restart and no rebuild are required, so
    // recovery by rebuilding the graph counts as a failure.
    const KeepAliveRun good{.stopped = true, .answeredAfter = 1.1, .restarts = 1, .rebuilds = 0, .running = true,
                            .grewSeconds = 5.0, .elapsedSeconds = 5.2};
    const auto with = [&good](auto change) {
        KeepAliveRun run = good;
        change(run);
        return run;
    };
    struct Case
    {
        const char *what;
        KeepAliveRun run;
        bool pass;
    };
    const Case cases[] = {
        {"a good run", good, true},
        {"exactly 2 s lost", with([](KeepAliveRun &r) { r.grewSeconds = 3.2; }), true},
        {"more than 2 s lost", with([](KeepAliveRun &r) { r.grewSeconds = 3.19; }), false},
        {"rebuilt instead", with([](KeepAliveRun &r) { r.rebuilds = 1; }), false},
        {"restarted twice", with([](KeepAliveRun &r) { r.restarts = 2; }), false},
        {"never answered", with([](KeepAliveRun &r) { r.restarts = 0; }), false},
        {"not running at the end", with([](KeepAliveRun &r) { r.running = false; }), false},
        {"never stopped", with([](KeepAliveRun &r) { r.stopped = false; }), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(keepAliveHolds(c.run), c.pass);
    }
    EXPECT_EQ(keepAliveLine(good), QStringLiteral("keep-alive stopped yes, answered after 1.10s: restarts 1, rebuilds 0, "
                                                  "keep-alive running yes; audio grew 5.00s of 5.20s \u2192 PASS"));
}

TEST(MeetingProbeVerdictsTest, RunLinesShowTheirFiguresAndVerdicts)
{
    // The error is signed and relative to the wall time: 20.1 s against 20.0 s is +0.50 %.
    EXPECT_EQ(rateLine(QStringLiteral("mismatch"), 44100, 20.0, 20.1),
              QStringLiteral("mismatch: file 44100 Hz, wall 20.00s, file 20.10s, error +0.50% \u2192 PASS"));
    // The expected length is the wall time less the pause, 18.2 - 6 = 12.2 s; the file is 0.2 s
    // short of it, within the half second allowed.
    EXPECT_EQ(pauseLine(18.2, 12.0),
              QStringLiteral("pause: wall 18.20s incl. 6 s paused, file 12.00s, expected 12.20s \u2192 PASS"));
    // Splice, growth and rebuild count are all within bounds here, so the missing graphUpAfter
    // alone brings the FAIL. It prints as "never", and reconnectSeen only adds the remark about
    // the failed rebuild.
    const ReconnectRun late{.wallSeconds = 16.0, .fileSeconds = 15.0, .grewSeconds = 7.0, .graphUpAfter = std::nullopt,
                            .rebuilds = 1, .reconnectSeen = true};
    EXPECT_EQ(reconnectLine(late), QStringLiteral("reconnect: wall 16.00s, file 15.00s (splice 1.00s), grew 7.00s after the "
                                                  "rebuild, graph up in never, rebuilds 1, a rebuild FAILED first \u2192 FAIL"));
}
