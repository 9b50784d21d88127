/*
 * Drives the prompt policy with explicit times, so no test waits or reads a clock. Each evaluation
 * takes the set of active app keys, the current blockers and the time, and answers with the
 * effects to carry out. User actions such as dismissing or recording are reported in between and
 * change what later evaluations answer. The expected times rest on four spans: 8 s of dwell, 30 s
 * of grace, 45 s of silence for a call's end, and 300 s of cooldown.
 */
#include "meetings/CallDetectionPolicy.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace quorvel::test {
namespace {

using Effect = CallDetectionPolicy::Effect;
using Effects = std::vector<Effect>;
using Blockers = CallDetectionPolicy::Blockers;

const QString zoom = QStringLiteral("us.zoom.xos");
const QString teams = QStringLiteral("com.microsoft.teams2");
const QString facetime = QStringLiteral("com.apple.FaceTime");

// The last member is the signed-in one, so a Blockers with all members false means signed out.
constexpr Blockers signedIn{false, false, false, true};

// A policy driven by seconds since a fixed start.
struct Script
{
    CallDetectionPolicy policy;
    QDateTime start = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);

    // Goes through milliseconds so that fractions of a second survive; anything finer is cut off.
    QDateTime at(double seconds) const { return start.addMSecs(qint64(seconds * 1000)); }
    Effects poll(double seconds, const std::set<QString> &active, Blockers blockers = signedIn)
    {
        return policy.evaluate(active, blockers, at(seconds));
    }
    // Polls every 3 s over [from, to] and answers every effect with the second it came at.
    std::vector<std::pair<double, Effect>> pollEvery3s(double from, double to, const std::set<QString> &active,
                                                       Blockers blockers = signedIn)
    {
        std::vector<std::pair<double, Effect>> seen;
        // Both ends are polled when the span is a multiple of 3. Otherwise the last poll falls
        // short of it: 403 to 440 ends at 439.
        for (double s = from; s <= to; s += 3) {
            for (const auto &effect : poll(s, active, blockers))
                seen.emplace_back(s, effect);
        }
        return seen;
    }
};

using Timeline = std::vector<std::pair<double, Effect>>;

TEST(CallDetectionPolicyTest, PromptsAfterTheDwellAndForgetsACandidateThatFallsSilent)
{
    Script script;
    // First heard at 0, the call has lasted 6 s at the third poll and 9 s at the fourth, the first
    // one past the dwell. The poll at 12 adds nothing because the prompt is already up.
    EXPECT_EQ(script.pollEvery3s(0, 12, {zoom}), (Timeline{{9, Effect::showPrompt(zoom)}}));

    // Exactly the dwell is enough.
    Script exact;
    EXPECT_TRUE(exact.poll(0, {zoom}).empty());
    EXPECT_EQ(exact.poll(8, {zoom}), Effects{Effect::showPrompt(zoom)});

    // Silent before the dwell: forgotten, and the next call starts a new dwell.
    Script early;
    early.poll(0, {zoom});
    early.poll(3, {zoom});
    EXPECT_TRUE(early.poll(6, {}).empty());
    // The new dwell starts at 9 and is met at 17, so the poll at 18 prompts. Counting on from 0
    // would prompt at 9.
    EXPECT_EQ(early.pollEvery3s(9, 21, {zoom}), (Timeline{{18, Effect::showPrompt(zoom)}}));
}

TEST(CallDetectionPolicyTest, OnePromptAtATimeLowerKeyFirst)
{
    Script script;
    EXPECT_EQ(script.pollEvery3s(0, 9, {facetime, teams}), (Timeline{{9, Effect::showPrompt(facetime)}}));
    EXPECT_TRUE(script.poll(12, {facetime, teams}).empty());
    script.policy.dismissed(facetime, script.at(13));
    // Both apps met the dwell at 9, so once the first prompt is dismissed the second needs no
    // further wait.
    EXPECT_EQ(script.poll(15, {facetime, teams}), Effects{Effect::showPrompt(teams)});
}

