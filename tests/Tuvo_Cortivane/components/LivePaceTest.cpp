// The pace live values reach their displays at: each change at once with the GPU drawing; drawn in software, the
// first change after a quiet beat at once and the rest together on one beat, which stops once a beat found nothing
// to send.
#include "ManualClock.h"

#include "LivePace.h"

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

class LivePaceTest : public ::testing::Test
{
protected:
    LivePaceTest() { LivePace::setBeatClock(clock); }
    ~LivePaceTest() override
    {
        LivePace::setPaced(false);
        LivePace::setBeatClock(Clock::system());
    }

    ManualClock clock;
};

TEST_F(LivePaceTest, ValuesComeAtOnceUnpacedAndOnOneSharedBeatDrawnInSoftware)
{
    for (const bool paced : {false, true}) {
        SCOPED_TRACE(paced ? "paced" : "unpaced");
        LivePace::setPaced(paced);
        // A level and a running time changing every 50 ms for two seconds, each send when it came.
        QList<Clock::Duration> levelSends;
        QList<Clock::Duration> timeSends;
        PacedSignal level([&] { levelSends << clock.monotonic(); });
        PacedSignal time([&] { timeSends << clock.monotonic(); });
        for (int tick = 0; tick < 40; ++tick) {
            level.changed();
            time.changed();
            clock.advance(50ms);
        }
        if (!paced) {
            EXPECT_EQ(levelSends.size(), 40);
            EXPECT_EQ(timeSends.size(), 40);
            EXPECT_FALSE(clock.nextDueIn()) << "nothing waits for a beat";
            continue;
        }
        // The first at once, then one a beat, both values on the same beat.
        EXPECT_EQ(levelSends.size(), 1 + 2000ms / LivePace::softwareBeat);
        EXPECT_EQ(levelSends.mid(1), timeSends) << "the values of the app go out together";
        for (qsizetype i = 1; i < levelSends.size(); ++i)
            EXPECT_EQ(levelSends.at(i) - levelSends.at(i - 1), std::chrono::duration_cast<Clock::Duration>(LivePace::softwareBeat));
        // The last change reaches its display on the next beat; a beat with nothing to send ends the beat.
        clock.advance(LivePace::softwareBeat);
        clock.advance(LivePace::softwareBeat);
        EXPECT_EQ(levelSends.size(), 1 + 2000ms / LivePace::softwareBeat);
        EXPECT_FALSE(clock.nextDueIn()) << "a quiet beat stopped the beat";
        // After the quiet beat, a change goes out at once again.
        level.changed();
        EXPECT_EQ(levelSends.size(), 2 + 2000ms / LivePace::softwareBeat);
        EXPECT_EQ(levelSends.last(), clock.monotonic());
        clock.advance(LivePace::softwareBeat);
        clock.advance(LivePace::softwareBeat);
    }
}

TEST_F(LivePaceTest, ASignalGoneBeforeItsBeatIsNotSent)
{
    LivePace::setPaced(true);
    int firstSends = 0;
    int secondSends = 0;
    PacedSignal first([&] { ++firstSends; });
    auto second = std::make_unique<PacedSignal>([&] { ++secondSends; });
    first.changed();
    second->changed();
    ASSERT_EQ(firstSends, 1) << "the first change at once";
    second.reset();
    clock.advance(LivePace::softwareBeat);
    EXPECT_EQ(secondSends, 0);

    // A send that ends another signal's owner on the same beat: that one is sent before it goes, or not at all.
    first.changed();
    int thirdSends = 0;
    auto third = std::make_unique<PacedSignal>([&] { ++thirdSends; });
    PacedSignal ender([&] { third.reset(); });
    third->changed();
    ender.changed();
    clock.advance(LivePace::softwareBeat);
    EXPECT_FALSE(third);
    EXPECT_LE(thirdSends, 1);
    clock.advance(LivePace::softwareBeat);
    clock.advance(LivePace::softwareBeat);
}

} // namespace
} // namespace quorvel::test
