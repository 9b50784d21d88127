#include "meetings/MeetingRecordingLimit.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace quorvel::test {
namespace {

using Step = MeetingRecordingLimit::Step;

// Runs one watch over (elapsed, limit) ticks and answers the step of each.
std::vector<Step> watch(const std::vector<std::pair<double, double>> &ticks)
{
    MeetingRecordingLimit limit;
    std::vector<Step> steps;
    for (const auto &[elapsed, seconds] : ticks)
        steps.push_back(limit.observe(elapsed, seconds));
    return steps;
}

TEST(MeetingRecordingLimitTest, WarnsOnceTwoMinutesBeforeAndStopsAtTheLimit)
{
    const double four = 14400;
    EXPECT_EQ(watch({{14279, four}, {14280, four}, {14281, four}, {14399, four}, {14400, four}}),
              (std::vector<Step>{Step::none, Step::warn, Step::none, Step::none, Step::stop}));
    // A tick that skips the whole window still stops.
    EXPECT_EQ(watch({{100, four}, {14401, four}}), (std::vector<Step>{Step::none, Step::stop}));
}

TEST(MeetingRecordingLimitTest, NoLimitNeverWarnsOrStopsAndARaisedLimitWarnsAgain)
{
    for (const double off : {0.0, -1.0})
        EXPECT_EQ(watch({{1e9, off}, {1e12, off}}), (std::vector<Step>{Step::none, Step::none})) << off;

    // Warned at 3600, raised to 7200 inside the window, later inside the new window: a second warning.
    EXPECT_EQ(watch({{3500, 3600}, {3501, 7200}, {7100, 7200}, {7101, 7200}}),
              (std::vector<Step>{Step::warn, Step::none, Step::warn, Step::none}));
    // Switched off and on again inside the window warns again too.
    EXPECT_EQ(watch({{3500, 3600}, {3501, 0}, {3502, 3600}}), (std::vector<Step>{Step::warn, Step::none, Step::warn}));
}

TEST(MeetingRecordingLimitTest, Texts)
{
    EXPECT_EQ(MeetingRecordingLimit::warningIdentifier, QStringLiteral("notetaker.recording-limit"));
    EXPECT_EQ(MeetingRecordingLimit::warningTitle, QStringLiteral("Meeting recording stops in 2 minutes"));
    const struct
    {
        double limit;
        const char16_t *body;
        const char16_t *note;
    } cases[] = {
        {14400, u"It reaches the 4 hours limit set in Settings → Notetaker. It will be saved automatically.",
         u"Stopped at the 4-hour limit — saved"},
        {5400, u"It reaches the 1 hour limit set in Settings → Notetaker. It will be saved automatically.",
         u"Stopped at the 1-hour limit — saved"},
        {1800, u"It reaches the 0 hours limit set in Settings → Notetaker. It will be saved automatically.",
         u"Stopped at the 0-hour limit — saved"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(MeetingRecordingLimit::warningBody(c.limit), QString::fromUtf16(c.body)) << c.limit;
        EXPECT_EQ(MeetingRecordingLimit::stopNote(c.limit), QString::fromUtf16(c.note)) << c.limit;
    }
}

} // namespace
} // namespace quorvel::test