TEST(CallDetectionPolicyTest, SilentPromptStaysForTheGraceThenHides)
{
    Script script;
    script.pollEvery3s(0, 9, {zoom});
    EXPECT_TRUE(script.poll(12, {}).empty()); // first silent evaluation
    EXPECT_TRUE(script.pollEvery3s(15, 39, {}).empty());
    // The grace counts from the first silent poll: 39 is 27 s after 12, and 42 is exactly 30 s.
    EXPECT_EQ(script.poll(42, {}), Effects{Effect::hidePrompt()});
    EXPECT_TRUE(script.poll(45, {}).empty());

    // Input coming back within the grace keeps the prompt, and restarts the grace.
    Script back;
    back.pollEvery3s(0, 9, {zoom});
    back.poll(12, {});
    EXPECT_TRUE(back.poll(30, {zoom}).empty());
    // Silence counts from here, so 62 is 29 s and 63 is 30 s. Counted from 12, the prompt would be
    // gone by 62.
    back.poll(33, {});
    EXPECT_TRUE(back.poll(62, {}).empty());
    EXPECT_EQ(back.poll(63, {}), Effects{Effect::hidePrompt()});
}

TEST(CallDetectionPolicyTest, CalendarCardTakesOverAndThePromptReturnsAfterIt)
{
    Blockers card = signedIn;
    card.calendarCardVisible = true;
    Script script;
    script.pollEvery3s(0, 9, {zoom});
    EXPECT_EQ(script.poll(12, {zoom}, card), Effects{Effect::hidePrompt()});
    EXPECT_TRUE(script.pollEvery3s(15, 30, {zoom}, card).empty());
    // The call kept running behind the card, so its dwell is long met and the prompt returns at
    // the first free poll.
    EXPECT_EQ(script.poll(33, {zoom}), Effects{Effect::showPrompt(zoom)});

    // No prompt at all while the card shows.
    Script never;
    EXPECT_TRUE(never.pollEvery3s(0, 30, {teams}, card).empty());
    // The dwell also runs while the card blocks the prompt. Had it started only now, the prompt
    // would come at 41.
    EXPECT_EQ(never.poll(33, {teams}), Effects{Effect::showPrompt(teams)});
}

TEST(CallDetectionPolicyTest, DictationDelaysButNeverHides)
{
    Blockers dictating = signedIn;
    dictating.dictationActive = true;
    Script script;
    EXPECT_TRUE(script.pollEvery3s(0, 12, {zoom}, dictating).empty());
    // The dwell was met at 9, during the dictation, so the prompt follows at the first poll
    // without it.
    EXPECT_EQ(script.poll(15, {zoom}), Effects{Effect::showPrompt(zoom)});
    EXPECT_TRUE(script.poll(18, {zoom}, dictating).empty());
    script.policy.dismissed(zoom, script.at(19)); // the prompt was still up to answer
}

TEST(CallDetectionPolicyTest, DismissalCooldownOutlivesTheEpisodeAndSignOut)
{
    Script script;
    script.pollEvery3s(0, 9, {zoom});
    script.policy.dismissed(zoom, script.at(10)); // quiet until 310
    script.pollEvery3s(12, 60, {});               // the old episode goes
    EXPECT_TRUE(script.poll(100, {zoom}, {false, false, false, false}).empty());
    // The call is first heard at 200. It stays quiet even after 310, because what counts is when
    // it began and not when the cooldown ran out.
    EXPECT_TRUE(script.pollEvery3s(200, 400, {zoom}).empty()); // began inside the cooldown
    script.pollEvery3s(403, 440, {});
    // A call that begins after the cooldown goes through the usual dwell: 508 is enough, and 509
    // is the first poll after it.
    EXPECT_EQ(script.pollEvery3s(500, 509, {zoom}), (Timeline{{509, Effect::showPrompt(zoom)}}));

    // Reset forgets the cooldown.
    Script reset;
    reset.policy.dismissed(zoom, reset.at(0));
    reset.policy.reset();
    EXPECT_EQ(reset.pollEvery3s(3, 12, {zoom}), (Timeline{{12, Effect::showPrompt(zoom)}}));
}

