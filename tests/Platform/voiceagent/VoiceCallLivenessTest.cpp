/*
 * Checks which verdict VoiceCallLiveness gives on a call, with times passed in as plain durations,
 * so no test waits or needs an event loop. Each table row replays a short history on a call opened
 * at 0 s and asks check() for one verdict; a separate test follows shouldPing() through a ping and
 * its pong.
 */
#include "voiceagent/VoiceCallLiveness.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

using Verdict = VoiceCallLiveness::Verdict;

struct LivenessCase
{
    // Becomes the test's suffix, so it must be unique and hold only characters GoogleTest accepts
    // in a name.
    const char *name;
    // Applied to a call opened at 0 s, then checked at `at`.
    void (*history)(VoiceCallLiveness &);
    std::chrono::milliseconds at;
    // False excuses a quiet agent (alive at 120 s) but not a missing pong, which is still overdue
    // at 15 s.
    bool heldToSilence;
    qint64 unsentBytes;
    Verdict expected;
};

class VoiceCallLivenessTest : public testing::TestWithParam<LivenessCase>
{
};

TEST_P(VoiceCallLivenessTest, Verdict)
{
    VoiceCallLiveness liveness(0ms);
    GetParam().history(liveness);
    EXPECT_EQ(liveness.check(GetParam().at, GetParam().heldToSilence, GetParam().unsentBytes), GetParam().expected);
}

void nothing(VoiceCallLiveness &) {}
// Pinged at 5 s, the call is alive at 14 s and overdue at 15 s: the pong has 10 s.
void pingAtFive(VoiceCallLiveness &liveness) { liveness.pingSent(5s); }
void pingAnswered(VoiceCallLiveness &liveness)
{
    liveness.pingSent(5s);
    liveness.pongReceived();
}
// A second ping while one is outstanding keeps the deadline on the first.
void pingsUnanswered(VoiceCallLiveness &liveness)
{
    liveness.pingSent(5s);
    // Were the deadline counted from this ping, it would fall at 20 s and the check at 15 s would
    // say alive.
    liveness.pingSent(10s);
}
// Moves the end of the allowed silence from 30 s to 50 s.
void frameAtTwenty(VoiceCallLiveness &liveness) { liveness.frameReceived(20s); }

// Time limits count as reached on the exact moment (29'999 ms is alive, 30 s is silent), while the
// backlog may equal unsentBound and fails one byte above it.
INSTANTIATE_TEST_SUITE_P(
    Cases, VoiceCallLivenessTest,
    testing::Values(
        LivenessCase{"FreshCall", nothing, 1s, true, 0, Verdict::alive},
        LivenessCase{"SilentJustUnderTheDeadline", nothing, 29'999ms, true, 0, Verdict::alive},
        LivenessCase{"SilentAtTheDeadline", nothing, 30s, true, 0, Verdict::agentSilent},
        LivenessCase{"SilentButThinking", nothing, 120s, false, 0, Verdict::alive},
        LivenessCase{"AFrameRestartsTheSilence", frameAtTwenty, 49s, true, 0, Verdict::alive},
        LivenessCase{"SilentSinceTheLastFrame", frameAtTwenty, 50s, true, 0, Verdict::agentSilent},
        LivenessCase{"PingJustSent", pingAtFive, 14s, false, 0, Verdict::alive},
        LivenessCase{"PongOverdue", pingAtFive, 15s, false, 0, Verdict::pongOverdue},
        LivenessCase{"PongCame", pingAnswered, 60s, false, 0, Verdict::alive},
        LivenessCase{"DeadlineFromTheFirstUnansweredPing", pingsUnanswered, 15s, false, 0, Verdict::pongOverdue},
        LivenessCase{"BacklogAtTheBound", nothing, 1s, true, VoiceCallLiveness::unsentBound, Verdict::alive},
        LivenessCase{"BacklogOverTheBound", nothing, 1s, true, VoiceCallLiveness::unsentBound + 1, Verdict::sendBacklog}),
    [](const testing::TestParamInfo<LivenessCase> &info) { return std::string(info.param.name); });

TEST(VoiceCallLivenessPingTest, OnePingAtATime)
{
    VoiceCallLiveness liveness(0ms);
    EXPECT_TRUE(liveness.shouldPing());
    liveness.pingSent(5s);
    EXPECT_FALSE(liveness.shouldPing());
    liveness.pongReceived();
    EXPECT_TRUE(liveness.shouldPing());
}

} // namespace
} // namespace quorvel::test