TEST(CallDetectionPolicyTest, TheCooldownEndsAtExactlyThreeHundredSeconds)
{
    struct Case
    {
        double callBegins;
        Effects afterTheDwell;
    };
    // At 299 the call begins one second too early and stays quiet, although its dwell ends at 307.
    // At 300 the cooldown is over and the prompt comes at 308.
    const std::vector<Case> cases{
        {299, {}},
        {300, {Effect::showPrompt(zoom)}},
    };
    for (const Case &c : cases) {
        Script script;
        script.policy.dismissed(zoom, script.at(0));
        EXPECT_TRUE(script.poll(c.callBegins, {zoom}).empty());
        EXPECT_EQ(script.poll(c.callBegins + 8, {zoom}), c.afterTheDwell) << c.callBegins;
    }
}

TEST(CallDetectionPolicyTest, CallStartedWhileCapturingIsNeverPrompted)
{
    Blockers busy = signedIn;
    busy.captureBusy = true;
    Script script;
    // One busy poll at the start of the call is enough to rule it out for good, whereas a calendar
    // card or dictation only delays the prompt.
    EXPECT_TRUE(script.poll(0, {zoom}, busy).empty());
    EXPECT_TRUE(script.pollEvery3s(3, 120, {zoom}).empty()); // the recording ended at 3
}

TEST(CallDetectionPolicyTest, CallEndAsksOnceAfterFortyFiveSecondsOfSilence)
{
    Script script;
    script.pollEvery3s(0, 9, {zoom});
    // Recording also takes the prompt down without a hidePrompt effect, so the silent polls that
    // follow answer nothing until the call counts as ended.
    script.policy.recorded(zoom, script.at(10));
    EXPECT_EQ(script.policy.endTrackingAppKey(), zoom);
    EXPECT_TRUE(script.poll(12, {}).empty()); // first silent evaluation
    EXPECT_TRUE(script.poll(56, {}).empty()); // 44 s
    EXPECT_EQ(script.poll(57, {}), Effects{Effect::showCallEndedPrompt()});
    EXPECT_TRUE(script.poll(60, {}).empty());
    // Input comes back after the question was asked; the long silence that follows must not ask
    // again.
    script.poll(63, {zoom});
    EXPECT_TRUE(script.pollEvery3s(66, 200, {}).empty());

    // Recording from no episode, and input coming back, restart the silence.
    Script fresh;
    fresh.policy.recorded(teams, fresh.at(0));
    fresh.poll(3, {});
    fresh.poll(30, {teams});
    fresh.poll(33, {});
    // 77 is 44 s after the silence that began at 33. The silence that began at 3 no longer counts.
    EXPECT_TRUE(fresh.poll(77, {}).empty());
    EXPECT_EQ(fresh.poll(78, {}), Effects{Effect::showCallEndedPrompt()});

    Script cleared;
    cleared.policy.recorded(zoom, cleared.at(0));
    cleared.policy.clearEndTracking();
    EXPECT_FALSE(cleared.policy.endTrackingAppKey());
    EXPECT_TRUE(cleared.pollEvery3s(3, 120, {}).empty());
}

TEST(CallDetectionPolicyTest, SigningOutHidesThePromptOnceAndEndsTracking)
{
    const Blockers signedOut{};
    Script script;
    script.pollEvery3s(0, 9, {zoom});
    // Tracks a different app from the one prompted, so the prompt for Zoom is still up when the
    // sign-out comes.
    script.policy.recorded(teams, script.at(10));
    EXPECT_EQ(script.poll(12, {zoom}, signedOut), Effects{Effect::hidePrompt()});
    EXPECT_TRUE(script.poll(15, {zoom}, signedOut).empty());
    EXPECT_FALSE(script.policy.endTrackingAppKey());
    // Signed in again, the call is new.
    EXPECT_EQ(script.pollEvery3s(18, 27, {zoom}), (Timeline{{27, Effect::showPrompt(zoom)}}));
}

} // namespace
} // namespace quorvel::test
